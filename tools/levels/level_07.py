# Level 7, scenes/GamePlay/level_07.json: the aeroplane through rings, a hand-over
# checkpoint and a gate that needs 100 points, then the landing.
# Out over the farmland: a row of rings after take-off, a second row on the leg to the right
# ending at the first checkpoint, a third row, then the 100-point gate in line with runway B.
# The rings stand in straight rows on long legs, so a pilot settles on each leg before its
# rings; the turns come between the rows. Radio masts stand beside the route.
from checkpoint_kit import checkpoint_level, leg, rings_at, split_route, zone_after
from mission_kit import building, environment, tree, trigger
from scene_kit import obj, shape


L7_VIA = [(0, 40, 850), (0, 45, 1550), (250, 50, 2250), (250, 50, 3150), (250, 42, 3450)]
L7_ROUTE = ([("via", L7_VIA[0])]
            + leg(L7_VIA[0], L7_VIA[1], rings_at(1 / 7, 2 / 7, 3 / 7, 4 / 7, 5 / 7, 6 / 7)) + [("via", L7_VIA[1])]
            + leg(L7_VIA[1], L7_VIA[2], rings_at(0.4, 0.55, 0.7, 0.85)) + [("cp1", L7_VIA[2])]
            + leg(L7_VIA[2], L7_VIA[3], rings_at(0.4, 0.52, 0.64, 0.76, 0.88))
            + [("via", L7_VIA[3]), ("cp2", L7_VIA[4])])
L7_RINGS_A, L7_CP1, L7_RINGS_B, L7_CP2 = split_route(L7_ROUTE)
L7_ZONE_YAW = 0
L7_ZONE = zone_after(L7_CP2, L7_ZONE_YAW)
L7_MASTS = [(-150, 1100), (150, 1350), (-60, 1900), (280, 1750), (110, 2600), (400, 2700), (120, 3200)]


def mast(name, pos, height):
    """A radio mast: an "Obstacles" volume, so flying into it is a crash."""
    return obj(name, [shape("cylinder", [0.8, 0.8, 0.82], [3, height, 3], offset=[0, height / 2, 0]),
                      trigger([8, height, 8], center=[0, height / 2, 0])],
               [obj("Lamp", [shape("sphere", [1, 0.1, 0.1], [3, 3, 3], unlit=True)], pos=(0, height, 0))],
               pos=(pos[0], 0, pos[1]), tag="Obstacles")


def level7():
    scenery = [mast(f"Mast{i + 1}", p, 110 + 15 * (i % 3)) for i, p in enumerate(L7_MASTS)]
    scenery += [building(f"Farm{i + 1}", (x, 0, z), s, c, solid=False) for i, ((x, z), s, c) in enumerate([
        ((-260, 1200), (40, 10, 30), [0.7, 0.3, 0.2]), ((380, 1650), (30, 14, 30), [0.8, 0.75, 0.6]),
        ((-200, 2600), (50, 8, 25), [0.65, 0.25, 0.2]), ((600, 3300), (40, 12, 40), [0.8, 0.75, 0.6])])]
    scenery += [tree(f"Tree{i + 1}", (x, 0, z), 1.5) for i, (x, z) in enumerate(
        [(-80, 700), (90, 900), (-120, 1300), (240, 1900), (520, 2400), (450, 3100), (420, 3700), (160, 3900)])]
    return checkpoint_level(
        7, L7_ROUTE, L7_ZONE, L7_ZONE_YAW, "Checkpoint71", "Checkpoint72", 100, scenery, [0.95, 0.55, 0.1],
        environment([0.52, 0.74, 0.95], [0.72, 0.82, 0.93], 700, 3200),
        "Rings 10 points each. Gate 2 opens at 100 points. Mind the radio masts!")


def build():
    return level7()
