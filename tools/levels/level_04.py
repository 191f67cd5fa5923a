# Level 4: open water and the yacht; the sea destroys the aeroplane, skimming it runs the
# sprays. scenes/GamePlay/level_04.json.
from aeroplane_kit import PLANE_STANDING_HEIGHT
from airfield_kit import (GRASS, GREEN_ZONE, P, SAND, SEA, aeroplane, aeroplane_controls, building,
                          chase_camera, env, panel, rings_along, route, runway, still_camera)
from scene_kit import box_collider, comp, obj, shape


def level4():
    L = "Level04"
    spawn, yaw = (0, 6 + PLANE_STANDING_HEIGHT, 40), 0  # on the island's top
    yacht = (0, 0, 2700)
    controls = aeroplane_controls(L, [
        panel("Hint", "Never touch the water! Land on the yacht's deck"),
    ], tips=["Hint"])
    return obj(L, [comp("Level_4::Level4")], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        env([0.5, 0.72, 0.95], [0.7, 0.82, 0.95], 900, 4000),
        # The sea: its trigger volume fills everything below the surface.
        obj("Sea", [box_collider((20000, 20, 20000), trigger=True, center=(0, -10, 0)),
                    shape("plane", SEA, (20000, 1, 20000))], tag="Water"),
        obj("Island", [box_collider((140, 6, 820)), shape("box", SAND, (140, 6, 820))], [
            obj("Grass", [shape("box", GRASS, (110, 0.2, 780))], pos=(0, 3.05, 0))], pos=(0, 3, 300)),
        runway("Runway", (0, 0, 300), y=6.02),
        building("Tower", (50, 6, 180), (8, 24, 8), (0.85, 0.85, 0.8)),
        building("Hangar", (52, 6, 420), (26, 10, 40), (0.55, 0.6, 0.68)),
        *[obj(f"Buoy{i}", [shape("cylinder", [1, 0.3, 0.2], (2, 3, 2))], pos=(x, 0, z))
          for i, (x, z) in enumerate([(-40, 1000), (40, 1000), (-40, 1800), (40, 1800), (-30, 2400), (30, 2400)], 1)],
        aeroplane(L, spawn, yaw, color=(1, 0.85, 0.1), explosion=True, hull=True, sprays=True),
        chase_camera(L),
        obj("Rings", None, rings_along([(0, 14, 1400), (0, 12, 2000)], spawn)),
        obj("Yacht", None, [
            obj("Hull", [shape("yacht", [0.95, 0.95, 0.97])], scale=(3, 3, 3)),
            obj("Deck", [shape("runway", None, (10, 1, 36))], pos=(0, 4.3, -2)),
            obj("YachtPlane", [shape("aeroplane", [1, 0.85, 0.1])], pos=(0, 6, -4), active=False),
            still_camera("YachtCamera", (45, 22, 40), (0, 4, 0), active=False),
        ], pos=yacht),
        obj("LandingZone", [box_collider((30, 16, 60), trigger=True, center=(0, 12, 0)),
                            comp("MiniMapMarker", {"color": [0.3, 1, 0.4, 1]}),
                            comp("Level_4::Parking", {"PlayerPlane": P(L, "Plane"), "YachtPlane": P(L, "Yacht/YachtPlane"),
                                                      "PlayerCamera": P(L, "Camera"),
                                                      "YachtCamera": P(L, "Yacht/YachtCamera")})],
            [obj("Marker", [shape("box", GREEN_ZONE, (30, 0.3, 60), unlit=True)], pos=(0, 4.6, 0))], pos=yacht),
        controls,
    ], active=False)


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(0, 14, 1400, 0, 0), (0, 12, 2000, 0, 0), (0, 9, 2660, 0, 1)]


def build():
    root = level4()
    root["children"].append(route(4, "aeroplane", "Plane", ROUTE))
    return root
