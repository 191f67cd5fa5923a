# Level 11, scenes/GamePlay/level_11.json: the diver; rings, balloons that fail the
# level, a goal zone that needs enough rings.
# Under the sea: the diver swims north along a slalom of rings between balloons; the goal is
# the wreck at the far end.
import math

from mission_kit import (GATE_GREEN, P, RING_GOLD, SAND, controls_canvas, environment, level_route, marker, mini_map,
                         route_leg, route_point, spawn, stick, trigger)
from road_kit import segment_points
from scene_kit import box_collider, comp, full_rect, image, obj, rect, rigidbody, shape, text


DIVER_DEPTH = -8
DIVER_RINGS = [(0, 30), (6, 55), (-5, 80), (4, 105), (-6, 130), (5, 155), (0, 180), (-6, 205), (4, 230), (0, 255)]
DIVER_BALLOONS = [(-7, 42), (8, 68), (-1, 92), (-9, 118), (9, 142), (-4, 168), (6, 192), (-1, 218), (9, 244),
                  (-8, 250)]
DIVER_GOAL_Z = 290
DIVER_RINGS_TO_WIN = 7
DIVER_CLEARANCE = 3.5  # from a balloon's centre to the diver's line


def around(points, hazards, clearance):
    """The line through `points` (x, z), with a point added beside each hazard (x, z) that a
    straight stretch would pass closer than `clearance`, on the side the stretch passes it."""
    out = [points[0]]
    for b in points[1:]:
        a = out[-1]
        for _ in range(8):
            worst = None
            for h in hazards:
                d = min(math.hypot(x - h[0], z - h[1]) for x, z in segment_points(a, b))
                if d < clearance and (worst is None or d < worst[0]):
                    worst = (d, h)
            if worst is None:
                break
            h = worst[1]
            # Beside the hazard, across the stretch from it.
            ux, uz = b[0] - a[0], b[1] - a[1]
            length = math.hypot(ux, uz)
            nx, nz = -uz / length, ux / length
            t = ((h[0] - a[0]) * ux + (h[1] - a[1]) * uz) / (length * length)
            cx, cz = a[0] + ux * t, a[1] + uz * t
            side = 1 if (cx - h[0]) * nx + (cz - h[1]) * nz >= 0 else -1
            a = (round(h[0] + nx * side * clearance * 1.3, 2), round(h[1] + nz * side * clearance * 1.3, 2))
            out.append(a)
        out.append(b)
    for a, b in zip(out[:-1], out[1:]):
        for h in hazards:
            d = min(math.hypot(x - h[0], z - h[1]) for x, z in segment_points(a, b))
            if d < clearance * 0.99:
                raise SystemExit(f"level 11: the diver's route from {a} to {b} passes a balloon at {h} {d:.2f} m off")
    return out


# Through every ring in order, round the balloons, into the goal.
L11_START = (0, 0)
L11_LINE = around([L11_START] + DIVER_RINGS + [(0, DIVER_GOAL_Z)], DIVER_BALLOONS, DIVER_CLEARANCE)[1:]
L11_LEG = ([route_point((x, DIVER_DEPTH, z)) for x, z in L11_LINE[:-1]]
           + [route_point((L11_LINE[-1][0], DIVER_DEPTH, L11_LINE[-1][1]), land=True)])


def level11():
    n = 11
    L = lambda p="": P(n, p)
    y = DIVER_DEPTH
    rings = [obj(f"Ring{i + 1}", [shape("torus", RING_GOLD, [5, 5, 5], unlit=True), trigger([3.6, 3.6, 1.6])],
                 pos=(x, y, z), tag="Ring") for i, (x, z) in enumerate(DIVER_RINGS)]
    colours = [[0.9, 0.15, 0.15], [0.95, 0.8, 0.1], [0.95, 0.4, 0.7]]
    balloons = [obj(f"Balloon{i + 1}", [shape("balloon", colours[i % 3], [2, 2, 2]),
                                        comp("SphereCollider", {"radius": 1.0, "is_trigger": True})],
                    pos=(x, y + 0.5, z), tag="Balloon") for i, (x, z) in enumerate(DIVER_BALLOONS)]
    kids = [
        spawn((0, y, 0)),
        environment([0.1, 0.35, 0.55], [0.05, 0.3, 0.42], 15, 140, light=(0.1, -1, 0.2), ambient=(0.25, 0.4, 0.5)),
        # The water holds the diver up at the depth it swims at (the stick never pushes up
        # or down); below it the seabed, above it the air, where the diver would fall.
        obj("Water", [shape("plane", [0.15, 0.45, 0.7, 0.55], [2000, 1, 2000]),
                      box_collider([2000, 24, 2000], trigger=True, center=(0, -12, 0)),
                      comp("WaterVolume", {"buoyancy": 1, "drag": 0, "angular_drag": 0})], pos=(0, 0, 100), tag="Water"),
        obj("Seabed", [shape("plane", SAND, [2000, 1, 2000]), comp("PlaneCollider")], pos=(0, -24, 100)),
        obj("Rocks", None, [obj(f"Rock{i + 1}", [shape("rock", None, [s, s * 0.7, s])], pos=(x, -24, z))
                            for i, (x, z, s) in enumerate([(-20, 20, 6), (22, 60, 8), (-25, 110, 7), (24, 150, 9),
                                                           (-22, 200, 6), (20, 240, 7), (-10, 300, 10)])]),
        obj("Weeds", None, [obj(f"Weed{i + 1}", [shape("cone", [0.15, 0.55, 0.3], [1.2, 5, 1.2])], pos=(x, -24, z))
                            for i, (x, z) in enumerate([(-12, 15), (12, 48), (-14, 85), (13, 125), (-12, 160),
                                                        (14, 210), (-13, 262)])]),
        obj("Diver", [rigidbody(mass=1, drag=1.2, angular_drag=2, constraints=["FreezeRotation"]),
                      box_collider([0.7, 0.5, 1.9]), shape("diver", [0.15, 0.2, 0.3]),
                      comp("DiverController1", {"RingCounter": L("Controls/RingBox/RingCount"), "speed": 9,
                                                "AUDIOLISTENER": L("SpareListener")}),
                      comp("AudioListener"),
                      comp("AudioSource", {"clip": "diver_swim", "loop": True, "play_on_awake": True, "volume": 0.5}),
                      comp("TriggerSound", {"clip": "ring_chime", "tag": "Ring", "volume": 0.8})],
            [obj("Bubbles", [comp("ParticleSystem", {"rate": 6, "start_lifetime": 3, "start_speed": 1.2,
                                                      "start_size": 0.25, "start_color": [0.85, 0.95, 1, 0.7],
                                                      "gravity": -1.5, "spread_angle": 25, "max_particles": 40}),
                             comp("AudioSource", {"clip": "bubbles", "loop": True, "play_on_awake": True,
                                                  "volume": 0.35})],
                 pos=(0, 0.3, 0.9))],
            pos=(0, y, 0), tag="Player"),
        obj("SpareListener", [comp("AudioListener")], active=False, pos=(0, y, 0)),
        obj("Camera", [comp("Camera", {"far_clip": 600, "field_of_view": 60}),
                       comp("FollowCamera", {"Target": L("Diver"), "distance": 7, "height": 1.2, "Angle": 14,
                                             "smooth": 0.3})], pos=(0, y + 3, -7)),
        obj("Rings", None, rings),
        obj("Balloons", None, balloons),
        obj("Goal", [trigger([14, 10, 8]), marker(GATE_GREEN),
                     comp("DiverTrigger", {"AnimatedPlayer": L("Goal/CelebratingDiver"),
                                           "MaxRingCountToWin": DIVER_RINGS_TO_WIN})],
            [obj("Frame", [shape("torus", GATE_GREEN, [12, 12, 12], unlit=True)]),
             obj("Wreck", [shape("yacht", [0.35, 0.3, 0.25], [1.6, 1.6, 1.6])], pos=(6, -16, 18), rot=(8, 60, 25)),
             # The diver at the goal turns slowly and does somersaults while the player
             # works the stick (the simple stick mover, with no body or slider to push).
             obj("CelebratingDiver", [shape("diver", [0.15, 0.2, 0.3]),
                                      comp("Animation", {"clip": "DiverWave", "wrap_mode": "Loop"}),
                                      comp("WheelMover", {"turnSpeed": 1.5, "Y": True}),
                                      comp("PlaneController")],
                 active=False, rot=(-60, 0, 0))],
            pos=(0, y, DIVER_GOAL_Z)),
        controls_canvas([
            stick("Stick", (-170, 170), (1, 0), "Horizontal", "Vertical"),
            obj("RingBox", [rect((110, -50), (200, 70), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")],
                [obj("RingCount", [full_rect(), text("0", 40, RING_GOLD + [1])])]),
            obj("Need", [rect((110, -110), (200, 40), (0, 1)), text(f"need {DIVER_RINGS_TO_WIN}", 24)]),
            mini_map(L("Diver"), zoom=1.2),
        ]),
        level_route([route_leg(L("Diver"), "diver", L11_LEG)]),
    ]
    return obj(f"Level{n:02d}", [comp("Level_6::Level6"), comp("KeyPressPaused")], kids, active=False)


def build():
    return level11()
