# Level 6: rings, the score-gated checkpoint, the landing. scenes/GamePlay/level_06.json.
from aeroplane_kit import PLANE_STANDING_HEIGHT
from airfield_kit import (P, aeroplane, aeroplane_controls, airfield, building, chase_camera, chime, env, ground,
                          landing_zone, panel, rings_along, route, runway, still_camera, yaw_between)
from scene_kit import box_collider, comp, obj, shape


def level6():
    L = "Level06"
    spawn, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    ring_points = [(0, 40, 1000), (0, 45, 1350), (60, 50, 1700), (200, 50, 2000), (400, 50, 2200),
                   (650, 50, 2300), (900, 50, 2300), (1150, 50, 2200), (1350, 45, 2000)]
    gate = (1500, 40, 1650)
    zone_centre, zone_yaw = (1500, 0, 1050), 180
    controls = aeroplane_controls(L, [
        chime(panel("CheckpointText", "Checkpoint passed! The runway is open: land in the green zone", active=False)),
        panel("GetMorePoints", "Not enough points: you need 70. Fly back through the rings!",
              color=(1, 0.5, 0.4, 1), active=False),
    ], tips=["CheckpointText", "GetMorePoints"])
    checkpoint = obj("Checkpoint", [box_collider((30, 30, 6), trigger=True, center=(0, 0, 0)),
                                    comp("MiniMapMarker", {"color": [0.3, 0.7, 1, 1]}),
                                    comp("Checkpoint61", {"finishingpoint": P(L, "LandingZone"),
                                                          "Checkpoint1": P(L, "Checkpoint/Gate"),
                                                          "Getmorepointtext": P(L, "Controls/GetMorePoints"),
                                                          "checkpoint1Text": P(L, "Controls/CheckpointText")})], [
        obj("Gate", [shape("checkpoint", [0.3, 0.7, 1], (34, 34, 34), unlit=True)], pos=(0, -17, 0)),
    ], pos=gate, rot=(0, yaw_between(ring_points[-1], gate), 0))
    return obj(L, [comp("Level_6::Level6")], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        env([0.7, 0.72, 0.9], [0.85, 0.78, 0.8], 700, 3400),
        ground(),
        runway("RunwayA", (0, 0, 300)),
        runway("RunwayB", (1500, 0, 1000), 180),
        *airfield("A", (0, 0, 300)),
        *airfield("B", (1500, 0, 1000), 180),
        *[building(f"Block{i}", p, s) for i, (p, s) in enumerate([
            ((300, 0, 1500), (40, 30, 40)), ((700, 0, 1900), (50, 45, 35)), ((1000, 0, 1800), (35, 25, 45)),
            ((-200, 0, 1800), (45, 35, 45))], 1)],
        aeroplane(L, spawn, yaw, color=(0.55, 0.2, 0.75)),
        chase_camera(L),
        still_camera("EndView", (1440, 25, 1150), (1500, 2, 1000), frame=P(L, "Plane")),
        obj("Rings", None, rings_along(ring_points, spawn)),
        checkpoint,
        landing_zone(L, "Level_6::Parking", zone_centre, zone_yaw),
        controls,
    ], active=False)


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(0, 40, 1000, 0, 0), (0, 45, 1350, 0, 0), (60, 50, 1700, 0, 0), (200, 50, 2000, 0, 0),
         (400, 50, 2200, 0, 0), (650, 50, 2300, 0, 0), (900, 50, 2300, 0, 0), (1150, 50, 2200, 0, 0),
         (1350, 45, 2000, 0, 0), (1500, 40, 1650, 0, 0), (1500, 25, 1450, 0, 0), (1500, 3, 1240, 0, 1)]


def build():
    root = level6()
    root["children"].append(route(6, "aeroplane", "Plane", ROUTE))
    return root
