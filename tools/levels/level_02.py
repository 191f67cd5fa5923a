# Level 2: rings over the valley, the fuel gauge and the instruction panel, the runway
# across the valley. scenes/GamePlay/level_02.json.
from aeroplane_kit import PLANE_STANDING_HEIGHT
from airfield_kit import (P, aeroplane, aeroplane_controls, airfield, chase_camera, env, ground, landing_zone,
                          panel, rings_along, route, runway, still_camera)
from scene_kit import comp, image, obj, rect, shape, text


def level2():
    L = "Level02"
    spawn, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    ring_points = [(0, 45, 1050), (120, 55, 1450), (330, 55, 1780), (600, 45, 1980)]
    zone_centre, zone_yaw = (1150, 0, 2060), 90
    controls = aeroplane_controls(L, [
        panel("Instruction", "Four rings, then the runway across the valley. Watch your fuel!"),
        obj("FuelGauge", [rect((410, -50), (240, 60), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")], [
            obj("Label", [rect((-70, 0), (90, 50)), text("FUEL", 24)]),
            obj("Fill", [rect((40, 0), (140, 26)), image([0.2, 0.9, 0.3, 1], sprite="gauge", filled=True, fill=1)])],
            active=False),
    ], tips=["Instruction"])
    hills = [obj(f"Hill{i}", [shape("rock", [0.42, 0.48, 0.35], s)], pos=p) for i, (p, s) in enumerate([
        ((-250, 0, 1300), (260, 120, 300)), ((280, 0, 1200), (200, 90, 240)), ((80, 0, 2250), (300, 110, 260)),
        ((700, 0, 1650), (240, 100, 220)), ((-150, 0, 1900), (220, 80, 220))], 1)]
    return obj(L, [comp("Level_2::Level2"),
                   comp("Level2InstructionController", {"Instruction": P(L, "Controls/Instruction")}),
                   comp("AeroplanLevelsScr", {"health": 1, "HealthImage": P(L, "Controls/FuelGauge/Fill"),
                                              "ARCOntrolOn": P(L, "Controls"), "ArCamera": P(L, "Camera"),
                                              "MapOBj": P(L, "Controls/MiniMap"), "AeroplanFuel": P(L, "Controls/FuelGauge"),
                                              "Player": P(L, "Plane")})], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        env([0.6, 0.78, 0.95], [0.78, 0.85, 0.92], 600, 2800),
        ground(),
        runway("RunwayA", (0, 0, 300)),
        runway("RunwayB", (1300, 0, 2060), 90),
        *airfield("A", (0, 0, 300)),
        *airfield("B", (1300, 0, 2060), 90),
        *hills,
        aeroplane(L, spawn, yaw, color=(0.15, 0.35, 0.85)),
        chase_camera(L),
        still_camera("EndView", (1000, 25, 2000), (1150, 2, 2060), frame=P(L, "Plane")),
        obj("Rings", None, rings_along(ring_points, spawn)),
        landing_zone(L, "Level_2::Parking", zone_centre, zone_yaw),
        controls,
    ], active=False)


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(0, 45, 1050, 0, 0), (120, 55, 1450, 0, 0), (330, 55, 1780, 0, 0), (600, 45, 1980, 0, 0),
         (800, 25, 2060, 0, 0), (960, 3, 2060, 0, 1)]


def build():
    root = level2()
    root["children"].append(route(2, "aeroplane", "Plane", ROUTE))
    return root
