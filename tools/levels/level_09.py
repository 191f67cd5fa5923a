# Level 9, scenes/GamePlay/level_09.json: a delivery, car to car through a village of
# bends and parked cars, then the truck takes over and drives over the weighbridge to the
# warehouse (3-2-1).
# Car 1 winds through the village (a bend right, a bend left, parked cars on both sides) to
# the depot, where car 2 waits behind a barrier; car 2 takes the lane east past more parked
# cars, south and east again to the truck yard; the truck drives north over the weighbridge,
# west past the stacked crates and north to the warehouse. Every straight ends at a house, so
# a car that only drives on runs into it.
import math

from mission_kit import (BUILDINGS_LAYER, GATE_GREEN, GRASS, P, PAINT, PAVEMENT, STRIPE, building, controls_canvas,
                         counter_panel, environment, ground, level_route, marker, mini_map, route_leg, spawn,
                         still_camera, tree, trigger)
from road_kit import Course, car, car_camera, car_controls, check_route, drive_line, street, truck
from scene_kit import box_collider, comp, obj, shape


L9_CAR1 = (0, 0)
L9_DEST1 = (60, 140)
L9_CAR2 = (76, 140)
L9_DEST2 = (222, 100)
L9_TRUCK = (240, 118)
L9_WEIGHBRIDGE = (240, 170)
L9_TRUCK_GOAL = (180, 322)
# The roads' centre lines, corner to corner.
L9_ROAD1 = [(0, -20), (0, 70), (60, 70), L9_DEST1]
L9_ROAD2 = [(54, 140), (150, 140), (150, 100), (228, 100)]
L9_ROAD3 = [(240, 105), (240, 250), (180, 250), (180, 334)]
# The ways through: round the parked cars, the corners cut.
L9_LEG1 = drive_line(L9_CAR1, [(-2.6, 24), (-2.6, 44), (0, 70), (16, 67.6), (28, 67.6), (36, 72.4), (46, 72.4),
                               (60, 70), (60, 90), (62.4, 100), (62.4, 112), (60, 124), (60, 138)])
L9_LEG2 = drive_line(L9_CAR2, [(96, 137.6), (112, 137.6), (120, 142.4), (134, 142.4), (150, 140), (150, 130),
                               (147.6, 124), (147.6, 114), (150, 100), L9_DEST2])
L9_LEG3 = drive_line(L9_TRUCK, [(240, 150), (240, 192), (242.4, 200), (242.4, 214), (240, 250), (222, 250),
                                (214, 246.6), (204, 246.6), (180, 250), (180, L9_TRUCK_GOAL[1] - 2)],
                     cut=13, corner_speed=5, last_speed=4)
L9_FRONT_PLATE = (L9_WEIGHBRIDGE[0], L9_WEIGHBRIDGE[1] - 4)
L9_BACK_PLATE = (L9_WEIGHBRIDGE[0], L9_WEIGHBRIDGE[1] + 4)

HOUSE_COLOURS = [[0.86, 0.8, 0.7], [0.8, 0.55, 0.4], [0.92, 0.88, 0.8], [0.7, 0.62, 0.55], [0.85, 0.75, 0.55]]


def parked_car(course, name, pos, yaw, colour):
    """A parked car: solid, it stops a car that runs into it (no failure)."""
    return course.solid(obj(name, [shape("car", colour), box_collider([1.8, 1.4, 4.2], center=[0, 0.7, 0])],
                            pos=(pos[0], 0, pos[1]), rot=(0, yaw, 0)), 1.8, 4.2)


def parked_truck(course, name, pos, yaw, colour):
    return course.solid(obj(name, [shape("truck", colour), box_collider([2.5, 3.2, 7.8], center=[0, 1.6, 0])],
                            pos=(pos[0], 0, pos[1]), rot=(0, yaw, 0)), 2.5, 7.8)


def wall(course, name, a, b, height=1.4, thick=0.6, colour=(0.62, 0.58, 0.52)):
    """A stone wall from a to b (x, z), on the buildings' layer."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    o = obj(name, [shape("box", list(colour), [thick, height, length], offset=[0, height / 2, 0]),
                   box_collider([thick, height, length], center=[0, height / 2, 0])],
            pos=((a[0] + b[0]) / 2, 0, (a[1] + b[1]) / 2), rot=(0, yaw, 0), layer=BUILDINGS_LAYER)
    return course.solid(o, thick, length)


def crates(course, name, pos, size=(3, 2.4, 3)):
    w, h, d = size
    o = obj(name, [shape("box", [0.6, 0.45, 0.25], [w, h, d], offset=[0, h / 2, 0]),
                   box_collider([w, h, d], center=[0, h / 2, 0])], pos=(pos[0], 0, pos[1]))
    return course.solid(o, w, d)


def streets(prefix, corners, width=12):
    return [street(f"{prefix}{i + 1}", a, b, width, y=0.03 + 0.002 * i)
            for i, (a, b) in enumerate(zip(corners[:-1], corners[1:]))]


def level9():
    n = 9
    L = lambda p="": P(n, p)
    course = Course(n)
    house = lambda name, x, z, w, d, h, k: course.building(name, (x, 0, z), (w, h, d), HOUSE_COLOURS[k % 5])
    village = [
        # Along the first straight, and the farmhouse that closes it.
        house("House1", -14, 14, 10, 12, 6, 0), house("House2", -14, 40, 10, 12, 7, 1),
        house("House3", -14, 62, 10, 10, 6, 2), house("House4", 14, 12, 10, 12, 8, 3),
        house("House5", 14, 36, 10, 14, 6, 4),
        house("Farmhouse", 0, 84, 14, 10, 8, 1),
        # Along the lane east, and where it turns north.
        house("House6", 20, 84, 12, 10, 7, 2), house("House7", 40, 84, 12, 10, 6, 0),
        house("House8", 24, 56, 12, 10, 6, 3), house("House9", 44, 56, 12, 10, 7, 4),
        house("Chapel", 76, 74, 10, 14, 12, 2),
        # The depot behind the junction, and the lane east.
        house("Depot", L9_DEST1[0], 156, 20, 12, 7, 1),
        house("House10", 100, 154, 12, 10, 7, 0), house("House11", 124, 154, 12, 10, 6, 3),
        house("House12", 96, 126, 12, 10, 6, 4), house("House13", 120, 126, 12, 10, 7, 2),
        house("Mill", 168, 140, 12, 16, 9, 1),
        house("House14", 136, 118, 10, 12, 6, 0), house("House15", 164, 116, 10, 14, 7, 3),
        house("House16", 175, 88, 14, 10, 6, 4), house("House17", 200, 88, 14, 10, 7, 2),
        # The truck's way: the silo that closes the yard road, the warehouse at the end.
        house("Silo", L9_ROAD3[1][0], 268, 16, 12, 12, 0),
        house("Shed1", 226, 226, 10, 14, 6, 3), house("Shed2", 256, 212, 10, 16, 7, 4),
        house("Shed3", 200, 266, 14, 10, 6, 2), house("Shed4", 166, 290, 10, 14, 7, 1),
        house("Shed5", 196, 236, 12, 10, 6, 0),
    ]
    walls = [
        wall(course, "WallW", (53.4, 82), (53.4, 128)), wall(course, "WallE", (66.6, 82), (66.6, 94)),
        wall(course, "WallE2", (66.6, 118), (66.6, 130)),
        wall(course, "YardWall", (233, 140), (233, 158)),
    ]
    parked = [
        parked_car(course, "Parked1", (2.4, 34), 0, [0.3, 0.5, 0.8]),
        parked_car(course, "Parked2", (22, 72.4), 90, [0.9, 0.9, 0.88]),
        parked_truck(course, "Parked3", (41, 67.4), 90, [0.4, 0.6, 0.35]),
        parked_car(course, "Parked4", (57.6, 106), 0, [0.75, 0.2, 0.2]),
        parked_car(course, "Parked5", (104, 142.4), 90, [0.2, 0.2, 0.22]),
        parked_car(course, "Parked6", (127, 137.6), 90, [0.85, 0.75, 0.2]),
        parked_truck(course, "Parked7", (152.6, 119), 0, [0.8, 0.8, 0.82]),
        crates(course, "Crates1", (236.2, 207), (3, 2.4, 4)),
        crates(course, "Crates2", (209, 253.6), (4, 2.4, 3)),
    ]
    check_route(course, "Car1", L9_CAR1, L9_LEG1, 0.9, 0.6)
    check_route(course, "Car2", L9_CAR2, L9_LEG2, 0.9, 0.6)
    check_route(course, "Truck", L9_TRUCK, L9_LEG3, 1.25, 0.75)
    kids = [
        spawn((L9_CAR1[0], 0.1, L9_CAR1[1])),
        environment([0.5, 0.72, 0.95], [0.75, 0.84, 0.93], 400, 2200),
        ground(3000, GRASS),
        *streets("Lane", L9_ROAD1),
        *streets("Road", L9_ROAD2),
        *streets("YardRoad", L9_ROAD3, 14),
        obj("Yard", [shape("plane", PAVEMENT, [40, 1, 36])], pos=(L9_TRUCK[0], 0.02, 112)),
        obj("Village", None, village + walls),
        obj("Parked", None, parked),
        # Vehicles.
        car("Car1", (L9_CAR1[0], 0.1, L9_CAR1[1]), 0, [0.85, 0.15, 0.12]),
        car("Car2", (L9_CAR2[0], 0.1, L9_CAR2[1]), 90, [0.15, 0.35, 0.85]),
        obj("OldTruck", [shape("truck", [0.5, 0.55, 0.6])], pos=(L9_TRUCK[0], 0, L9_TRUCK[1])),
        truck("Truck", (L9_TRUCK[0], 0.15, L9_TRUCK[1]), 0, [0.95, 0.75, 0.15], frozen=True, active=False),
        # Cameras: the reveal shot comes first in scene order, so it wins while it is shown.
        still_camera("TruckCamera", (L9_TRUCK[0] - 15, 6, L9_TRUCK[1] + 10), (L9_TRUCK[0], 2, L9_TRUCK[1])),
        # Far enough back to see over the truck as well.
        car_camera(L("Car1"), (0, 5, -12), distance=12, height=5, look_height=1.8),
        # The barrier that holds car 2 until car 1 has arrived.
        obj("LoadSupport", [shape("box", STRIPE, [0.4, 1.2, 10]), box_collider([0.4, 1.2, 10], center=[0, 0, 0])],
            [obj("PostN", [shape("cylinder", PAINT, [0.3, 1.6, 0.3])], pos=(0, 0, 5)),
             obj("PostS", [shape("cylinder", PAINT, [0.3, 1.6, 0.3])], pos=(0, 0, -5))],
            pos=(L9_CAR2[0] + 8, 0.8, L9_CAR2[1])),
        # The goals.
        obj("Dest1", [trigger([9, 4, 9]), marker(GATE_GREEN),
                      comp("TruckDestinationPoint", {
                          "countInt": 1, "SecondCarPlayer": L("Car2"), "camera": L("Camera"),
                          "LoadSuport": L("LoadSupport"), "SecondPlayerTransform": L("Car2")})],
            [obj("Bay", [shape("plane", GATE_GREEN, [8, 1, 8], unlit=True)], pos=(0, -1.95, 0)),
             obj("Gate", [shape("checkpoint", GATE_GREEN, [10, 6, 1])], pos=(0, -2, 4.5))],
            pos=(L9_DEST1[0], 2, L9_DEST1[1])),
        obj("Dest2", [trigger([9, 4, 9]), marker(GATE_GREEN),
                      comp("TruckDestinationPoint", {
                          "countInt": 2, "Level9": True, "camera": L("Camera"), "SecondCarPlayer": L("Car2"),
                          "TCamera": L("TruckCamera"), "TruckPlayer": L("Truck"),
                          "destinationObj": L("TruckDestination"), "OldTruc": L("OldTruck"),
                          "Playrer1stCar": L("Car1"), "L93rdPlayer": L("Truck")})],
            [obj("Bay", [shape("plane", GATE_GREEN, [8, 1, 8], unlit=True)], pos=(0, -1.95, 0)),
             obj("Gate", [shape("checkpoint", GATE_GREEN, [10, 6, 1])], pos=(4.5, -2, 0), rot=(0, 90, 0))],
            pos=(L9_DEST2[0], 2, L9_DEST2[1])),
        # The weighbridge on the yard road: the truck rolls over the front plate, then the back.
        obj("Weighbridge", [shape("box", [0.4, 0.42, 0.45], [14, 0.1, 16])], [
            obj("FrontPlate", [trigger([12, 4, 6]), comp("TruckTrigerAnimation", {
                "triggerType": "Front", "Counter": L("Controls/CounterPanel/Digits")})], pos=(0, 2, -4)),
            obj("BackPlate", [trigger([12, 4, 6]), comp("TruckTrigerAnimation", {
                "triggerType": "Back", "Counter": L("Controls/CounterPanel/Digits")})], pos=(0, 2, 4)),
            obj("Hut", [shape("building", [0.9, 0.85, 0.7], [4, 3, 4]), box_collider([4, 3, 4], center=[0, 1.5, 0])],
                pos=(11, 0, 0), layer=BUILDINGS_LAYER),
        ], pos=(L9_WEIGHBRIDGE[0], 0.05, L9_WEIGHBRIDGE[1])),
        obj("TruckDestination", [trigger([12, 5, 14]), marker(GATE_GREEN),
                                 comp("DestinationEndPOint", {
                                     "Counter": L("Controls/CounterPanel/Digits"),
                                     "CounterImage": L("Controls/CounterPanel"), "IsPlan": False})],
            [obj("Bay", [shape("plane", GATE_GREEN, [12, 1, 14], unlit=True)], pos=(0, -2.45, 0))],
            active=False, pos=(L9_TRUCK_GOAL[0], 2.5, L9_TRUCK_GOAL[1])),
        course.building("Warehouse", (L9_TRUCK_GOAL[0], 0, L9_TRUCK_GOAL[1] + 24), (40, 12, 20), [0.75, 0.7, 0.62]),
        # Countryside.
        obj("Farm", None, [
            building("Barn", (0, 0, 0), (12, 8, 18), [0.65, 0.2, 0.15]),
            obj("Windmill", [shape("cylinder", [0.9, 0.9, 0.88], [2, 16, 2], offset=[0, 8, 0])], [
                obj("Rotor", [shape("box", PAINT, [0.6, 14, 0.2]), comp("WingRotator", {
                    "rotationAngle": [0, 0, 1], "rotationSpeed": 90})],
                    [obj("Blade2", [shape("box", PAINT, [14, 0.6, 0.2])])], pos=(0, 15, 1.3)),
            ], pos=(20, 0, 0)),
        ], pos=(-60, 0, 40)),
        obj("Trees", None, [tree(f"Tree{i + 1}", (x, 0, z), s) for i, (x, z, s) in enumerate(
            [(-24, 26, 1.2), (-26, 55, 1.0), (24, 24, 1.4), (30, 100, 1.1), (84, 100, 1.3), (90, 118, 1.2),
             (112, 110, 1.0), (132, 86, 1.3), (262, 180, 1.2), (222, 180, 1.1), (262, 240, 1.4), (164, 270, 1.0)])]),
        controls_canvas([
            car_controls(),
            mini_map(),
            counter_panel(),
        ]),
        obj("Assign", [comp("testingAssignPlayerToCamera", {
            "camera": L("Camera"), "map": L("Controls/MiniMap"), "player": L("Car1"), "SecondCar": L("Car2"),
            "target": L("Car1"), "Cars": True})]),
        level_route([route_leg(L("Car1"), "car", L9_LEG1), route_leg(L("Car2"), "car", L9_LEG2),
                     route_leg(L("Truck"), "truck", L9_LEG3)]),
    ]
    return obj(f"Level{n:02d}", [comp("Level_6::Level6")], kids, active=False)


def build():
    return level9()
