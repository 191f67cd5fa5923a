# Level 3: passenger stops, the passenger cut-scene, a town to keep clear of.
# scenes/GamePlay/level_03.json.
from aeroplane_kit import PLANE_STANDING_HEIGHT
from airfield_kit import (CONCRETE, P, aeroplane, aeroplane_controls, airfield, building, chase_camera, env,
                          ground, landing_zone, panel, route, runway, still_camera)
from scene_kit import box_collider, comp, obj, shape


def passenger_group(name, pos, n=4, colors=((0.9, 0.3, 0.3), (0.3, 0.5, 0.9), (0.95, 0.8, 0.2), (0.3, 0.8, 0.4))):
    return obj(name, None, [obj(f"Person{i}", [shape("person", list(colors[i % len(colors)]))],
                                pos=(-3 + 2 * i, 0, 0), rot=(0, 180, 0)) for i in range(n)], pos=pos)


def passenger_stop(L, name, pos):
    # A pad with a shelter; the stop's volume reaches 35 m up so a low pass picks them up.
    return obj(name, [box_collider((90, 35, 90), trigger=True, center=(0, 17.5, 0)),
                      comp("PassengerController", {"Passenger": P(L, f"Stops/{name}/Passengers")}),
                      comp("TriggerSound", {"clip": "pickup", "tag": "Plane"}),
                      comp("MiniMapMarker", {"color": [1, 0.8, 0.2, 1]})], [
        obj("Pad", [shape("cylinder", CONCRETE, (24, 0.3, 24))], pos=(0, 0.15, 0)),
        obj("Shelter", [shape("box", [0.3, 0.45, 0.7], (8, 0.4, 4))], pos=(0, 3, 6)),
        obj("Beacon", [shape("cone", [1, 0.8, 0.2, 0.8], (6, 40, 6), unlit=True)], pos=(0, 0, 0)),
        passenger_group("Passengers", (0, 0.3, 0)),
    ], pos=pos)


def level3():
    L = "Level03"
    spawn, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    stops = [(-120, 0, 1300), (150, 0, 2100), (0, 0, 2850)]
    zone_centre = (0, 0, 3700)
    controls = aeroplane_controls(L, [
        panel("Hint", "Fly low over each yellow beacon to pick up its passengers", active=True),
    ], tips=["Hint"])
    town = []
    # A town between the stops: its towers are obstacles, fly around them, not into them.
    for i, (x, z, h) in enumerate([(200, 1600, 70), (260, 1700, 90), (-200, 1750, 80), (-260, 2300, 100),
                                   (300, 2500, 85), (-150, 2550, 60), (60, 1720, 40)], 1):
        town.append(building(f"Tower{i}", (x, 0, z), (40, h, 40), (0.7, 0.68, 0.75), tag="Obstacles", collider=True))
    pack = obj("PassengerScene", None, [
        still_camera("Camera", (30, 8, -40), (0, 2, -80)),
        obj("ParkedPlane", [shape("aeroplane", [0.95, 0.95, 0.95])], pos=(0, 1.5, -80), rot=(0, 90, 0)),
        passenger_group("Boarding", (12, 0, -76), 5),
        obj("Stairs", [shape("box", [0.6, 0.6, 0.65], (2, 3, 4))], pos=(4, 1.5, -80)),
    ], active=False)
    return obj(L, [comp("Level_3::Level3"),
                   comp("PassengerAnimationDidplayManager", {
                       "MainCamera": P(L, "Camera"), "Plane": P(L, "Plane"), "PassengerPack": P(L, "PassengerScene"),
                       "WaitTimeInSeconds": 4, "AnimationStartTime": 1})], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        env([0.55, 0.72, 0.92], [0.75, 0.8, 0.88], 800, 3500),
        ground(),
        runway("RunwayA", (0, 0, 300)),
        runway("RunwayB", (0, 0, 3800)),
        *airfield("A", (0, 0, 300)),
        *airfield("B", (0, 0, 3800)),
        *town,
        aeroplane(L, spawn, yaw, color=(0.95, 0.95, 0.95), explosion=True),
        chase_camera(L),
        still_camera("EndView", (60, 25, 3540), (0, 2, 3700), frame=P(L, "Plane")),
        pack,
        obj("Stops", None, [passenger_stop(L, f"Stop{i}", p) for i, p in enumerate(stops, 1)]),
        landing_zone(L, "Level_3::Parking", zone_centre, 0),
        controls,
    ], active=False)


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(-120, 18, 1300, 0, 0), (150, 18, 2100, 0, 0), (0, 18, 2850, 0, 0), (0, 3, 3540, 0, 1)]


def build():
    root = level3()
    root["children"].append(route(3, "aeroplane", "Plane", ROUTE))
    return root
