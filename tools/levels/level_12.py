# Level 12, scenes/GamePlay/level_12.json: the city drive; three corners and more, barriers
# the car bounces off unless it hits them hard, a rock slide that comes down as the car passes, traffic round the
# blocks that fails it too, citizens, a walking follower, a pointer towards the
# destination, 3-2-1 there.
# Downtown, driving on the right: north up Avenue A past a barrier, the roadworks and the rock
# slide (the rocks come down as the car passes the warning sign), right into First Street,
# left up Avenue B, left into Second Street to the drop-off point, where the friend walks
# over to the car. The traffic goes round two blocks the other way in the far lanes: it
# does not stop, and touching it or a rock, or hitting a barrier hard, fails the level.
import math

from mission_kit import (BUILDINGS_LAYER, GATE_GREEN, P, PAINT, PAVEMENT, STRIPE, chime, controls_canvas,
                         counter_panel, environment, ground, level_route, marker, message, mini_map, route_leg,
                         spawn, trigger)
from road_kit import Course, car, car_camera, car_controls, check_route, drive_line, route_turns, street
from scene_kit import box_collider, comp, obj, rigidbody, shape


ROAD12 = 14               # two lanes of 7 m
LANE12 = ROAD12 / 4       # lane centre off the road's centre line
AVE_A, AVE_B, AVE_W = 0, 120, -120
ST_0, ST_1, ST_2 = 30, 150, 300
L12_START = (AVE_A + LANE12, -20)
DROP_OFF = (50, ST_2 + LANE12)
# The roads (centre lines).
L12_ROADS = [("AvenueA", (AVE_A, -40), (AVE_A, ST_2)), ("AvenueB", (AVE_B, ST_1), (AVE_B, ST_2)),
             ("AvenueW", (AVE_W, ST_0), (AVE_W, ST_1)), ("Street0", (AVE_W, ST_0), (AVE_A, ST_0)),
             ("Street1", (AVE_W, ST_1), (AVE_B, ST_1)), ("Street2", (AVE_A, ST_2), (AVE_B, ST_2))]
# What stands in the player's lanes: (name, centre, width across the lane, yaw); the car
# moves over round each, within its own lane.
KERB_A, MID_A = AVE_A + 5.4, AVE_A + 1.6
L12_BARRIERS = [("BarrierA", (KERB_A, 50), 0), ("BarrierS1", (40, ST_1 - 5.4), 90), ("BarrierS2", (75, ST_1 - 1.6), 90),
                ("BarrierB1", (AVE_B + 5.4, 195), 0), ("BarrierB2", (AVE_B + 1.6, 240), 0),
                ("BarrierC1", (95, ST_2 + 5.4), 90)]
L12_WORKS = (MID_A, 75)
L12_ROCK_WARNING = (AVE_A + LANE12, 40)
L12_ROCKS = [(KERB_A, 10, 97), (KERB_A, 11.5, 102.5), (KERB_A, 13, 108), (KERB_A, 14.5, 113.5)]
L12_TURNS = [(3.5, 36), (1.8, 44), (1.8, 57), (5.2, 67), (5.2, 83), (1.8, 91), (1.8, 121), (3.5, 129),
             (AVE_A + LANE12, ST_1 - LANE12),
             (24, 146.5), (32, 148.2), (48, 148.2), (58, 146.5), (67, 144.8), (83, 144.8), (93, 146.5),
             (AVE_B + LANE12, ST_1 - LANE12),
             (123.5, 178), (121.8, 187), (121.8, 203), (125.2, 232), (125.2, 248), (123.5, 258),
             (AVE_B + LANE12, ST_2 + LANE12),
             (106, 303.5), (102, 301.8), (88, 301.8), (78, 303.5), DROP_OFF]
L12_LEG = drive_line(L12_START, L12_TURNS)


def rounded_loop(corners, radius=6, step_degrees=15):
    """A closed loop through rectangle corners (x, z) in driving order, each corner rounded."""
    out = []
    k = len(corners)
    for i, (x, z) in enumerate(corners):
        px, pz = corners[i - 1]
        nx, nz = corners[(i + 1) % k]
        ax, az = (x - px) / math.hypot(x - px, z - pz), (z - pz) / math.hypot(x - px, z - pz)
        bx, bz = (nx - x) / math.hypot(nx - x, nz - z), (nz - z) / math.hypot(nx - x, nz - z)
        # The arc from `radius` before the corner to `radius` after it.
        cx, cz = x - ax * radius + bx * radius, z - az * radius + bz * radius
        a0 = math.atan2(x - ax * radius - cx, z - az * radius - cz)
        a1 = math.atan2(x + bx * radius - cx, z + bz * radius - cz)
        sweep = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
        steps = max(2, int(abs(math.degrees(sweep)) / step_degrees))
        for j in range(steps + 1):
            a = a0 + sweep * j / steps
            out.append((round(cx + radius * math.sin(a), 2), round(cz + radius * math.cos(a), 2)))
    return out


# Round two blocks clockwise, in the lanes next to the blocks (the far lanes for the player).
L12_LOOP_MAIN = rounded_loop([(AVE_A + LANE12, ST_2 - LANE12), (AVE_B - LANE12, ST_2 - LANE12),
                              (AVE_B - LANE12, ST_1 + LANE12), (AVE_A + LANE12, ST_1 + LANE12)])
L12_LOOP_WEST = rounded_loop([(AVE_A - LANE12, ST_1 - LANE12), (AVE_A - LANE12, ST_0 + LANE12),
                              (AVE_W + LANE12, ST_0 + LANE12), (AVE_W + LANE12, ST_1 - LANE12)])
L12_TRAFFIC = [("Main", L12_LOOP_MAIN, 9, 4), ("West", L12_LOOP_WEST, 8, 3)]  # loop, speed, cars

# A roadblock fails the level only when the car closes on it at this speed or more (m/s, along
# the contact's normal, 18 km/h): a glancing touch at full speed bounces off.
ROADBLOCK_CRASH_SPEED = 5
ROADBLOCK_HIT = {"crashSpeed": ROADBLOCK_CRASH_SPEED, "cause": "Crashed into a roadblock"}

CITY_COLOURS = [[0.82, 0.8, 0.76], [0.7, 0.74, 0.8], [0.86, 0.72, 0.6], [0.6, 0.66, 0.72], [0.9, 0.86, 0.78]]


def barrier(name, pos, width, yaw=0):
    """A striped road block: the car bounces off it; a hard hit fails the level."""
    return obj(name, [shape("box", STRIPE, [width, 1.1, 0.6]), box_collider([width, 1.1, 0.6]),
                      comp("PlayerCollider", ROADBLOCK_HIT)],
               [obj("Stripe", [shape("box", PAINT, [width * 0.98, 0.25, 0.62])], pos=(0, 0.1, 0))],
               pos=(pos[0], 0.55, pos[1]), rot=(0, yaw, 0))


def cone(name, pos):
    return obj(name, [shape("cone", STRIPE, [0.6, 0.9, 0.6]), box_collider([0.6, 0.9, 0.6], center=[0, 0.45, 0]),
                      comp("PlayerCollider", ROADBLOCK_HIT)], pos=(pos[0], 0, pos[1]))


def traffic_car(name, points, start, speed, colour):
    """A car of the town's traffic going round its loop; touching it fails the level. Its body
    is kinematic: the loop moves it, and neither gravity nor a push does."""
    x, z = points[0]
    return obj(name, [rigidbody(mass=1200, is_kinematic=True),
                      box_collider([1.8, 1.4, 4.2], center=[0, 0.7, 0]), shape("car", colour),
                      comp("TrafficLoop", {"points": [[px, 0, pz] for px, pz in points], "speed": speed,
                                           "start": start}),
                      comp("PlayerCollider")], pos=(x, 0, z))


def city_blocks(course, roads, reserved, depth=14, setback=12, gap=3):
    """Buildings along both sides of every road, `setback` from its centre line, kept off every
    road and pavement and off the `reserved` areas ((x0, z0, x1, z1))."""
    placed = []
    clear = [(min(a[0], b[0]) - setback + 0.5, min(a[1], b[1]) - setback + 0.5,
              max(a[0], b[0]) + setback - 0.5, max(a[1], b[1]) + setback - 0.5) for _, a, b in roads] + list(reserved)
    widths = [16, 22, 14, 18, 20, 12]
    heights = [18, 30, 12, 44, 24, 16, 36, 20, 28, 14, 22]
    k = 0
    out = []
    for name, a, b in roads:
        along_x = a[1] == b[1]
        lo, hi = (min(a[0], b[0]), max(a[0], b[0])) if along_x else (min(a[1], b[1]), max(a[1], b[1]))
        for side in (-1, 1):
            t = lo - setback
            while t < hi + setback:
                w = widths[k % len(widths)]
                h = heights[k % len(heights)]
                k += 1
                c = t + w / 2
                off = (setback + depth / 2) * side
                cx, cz = (c, a[1] + off) if along_x else (a[0] + off, c)
                sx, sz = (w, depth) if along_x else (depth, w)
                box = (cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2)
                t += w + gap
                if any(box[0] < r[2] and r[0] < box[2] and box[1] < r[3] and r[1] < box[3] for r in clear):
                    continue
                if any(box[0] < r[2] + gap and r[0] - gap < box[2] and box[1] < r[3] + gap and r[1] - gap < box[3]
                       for r in placed):
                    continue
                placed.append(box)
                out.append(course.building(f"Block{len(out) + 1}", (cx, 0, cz), (sx, h, sz), CITY_COLOURS[k % 5]))
    return out


def level12():
    n = 12
    L = lambda p="": P(n, p)
    course = Course(n)
    cliff = (AVE_A + 9, 92, AVE_A + 24, 124)
    blocks = city_blocks(course, L12_ROADS, [cliff, (20, 200, 100, 250)])
    obstacles = [course.solid(barrier(name, pos, 3.2, yaw), 3.2, 0.6) for name, pos, yaw in L12_BARRIERS]
    works = course.solid(obj("Roadworks", None, [
        barrier("Barrier", (0, -1.2), 3.2), cone("Cone1", (-1.2, 0.3)), cone("Cone2", (1.2, 0.3)),
        obj("Pit", [shape("box", [0.35, 0.3, 0.25], [2.6, 0.1, 1.6])], pos=(0, 0.05, 1.2))],
        pos=(L12_WORKS[0], 0, L12_WORKS[1])), 3.2, 3.8)
    rocks = [obj(f"Rock{i + 1}", [shape("rock", None, [2.2, 2.2, 2.2]), box_collider([1.8, 1.4, 1.7]),
                                  rigidbody(mass=30, drag=0.3, angular_drag=1),
                                  comp("PatharMaar", {"force": 1.0}), comp("PlayerCollider")],
                 pos=(x, y, z), rot=(0, 25 * i, 0))
             for i, (x, y, z) in enumerate(L12_ROCKS)]
    for r in rocks:  # where they come to rest
        course.solid({"name": r["name"], "position": [r["position"][0], 0, r["position"][2]],
                      "rotation": r["rotation"]}, 1.8, 1.7)
    course.loops = [(name, loop) for name, loop, _, _ in L12_TRAFFIC]
    check_route(course, "Car", L12_START, L12_LEG, 0.9, 0.6, traffic_gap=4.5)
    if route_turns(L12_LEG, L12_START) < 3:
        raise SystemExit("level 12: the route needs three corners at least")
    traffic = []
    colours = [[0.8, 0.2, 0.15], [0.15, 0.4, 0.8], [0.9, 0.9, 0.9], [0.2, 0.6, 0.3], [0.3, 0.3, 0.32]]
    for name, loop, speed, count in L12_TRAFFIC:
        length = sum(math.hypot(loop[(i + 1) % len(loop)][0] - x, loop[(i + 1) % len(loop)][1] - z)
                     for i, (x, z) in enumerate(loop))
        for i in range(count):
            traffic.append(traffic_car(f"{name}{i + 1}", loop, round(length * i / count, 1), speed,
                                       colours[len(traffic) % 5]))
    # Citizens on the pavements along the way, coming out one by one.
    citizen_spots = [(-9.5, 20, 90), (9.5, 38, -90), (-9.5, 64, 90), (30, ST_1 - 9.5, 0), (62, ST_1 - 9.5, 0),
                     (AVE_B + 9.5, 210, -90), (AVE_B - 9.5, 268, 90), (70, ST_2 + 9.5, 180)]
    citizens = [obj(f"Citizen{i + 1}", [shape("person", [0.3 + 0.1 * (i % 4), 0.4, 0.7 - 0.1 * (i % 3)])],
                    active=False, pos=(x, 0.15, z), rot=(0, yaw, 0))
                for i, (x, z, yaw) in enumerate(citizen_spots)]
    pavements = [obj(f"Pavement{i + 1}", [shape("plane", PAVEMENT, [abs(b[0] - a[0]) + 24, 1, abs(b[1] - a[1]) + 24])],
                     pos=((a[0] + b[0]) / 2, 0.015, (a[1] + b[1]) / 2)) for i, (_, a, b) in enumerate(L12_ROADS)]
    roads = [street(name, a, b, ROAD12, y=0.03 + 0.002 * i) for i, (name, a, b) in enumerate(L12_ROADS)]
    kids = [
        spawn((L12_START[0], 0.1, L12_START[1])),
        environment([0.55, 0.7, 0.88], [0.78, 0.8, 0.84], 150, 900),
        ground(2000, [0.45, 0.5, 0.4]),
        *pavements,
        *roads,
        obj("Buildings", None, blocks),
        # The quarry cliff over Avenue A, and the rocks that come off its edge once the car
        # passes the warning sign.
        obj("Cliff", [shape("rock", [0.5, 0.45, 0.4], [16, 26, 34]), box_collider([12, 26, 30])],
            pos=((cliff[0] + cliff[2]) / 2 + 1, 10, (cliff[1] + cliff[3]) / 2), layer=BUILDINGS_LAYER),
        obj("RockWarning", [trigger([ROAD12 / 2, 4, 3]),
                            comp("Checkpoint1", {"finishingpoint": L("RockSlide"),
                                                 "checkpoint1Text": L("Controls/RockText"), "othertag": "Player"})],
            [obj("Sign", [shape("box", [1, 0.8, 0.1], [1.6, 1.6, 0.1])], pos=(4.6, 0.4, 0), rot=(0, 0, 45))],
            pos=(L12_ROCK_WARNING[0], 2, L12_ROCK_WARNING[1])),
        obj("RockSlide", None, rocks, active=False),
        obj("Obstacles", None, obstacles + [works]),
        obj("Traffic", None, traffic),
        obj("FerrisWheel", [shape("cylinder", [0.4, 0.4, 0.45], [1, 22, 1], offset=[0, 11, 0])], [
            obj("Wheel", [shape("torus", [0.95, 0.3, 0.5], [20, 20, 20]), comp("WheelMover", {
                "turnSpeed": 0.3, "Z": True, "direction": -1})],
                [obj(f"Spoke{i + 1}", [shape("box", PAINT, [0.3, 20, 0.3])], rot=(0, 0, 45 * i)) for i in range(4)],
                pos=(0, 22, 0)),
        ], pos=(60, 0, 225), rot=(0, 90, 0)),
        obj("Citizens", None, citizens),
        obj("Town", [comp("ChildInstantiate", {"Parent": L("Citizens"), "InstantiateWait": 2})]),
        # The friend at the drop-off point walks over once the car is near, then waits by it.
        obj("Friend", [shape("person", [0.9, 0.55, 0.15]),
                       comp("CharacterController", {"radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]}),
                       comp("Animation", {"clip": "Idle", "wrap_mode": "Loop"}),
                       comp("PlayerFollower", {"maxForwardSpeed": 0.4, "gravity": 20, "Idle": "Idle",
                                               "Walk": "Walk", "targetPlayer": L("Car"), "followRange": 20})],
            pos=(DROP_OFF[0] + 2, 0.1, ST_2 + 10), rot=(0, 180, 0)),
        car("Car", (L12_START[0], 0.1, L12_START[1]), 0, [0.95, 0.8, 0.1], top_speed=22, children=[
            obj("Pointer", [comp("ArrowPointing", {"Destination": L("DropOff")})],
                [obj("Arrow", [shape("cone", [0.2, 1, 0.4], [0.7, 1.4, 0.7], unlit=True)], rot=(90, 0, 0))],
                pos=(0, 2.6, 0))]),
        car_camera(L("Car"), (L12_START[0], 3.2, L12_START[1] - 8)),
        obj("DropOff", [trigger([9, 4, 9]), marker(GATE_GREEN), comp("Ponit"),
                        comp("DestinationEndPOint", {"Counter": L("Controls/CounterPanel/Digits"),
                                                     "CounterImage": L("Controls/CounterPanel"), "IsPlan": False})],
            [obj("Bay", [shape("plane", GATE_GREEN, [8, 1, 8], unlit=True)], pos=(0, -1.95, 0)),
             obj("Gate", [shape("checkpoint", GATE_GREEN, [10, 6, 1])], pos=(-4.5, -2, 0), rot=(0, 90, 0))],
            pos=(DROP_OFF[0], 2, DROP_OFF[1])),
        controls_canvas([car_controls(), mini_map(L("Car"), zoom=1), counter_panel(),
                         message("Goal", "Pick up your friend. Stay in lane: traffic never stops!",
                                 active=True),
                         chime(message("RockText", "Rock slide! Keep to the middle of your lane.", (1, 0.7, 0.3, 1)))],
                        tips=["Goal", "RockText"]),
        level_route([route_leg(L("Car"), "car", L12_LEG)]),
    ]
    return obj(f"Level{n:02d}", [comp("Level_6::Level6")], kids, active=False)


def build():
    return level12()
