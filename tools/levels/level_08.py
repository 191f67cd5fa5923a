# Level 8, scenes/GamePlay/level_08.json: the checkpoint flight of level 7 over the
# mountains, with a 200-point gate.
# Through the mountains: a valley that turns right and back left, with twenty-four rings in
# rows along its straight reaches, the first checkpoint halfway, and the 200-point gate where
# the valley opens onto the runway.
import math

from checkpoint_kit import checkpoint_level, leg, rings_at, split_route, zone_after
from mission_kit import environment, tree, trigger
from scene_kit import obj, shape


L8_VIA = [(0, 55, 850), (0, 55, 1650), (260, 60, 2450), (260, 60, 3350), (0, 55, 4150), (0, 50, 4550)]
L8_ROUTE = ([("via", L8_VIA[0])]
            + leg(L8_VIA[0], L8_VIA[1], rings_at(*[i / 9 for i in range(1, 9)])) + [("via", L8_VIA[1])]
            + leg(L8_VIA[1], L8_VIA[2], rings_at(0.4, 0.52, 0.64, 0.76, 0.88)) + [("cp1", L8_VIA[2])]
            + leg(L8_VIA[2], L8_VIA[3], rings_at(*[0.35 + 0.1 * i for i in range(6)]))
            + [("via", L8_VIA[3])]
            + leg(L8_VIA[3], L8_VIA[4], rings_at(0.4, 0.52, 0.64, 0.76, 0.88)) + [("via", L8_VIA[4])]
            + [("cp2", L8_VIA[5])])
L8_RINGS_A, L8_CP1, L8_RINGS_B, L8_CP2 = split_route(L8_ROUTE)
L8_ZONE_YAW = 0
L8_ZONE = zone_after(L8_CP2, L8_ZONE_YAW)


def mountain(name, pos, size, colour=(0.45, 0.47, 0.4)):
    """A peak whose core is an "Obstacles" volume."""
    w, h, d = size
    return obj(name, [shape("rock", list(colour), [w, h, d]), trigger([w * 0.75, h * 0.62, d * 0.75])],
               [obj("Snow", [shape("rock", [0.95, 0.96, 0.98], [w * 0.3, h * 0.22, d * 0.3])], pos=(0, h * 0.3, 0))],
               pos=(pos[0], 0, pos[1]), tag="Obstacles")


def level8():
    scenery = []
    # Peaks on both sides of each reach of the valley, 250-330 m off its centre line.
    legs = list(zip(L8_VIA[:-1], L8_VIA[1:]))
    i = 0
    for a, b in legs:
        length = math.hypot(b[0] - a[0], b[2] - a[2])
        ux, uz = (b[0] - a[0]) / length, (b[2] - a[2]) / length
        for f in (0.25, 0.75) if length > 500 else (0.5,):
            cx, cz = a[0] + (b[0] - a[0]) * f, a[2] + (b[2] - a[2]) * f
            for side in (1, -1):
                off = 260 + 35 * (i % 3)
                size = (300, 240 + 30 * (i % 4), 300)
                scenery.append(mountain(f"Peak{i + 1}", (cx + side * off * uz, cz - side * off * ux), size,
                                        (0.45, 0.47, 0.4) if side > 0 else (0.4, 0.43, 0.36)))
                i += 1
    scenery += [tree(f"Pine{j + 1}", (x, 0, z), 1.6) for j, (x, z) in enumerate(
        [(-60, 700), (70, 850), (-90, 1100), (80, 1400), (230, 2000), (240, 2900), (120, 3500), (60, 4300)])]
    return checkpoint_level(
        8, L8_ROUTE, L8_ZONE, L8_ZONE_YAW, "Checkpoint81", "Checkpoint82", 200, scenery, [0.2, 0.6, 0.95],
        environment([0.45, 0.65, 0.9], [0.75, 0.8, 0.88], 600, 3000),
        "Rings 10 points each. Gate 2 opens at 200 points. Stay in the valley!")


def build():
    return level8()
