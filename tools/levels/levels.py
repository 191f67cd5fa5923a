# The level tool's one entry point: writes every level, scenes/GamePlay/level_01.json ...
# level_12.json (each from its own module, level_01.py ... level_12.py), and the route points
# the tests move the vehicles through, tests/levels/level_routes.h.
#   python3 tools/levels/levels.py
# The gameplay scene around them is skeleton.py's.
import os

import level_01
import level_02
import level_03
import level_04
import level_05
import level_06
import level_07
import level_08
import level_09
import level_10
import level_11
import level_12
from level_07 import L7_CP1, L7_CP2, L7_MASTS, L7_RINGS_A, L7_RINGS_B, L7_ROUTE, L7_ZONE, L7_ZONE_YAW
from level_08 import L8_CP1, L8_CP2, L8_RINGS_A, L8_RINGS_B, L8_ROUTE, L8_ZONE, L8_ZONE_YAW
from level_09 import L9_BACK_PLATE, L9_CAR1, L9_CAR2, L9_DEST1, L9_DEST2, L9_FRONT_PLATE, L9_TRUCK, L9_TRUCK_GOAL
from level_10 import L10_GATE, L10_PLANE, L10_RINGS, L10_ZONE, L10_ZONE_YAW
from level_11 import DIVER_BALLOONS, DIVER_DEPTH, DIVER_GOAL_Z, DIVER_RINGS, DIVER_RINGS_TO_WIN
from level_12 import AVE_A, AVE_B, DROP_OFF, L12_BARRIERS, L12_ROCK_WARNING, L12_START, LANE12, ST_1, ST_2
from mission_kit import touchdown
from scene_kit import comp, write_scene


ROUTES_HEADER = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                             "levels", "level_routes.h"))


def write_routes_header():
    """The points the tests move the vehicles through: the same ones the levels are built on."""
    def num(v):
        t = f"{v:.3f}".rstrip("0")
        return (t + "0" if t.endswith(".") else t) + "f"

    def pts(name, points):
        body = ", ".join(f"{{{num(x)}, {num(y)}, {num(z)}}}" for x, y, z in points)
        return f"inline const std::vector<engine::vec3> {name} = {{{body}}};"

    z7 = (L7_ZONE[0], 2, L7_ZONE[1])
    z8 = (L8_ZONE[0], 2, L8_ZONE[1])
    z10 = (L10_ZONE[0], 2, L10_ZONE[1])
    lines = [
        "// Written by tools/levels/levels.py: the route points of levels 7-12, the same",
        "// points the level files put their rings, gates, goals and vehicles on.",
        "#pragma once", "", "#include <vector>", "", "#include \"engine/core/math.h\"", "",
        "namespace level_play {", "",
        "// Aeroplane levels: the rings before the first checkpoint, the checkpoint, the rings",
        "// after it, the score gate and a point in the landing zone.",
        pts("kLevel7RingsA", L7_RINGS_A), pts("kLevel7Checkpoint1", [L7_CP1]), pts("kLevel7RingsB", L7_RINGS_B),
        pts("kLevel7Checkpoint2", [L7_CP2]), pts("kLevel7Landing", [z7]),
        pts("kLevel7Masts", [(x, 50, z) for x, z in L7_MASTS]),
        pts("kLevel8RingsA", L8_RINGS_A), pts("kLevel8Checkpoint1", [L8_CP1]), pts("kLevel8RingsB", L8_RINGS_B),
        pts("kLevel8Checkpoint2", [L8_CP2]), pts("kLevel8Landing", [z8]),
        "// The flights as a pilot reads them: the turning points between the rows of rings (the",
        "// rings stand on the straight legs between them) and the two checkpoints.",
        pts("kLevel7Flight", [p for k, p in L7_ROUTE if k != "ring"]),
        pts("kLevel8Flight", [p for k, p in L8_ROUTE if k != "ring"]),
        "// Where an aeroplane flown in touches down, at the near end of each landing zone.",
        pts("kLevel7Touchdown", [touchdown(L7_ZONE, L7_ZONE_YAW)]),
        pts("kLevel8Touchdown", [touchdown(L8_ZONE, L8_ZONE_YAW)]),
        pts("kLevel10Touchdown", [touchdown(L10_ZONE, L10_ZONE_YAW)]),
        "", "// Level 10: the aeroplane's stand, its rings, the gate that opens the runway, the landing zone.",
        pts("kLevel10Plane", [L10_PLANE]), pts("kLevel10Rings", L10_RINGS), pts("kLevel10Gate", [L10_GATE]),
        pts("kLevel10Landing", [z10]),
        "", "// Level 11: the rings in swimming order, the balloons and the goal zone.",
        pts("kLevel11Rings", [(x, DIVER_DEPTH, z) for x, z in DIVER_RINGS]),
        pts("kLevel11Balloons", [(x, DIVER_DEPTH, z) for x, z in DIVER_BALLOONS]),
        pts("kLevel11Goal", [(0, DIVER_DEPTH, DIVER_GOAL_Z)]),
        f"constexpr int kLevel11RingsToWin = {DIVER_RINGS_TO_WIN};",
        "", "// Level 9: each vehicle's start and stop, the weighbridge's plates on the truck's way.",
        pts("kLevel9Car1", [(L9_CAR1[0], 0.1, L9_CAR1[1])]), pts("kLevel9Dest1", [(L9_DEST1[0], 0.1, L9_DEST1[1])]),
        pts("kLevel9Car2", [(L9_CAR2[0], 0.1, L9_CAR2[1])]), pts("kLevel9Dest2", [(L9_DEST2[0], 0.1, L9_DEST2[1])]),
        pts("kLevel9Truck", [(L9_TRUCK[0], 0.15, L9_TRUCK[1])]),
        pts("kLevel9Plates", [(x, 0.15, z) for x, z in (L9_FRONT_PLATE, L9_BACK_PLATE)]),
        pts("kLevel9TruckGoal", [(L9_TRUCK_GOAL[0], 0.15, L9_TRUCK_GOAL[1])]),
        "", "// Level 12: the start, the lane corners of the route, the warning sign of the rock slide,",
        "// the first barrier (in the lane ahead of the start) and the drop-off point.",
        pts("kLevel12Start", [(L12_START[0], 0.1, L12_START[1])]),
        pts("kLevel12Corners", [(x, 0.1, z) for x, z in ((AVE_A + LANE12, ST_1 - LANE12), (AVE_B + LANE12, ST_1 - LANE12),
                                                          (AVE_B + LANE12, ST_2 + LANE12))]),
        pts("kLevel12RockWarning", [(L12_ROCK_WARNING[0], 0.1, L12_ROCK_WARNING[1])]),
        pts("kLevel12FirstBarrier", [(L12_BARRIERS[0][1][0], 0.1, L12_BARRIERS[0][1][1])]),
        pts("kLevel12DropOff", [(DROP_OFF[0], 0.1, DROP_OFF[1])]),
        "", "}  // namespace level_play", ""]
    with open(ROUTES_HEADER, "w") as f:
        f.write("\n".join(lines))


LEVELS = [level_01, level_02, level_03, level_04, level_05, level_06, level_07, level_08, level_09, level_10,
          level_11, level_12]


GOAL_SCRIPTS = {"MiniMapMarker"}


def goals_in_scene_order(root):
    """Paths (from the level root) of its rings and of everything with a mini-map marker (its
    checkpoints, stops, destinations and landing zone), in scene order."""
    out = []

    def walk(o, path):
        types = {c["type"] for c in o.get("components", [])}
        if o.get("tag") == "Ring" or types & GOAL_SCRIPTS:
            out.append(path)
        for ch in o.get("children", []):
            walk(ch, f"{path}/{ch['name']}")

    for ch in root.get("children", []):
        walk(ch, f"./{ch['name']}")
    return out


def with_goal_order(root):
    """The HUD's next goal walks the level's goals in order: scene order, unless the level
    gave its own (a checkpoint flight's gates stand between its rows of rings). A score gate's
    "more points" message sends the pilot back to the rings missed so far."""
    order = next((c for c in root.get("components", []) if c["type"] == "GoalOrder"), None)
    if order is None:
        order = comp("GoalOrder", {"goals": goals_in_scene_order(root)})
        root.setdefault("components", []).append(order)
    controls = next((ch for ch in root.get("children", []) if ch["name"] == "Controls"), {})
    if any(ch["name"] == "GetMorePoints" for ch in controls.get("children", [])):
        order["fields"]["recall"] = ["./Controls/GetMorePoints"]
    return root


def main():
    for n, level in enumerate(LEVELS, 1):
        write_scene(f"GamePlay/level_{n:02d}.json", [with_goal_order(level.build())])
    write_routes_header()


if __name__ == "__main__":
    main()
