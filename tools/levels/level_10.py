# Level 10, scenes/GamePlay/level_10.json: a delivery, car to car, then the aeroplane takes
# over and lands on the far runway.
# Car 1 drives to the depot, car 2 takes the cargo to the airfield, and the aeroplane waiting
# there flies it to the runway across the hills (on the fuel it has: 100 s).
import math

from aeroplane_kit import PLANE_STANDING_HEIGHT
from mission_kit import (GATE_GREEN, GATE_ORANGE, GRASS, P, PAVEMENT, aeroplane, airfield, chase_camera, checkpoint,
                         chime, controls_canvas, counter_panel, environment, flight_leg, ground, landing_zone,
                         level_route, marker, message, mini_map, plane_controls, ring, route_leg, runway, spawn,
                         still_camera, tree, trigger, yaw_between)
from road_kit import Course, car, car_camera, car_controls, check_route, drive_line, road
from scene_kit import comp, image, obj, rect, shape, text


L10_DEST1 = (0, 120)
L10_DEST2 = (140, 120)
L10_PLANE = (190, PLANE_STANDING_HEIGHT, 140)
L10_RINGS = [(190, 40, 950), (215, 45, 1250), (255, 45, 1550)]
L10_GATE = (275, 40, 1800)
L10_ZONE_YAW = 8
L10_ZONE = (330, 2450)
L10_CAR1 = (0, 0)
L10_CAR2 = (L10_DEST1[0] + 14, L10_DEST1[1])
# Each car's stop lies straight down its road.
L10_LEG1 = drive_line(L10_CAR1, [L10_DEST1], last_speed=8)
L10_LEG2 = drive_line(L10_CAR2, [L10_DEST2], last_speed=8)


def level10():
    n = 10
    L = lambda p="": P(n, p)
    zone_runway = (L10_ZONE[0] + 100 * math.sin(math.radians(L10_ZONE_YAW)),
                   L10_ZONE[1] + 100 * math.cos(math.radians(L10_ZONE_YAW)))
    rings, prev = [], L10_PLANE
    for i, p in enumerate(L10_RINGS):
        rings.append(ring(f"Ring{i + 1}", p, yaw_between(prev, p)))
        prev = p
    # The get-ready count at the airfield lives on the destination itself: the destination
    # switches itself off 1.5 s after the aeroplane takes over, and the count with it.
    get_ready = obj("GetReady", [comp("Canvas", {"sorting_order": 2})], [counter_panel()])
    hills = [obj(f"Hill{i + 1}", [shape("rock", [0.42, 0.5, 0.35], s)], pos=p) for i, (p, s) in enumerate([
        ((-250, 0, 1300), (260, 110, 300)), ((560, 0, 1250), (220, 90, 240)), ((40, 0, 1900), (240, 100, 240)),
        ((620, 0, 1900), (240, 100, 220))])]
    course = Course(n)
    depot = course.building("Depot", (-22, 0, L10_DEST1[1] + 14), (20, 7, 14), [0.8, 0.55, 0.4])
    check_route(course, "Car1", L10_CAR1, L10_LEG1, 0.9, 0.6)
    check_route(course, "Car2", L10_CAR2, L10_LEG2, 0.9, 0.6)
    kids = [
        spawn((0, 0.1, 0)),
        environment([0.55, 0.75, 0.95], [0.75, 0.84, 0.93], 500, 2600),
        ground(8000, GRASS),
        road("RoadNorth", (0, -30), (0, 132), 12),
        road("RoadEast", (-6, 120), (166, 120), 12),
        obj("Apron", [shape("plane", PAVEMENT, [70, 1, 60])], pos=(170, 0.02, 120)),
        runway("RunwayA", (190, 420)),
        *airfield("A", (190, 420)),
        runway("RunwayB", zone_runway, L10_ZONE_YAW),
        *airfield("B", zone_runway, L10_ZONE_YAW),
        *hills,
        depot,
        obj("Cargo", None, [obj(f"Crate{i + 1}", [shape("box", [0.6, 0.45, 0.25], [1.6, 1.6, 1.6])],
                                pos=(x, 0.8 + y, z)) for i, (x, y, z) in enumerate(
            [(0, 0, 0), (1.7, 0, 0), (0.85, 1.6, 0), (0, 0, 1.7), (1.7, 0, 1.7)])],
            pos=(-12, 0, L10_DEST1[1] - 2)),
        obj("Trees", None, [tree(f"Tree{i + 1}", (x, 0, z), s) for i, (x, z, s) in enumerate(
            [(-14, 20, 1.2), (-16, 55, 1.0), (14, 35, 1.4), (16, 80, 1.1), (60, 105, 1.2), (90, 136, 1.0),
             (110, 600, 1.4), (260, 800, 1.2), (150, 1100, 1.3)])]),
        car("Car1", (L10_CAR1[0], 0.1, L10_CAR1[1]), 0, [0.85, 0.15, 0.12]),
        car("Car2", (L10_CAR2[0], 0.1, L10_CAR2[1]), 90, [0.1, 0.6, 0.35]),
        aeroplane(n, L10_PLANE, 0, [0.95, 0.95, 0.95], active=False, extra=[
            comp("AeroplanLevelsScr", {
                "health": 1, "HealthImage": L("Controls/Fuel/Bar"), "VehCAmeraToof": L("Camera"),
                "ARCOntrolOn": L("Controls/PlaneControls"), "ArCamera": L("AeroCam"), "MapOBj": L("Controls/MiniMap"),
                "VehController": L("Controls/CarControls"), "AeroplanFuel": L("Controls/Fuel"), "Player": L("Plane")})]),
        chase_camera(n, "AeroCam", active=False),
        car_camera(L("Car1"), (0, 3.2, -8)),
        still_camera("EndView", (L10_ZONE[0] + 70, 25, L10_ZONE[1] - 60), (L10_ZONE[0], 2, L10_ZONE[1]), active=False,
                     frame=L("Plane")),
        obj("Dest1", [trigger([9, 4, 9]), marker(GATE_GREEN),
                      comp("TruckDestinationPoint", {
                          "countInt": 1, "AeroPlan": True, "SecondPoint": L("Dest2"), "SecondCarPlayer": L("Car2"),
                          "camera": L("Camera"), "LoadSuport": L("Cargo"), "SecondPlayerTransform": L("Car2")})],
            [obj("Bay", [shape("plane", GATE_GREEN, [8, 1, 8], unlit=True)], pos=(0, -1.95, 0)),
             obj("Gate", [shape("checkpoint", GATE_GREEN, [10, 6, 1])], pos=(0, -2, 4.5))],
            pos=(L10_DEST1[0], 2, L10_DEST1[1])),
        obj("Dest2", [trigger([9, 4, 9]), marker(GATE_GREEN),
                      comp("TruckDestinationPoint", {
                          "countInt": 2, "L10Boo": True, "Counter": L("Dest2/GetReady/CounterPanel/Digits"),
                          "objTextCounterParent": L("Dest2/GetReady/CounterPanel"), "camera": L("Camera"),
                          "VehCAm": L("Camera"), "AeroCam": L("AeroCam"), "AeroplanController": L("Plane")})],
            [obj("Bay", [shape("plane", GATE_GREEN, [8, 1, 8], unlit=True)], pos=(0, -1.95, 0)),
             obj("Gate", [shape("checkpoint", GATE_GREEN, [10, 6, 1])], pos=(-4.5, -2, 0), rot=(0, 90, 0)),
             get_ready],
            active=False, pos=(L10_DEST2[0], 2, L10_DEST2[1])),
        obj("Rings", None, rings),
        # The gate that opens the runway (the landing zone is hidden until the aeroplane passes).
        checkpoint("Checkpoint", L10_GATE, yaw_between(L10_RINGS[-1], L10_GATE), "Checkpoint1", {
            "finishingpoint": L("LandingZone"), "checkpoint1Text": L("Controls/GateText")}, GATE_ORANGE),
        # Its end view hides the aeroplane's own camera.
        landing_zone(n, "Level_6::Parking", L10_ZONE, L10_ZONE_YAW, camera="AeroCam"),
        controls_canvas([
            car_controls(),
            plane_controls(active=False),
            chime(message("GateText", "Runway open! Land on the runway ahead.", (0.4, 1, 0.5, 1))),
            obj("Fuel", [rect((360, -50), (260, 60), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")], [
                obj("Caption", [rect((-80, 0), (90, 50)), text("FUEL", 24)]),
                obj("Bar", [rect((40, 0), (150, 26)), image([0.2, 0.9, 0.3, 1], sprite="gauge", filled=True, fill=1)])],
                active=False),
            mini_map(L("Car1"), zoom=0.5, size=220),
        ], tips=["GateText"]),
        obj("Assign", [comp("testingAssignPlayerToCamera", {
            "camera": L("Camera"), "map": L("Controls/MiniMap"), "player": L("Car1"), "SecondCar": L("Car2"),
            "target": L("Car1"), "Cars": True})]),
        level_route([route_leg(L("Car1"), "car", L10_LEG1), route_leg(L("Car2"), "car", L10_LEG2),
                     flight_leg(n, L10_RINGS + [L10_GATE], L10_ZONE, L10_ZONE_YAW)]),
    ]
    return obj(f"Level{n:02d}", [
        comp("Level_6::Level6"),
        comp("ControllerSwitching", {"usableControlls": L("Controls/CarControls"),
                                     "unUsableControlls": L("Controls/PlaneControls")})], kids, active=False)


def build():
    return level10()
