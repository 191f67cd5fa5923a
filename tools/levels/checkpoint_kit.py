# The checkpoint flight of levels 7 and 8: take off, rows of rings, the hand-over checkpoint,
# more rings, the score gate, the landing; and the helpers that lay the rings out along the
# flight's straight legs.
import math

from aeroplane_kit import PLANE_STANDING_HEIGHT
from mission_kit import (GATE_ORANGE, GRASS, P, aeroplane, airfield, chase_camera, checkpoint, chime,
                         controls_canvas, flight_leg, ground, landing_zone, level_route, message, mini_map,
                         plane_controls, ring, runway, spawn, still_camera, yaw_between)
from scene_kit import comp, obj


def route_texts(gate_points, goal):
    """The messages of a checkpoint route, in the level's controls."""
    return [chime(message("Checkpoint1Text", "Checkpoint passed! Fly on to the next gate.", (0.4, 1, 0.5, 1))),
            chime(message("Checkpoint2Text", "Gate open! Land on the runway ahead.", (0.4, 1, 0.5, 1))),
            message("GetMorePoints", f"Collect {gate_points} points to open this gate: fly through more rings!",
                    (1, 0.7, 0.3, 1)),
            # The level's goal in the band at the start, for its few seconds.
            message("Goal", goal, active=True)]


def checkpoint_level(n, route, zone, zone_yaw, first, second, gate_points, scenery, colour, env, goal):
    """Take off, rings, the hand-over checkpoint, more rings, the score gate, the landing.
    `route` is the flight in order: ("via", p) turning points, ("ring", p), ("cp1", p), ("cp2", p);
    each gate faces along the leg it sits on."""
    L = lambda p="": P(n, p)
    spawn_pos, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    ring_objs, gates, prev = [], {}, spawn_pos
    for kind, p in route:
        if kind == "ring":
            ring_objs.append(ring(f"Ring{len(ring_objs) + 1}", p, yaw_between(prev, p)))
        elif kind in ("cp1", "cp2"):
            gates[kind] = (p, yaw_between(prev, p))
        prev = p
    (cp1, cp1_yaw), (cp2, cp2_yaw) = gates["cp1"], gates["cp2"]
    kids = [
        spawn(spawn_pos, yaw),
        env,
        ground(14000, GRASS, slab=True),
        runway("RunwayA", (0, 300)),
        *airfield("A", (0, 300)),
        runway("RunwayB", zone, zone_yaw),
        *airfield("B", zone, zone_yaw),
        *scenery,
        aeroplane(n, spawn_pos, yaw, colour),
        chase_camera(n),
        still_camera("EndView", (zone[0] + 70, 25, zone[1] - 60), (zone[0], 2, zone[1]), active=False, frame=L("Plane")),
        obj("Rings", None, ring_objs),
        checkpoint("Checkpoint1", cp1, cp1_yaw, first, {
            "Checkpoint1": L("Checkpoint1/Gate"), "Checkpoint2": L("Checkpoint2"),
            "checkpoint1Text": L("Controls/Checkpoint1Text")}, GATE_ORANGE),
        checkpoint("Checkpoint2", cp2, cp2_yaw, second, {
            "finishingpoint": L("LandingZone"), "Checkpoint2": L("Checkpoint2/Gate"),
            "Getmorepointtext": L("Controls/GetMorePoints"), "checkpoint2Text": L("Controls/Checkpoint2Text")},
            GATE_ORANGE),
        landing_zone(n, f"Level_{n}::Parking", zone, zone_yaw),
        controls_canvas([plane_controls(), mini_map(L("Plane"), zoom=0.06, size=220)]
                        + route_texts(gate_points, goal),
                        tips=["Goal", "Checkpoint1Text", "Checkpoint2Text", "GetMorePoints"]),
        level_route([flight_leg(n, [p for k, p in route if k != "ring"], zone, zone_yaw)]),
    ]
    # The goals as flown: the rows of rings with the gates between them, then the landing.
    goals, rings = [], 0
    for kind, _ in route:
        if kind == "ring":
            rings += 1
            goals.append(f"./Rings/Ring{rings}")
        elif kind in ("cp1", "cp2"):
            goals.append("./Checkpoint1" if kind == "cp1" else "./Checkpoint2")
    goals.append("./LandingZone")
    return obj(f"Level{n:02d}", [comp(f"Level_{n}::Level{n}", {
        "Checkpoint1": L("Checkpoint1"), "Checkpoint2": L("Checkpoint2"), "finishingPoint": L("LandingZone")}),
        comp("GoalOrder", {"goals": goals})],
        kids, active=False)


def leg(a, b, kinds_at):
    """Points on the straight leg a -> b at the given fractions: [(fraction, kind), ...]."""
    out = []
    for f, kind in kinds_at:
        out.append((kind, tuple(round(a[i] + (b[i] - a[i]) * f, 1) for i in range(3))))
    return out


def rings_at(*fractions):
    return [(f, "ring") for f in fractions]


def split_route(route):
    """The rings before the first checkpoint, the checkpoint, the rings after it, the gate."""
    kinds = [k for k, _ in route]
    i1, i2 = kinds.index("cp1"), kinds.index("cp2")
    return ([p for k, p in route[:i1] if k == "ring"], route[i1][1],
            [p for k, p in route[i1 + 1:i2] if k == "ring"], route[i2][1])


def zone_after(p, yaw, distance=760):
    return (round(p[0] + distance * math.sin(math.radians(yaw)), 2), round(p[2] + distance * math.cos(math.radians(yaw)), 2))
