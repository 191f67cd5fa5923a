# Levels 1-6 of the "GamePlay" scene: scenes/GamePlay/level_01.json ... level_06.json.
#   python3 tools/levels/airfield_kit.py
# Every level root holds its own ground, vehicle, cameras, goals and controls canvas. The
# routes below are the ones the rings, stops, gates and landing zones stand on; each level
# root carries its route as level data too (a child "Route" with a LevelRoute), which the
# game's autopilot follows.
import math
import os

from aeroplane_kit import PLANE_STANDING_HEIGHT, PLANE_TUNING, landing_gear, plane_body
from scene_kit import (box_collider, button, calls, comp, full_rect, image, obj, rect, rigidbody, shape,
                       text, ui_button, write_scene)

HERE = os.path.dirname(os.path.abspath(__file__))

GRASS = [0.33, 0.55, 0.27]
SAND = [0.86, 0.8, 0.6]
SEA = [0.12, 0.38, 0.62, 0.85]
GOLD = [1.0, 0.78, 0.15]
GREEN_ZONE = [0.25, 1.0, 0.35, 0.3]
CONCRETE = [0.62, 0.62, 0.64]



def P(L, path=""):
    return f"Levels/{L}" + (f"/{path}" if path else "")


def yaw_between(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


# --- scenery --------------------------------------------------------------------------------

def ground(size=12000, color=GRASS):
    # A thick box rather than an infinite plane: box-on-box contact gives the parked
    # aeroplane all four corners at once, so it sits still.
    return obj("Ground", [box_collider((size, 10, size), center=(0, -5, 0)), shape("plane", color, (size, 1, size))])


def runway(name, centre, yaw=0, length=600, width=30, y=0.02):
    return obj(name, [shape("runway", None, (width, 1, length))], pos=(centre[0], y, centre[2]), rot=(0, yaw, 0))


def building(name, pos, size, color=(0.75, 0.72, 0.68), tag=None, collider=False, yaw=0):
    comps = [shape("building", color, size)]
    if collider:
        comps.append(box_collider(size, trigger=True, center=(0, size[1] / 2, 0)))
    return obj(name, comps, pos=pos, rot=(0, yaw, 0), tag=tag)


def tree(name, pos, s=1.0):
    return obj(name, [shape("tree", None, (s, s, s))], pos=pos)


def ring(name, pos, yaw, tag="Ring"):
    # The gate is 22 across; the trigger is the 16 x 16 opening, 4 deep.
    return obj(name, [box_collider((16, 16, 4), trigger=True), shape("torus", GOLD, (22, 22, 22), unlit=True)],
               pos=pos, rot=(0, yaw, 0), tag=tag)


ZONE_COLUMN = [0.25, 1.0, 0.35, 0.05]
ZONE_CEILING = [0.25, 1.0, 0.35, 0.16]


def zone_marker(size):
    """The zone on the ground, and the height it reaches as a faint column with a lid, so a
    pilot can judge being low enough to land."""
    return obj("Marker", [shape("box", GREEN_ZONE, (size[0], 0.3, size[2]), unlit=True)], [
        obj("Column", [shape("box", ZONE_COLUMN, (size[0], size[1], size[2]), unlit=True)], pos=(0, size[1] / 2, 0)),
        obj("Ceiling", [shape("box", ZONE_CEILING, (size[0], 0.15, size[2]), unlit=True)], pos=(0, size[1], 0)),
    ], pos=(0, 0.1, 0))


def env(sky, fog, fog_start=700, fog_end=3200):
    return obj("Environment", [comp("Environment", {
        "sky_color": sky, "fog_color": fog, "fog_start": fog_start, "fog_end": fog_end,
        "light_direction": [-0.35, -0.8, 0.45], "light_color": [1, 0.96, 0.88], "ambient": [0.38, 0.42, 0.5]})])


# --- the aeroplane and its controls ---------------------------------------------------------

def aeroplane(L, spawn, yaw, extra_children=(), color=(0.9, 0.2, 0.15), explosion=False, hull=False, sprays=False):
    children = [
        obj("Model", [shape("aeroplane", color)], [obj("Propeller", pos=(0, 0, 4.2))]),
    ]
    if sprays:
        # Reaches 4 m under the wheels: skimming the waves runs the sprays. Its own kinematic
        # body keeps its contacts to itself, so a ring it brushes is not counted again.
        children.append(obj("SprayZone", [rigidbody(is_kinematic=True, use_gravity=False),
                                          box_collider((8, 4, 8), trigger=True, center=(0, -2.8, 0)),
                                          comp("WaterSplashEnableDisable", {"ps1": P(L, "Plane/SprayLeft"),
                                                                            "ps2": P(L, "Plane/SprayRight")})]))
        for side, x in (("SprayLeft", -3), ("SprayRight", 3)):
            children.append(obj(side, [comp("ParticleSystem", {
                "play_on_awake": True, "emission_enabled": False, "rate": 60, "start_lifetime": 0.8, "start_speed": 6,
                "start_size": 1.2, "start_color": [0.9, 0.95, 1, 0.8], "gravity": 9.81, "spread_angle": 35,
                "max_particles": 120, "seed": 7 if x < 0 else 11})], pos=(x, -1, -2)))
    if explosion:
        # The crash swap: shown in place of the body; its end trigger fails the level 1 s later.
        children.append(obj("Explosion", [
            comp("ParticleSystem", {"play_on_awake": True, "rate": 200, "start_lifetime": 1.2, "start_speed": 14,
                                    "start_size": 3, "start_color": [1, 0.55, 0.1, 1], "gravity": -2,
                                    "spread_angle": 180, "max_particles": 300, "seed": 3}),
            comp("AudioSource", {"clip": "explosion", "play_on_awake": True}),
            shape("sphere", [1, 0.45, 0.1, 0.8], (9, 9, 9), unlit=True),
            comp("GameOver")], active=False))
    children += list(extra_children) + landing_gear()
    fields = dict(PLANE_TUNING)
    fields.update({"Plane": P(L, "Plane/Model"), "Points": P(L, "Controls/PointsBox/Points"),
                   "throtle": P(L, "Controls/Throttle"), "timer": "Canvas/pnGamePlay/TimerBox/timer"})
    if explosion:
        fields["BigBang"] = P(L, "Plane/Explosion")
    body = []
    if hull:
        # The body's own volume: water under it destroys the aeroplane.
        body.append(comp("PlaneBodyDetectWaterToExplode", {"Airplane": P(L, "Plane/Model"),
                                                           "BibgBang": P(L, "Plane/Explosion")}))
    return obj("Plane", [
        *plane_body(),
        *body,
        comp("AudioSource", {"clip": "engine", "loop": True, "play_on_awake": True, "volume": 0.6}),
        comp("TriggerSound", {"clip": "ring_chime", "tag": "Ring", "volume": 0.8}),
        comp("AeroplaneController", fields),
        comp("AeroplaneUserControl4Axis", {"maxRollAngle": 80, "maxPitchAngle": 80, "turnspeed": 2,
                                           "throttleString": "Throttle", "scroll": P(L, "Controls/Throttle")}),
        comp("AeroplaneAudio", {"engine_sound": P(L, "Plane")}),
        comp("AeroplanePropeller", {"propeller": P(L, "Plane/Model/Propeller")}),
    ], children, pos=spawn, rot=(0, yaw, 0), tag="Plane")


def chase_camera(L, target="Plane", distance=18, height=4, angle=12):
    return obj("Camera", [comp("Camera", {"far_clip": 5000, "field_of_view": 60}), comp("AudioListener"),
                          comp("FollowCamera", {"Target": P(L, target), "smooth": 0.35, "distance": distance,
                                                "height": height, "Angle": angle})])


def still_camera(name, pos, look_at, active=True, frame=None):
    """A fixed camera; `frame` (a path) makes it keep that vehicle in the picture."""
    yaw = yaw_between(pos, look_at)
    flat = math.hypot(look_at[0] - pos[0], look_at[2] - pos[2])
    pitch = math.degrees(math.atan2(pos[1] - look_at[1], flat))
    comps = [comp("Camera", {"far_clip": 5000, "field_of_view": 55}), comp("AudioListener")]
    if frame:
        comps.append(comp("FrameTarget", {"target": frame}))
    return obj(name, comps, pos=pos, rot=(pitch, yaw, 0), active=active)


# Tips and instruction panels share one band under the top row of the HUD; the level's
# TipBand draws one of them at a time (tip_band.h).
BAND = (0, -137)


def chime(o):
    """A message that chimes as it shows (a gate passed)."""
    o["components"].append(comp("ShownSound", {"clip": "checkpoint_chime"}))
    return o


def tip_band(L, names, default_seconds=6):
    return comp("TipBand", {"tips": [P(L, "Controls/" + n) for n in names], "default_seconds": default_seconds})


def panel(name, msg, pos=BAND, size=(760, 84), anchor=(0.5, 1), active=True, color=(1, 1, 1, 1), font=30):
    return obj(name, [rect(pos, size, anchor), image([0, 0, 0, 0.5], sprite="ui_panel")],
               [obj("Text", [full_rect(), text(msg, font, color)])], active=active)


def aeroplane_controls(L, extra=(), tips=(), tip_seconds=6):
    # Bottom-left the throttle lever, bottom-right the stick, between them rudder and brake.
    band = [tip_band(L, tips, tip_seconds)] if tips else []
    return obj("Controls", [comp("Canvas", {"sorting_order": 1})] + band, [
        obj("Throttle", [rect((90, 230), (80, 360), (0, 0)), image([0.1, 0.1, 0.1, 0.6], sprite="bar"),
                         # The lever rests in the middle, where the engine holds its power.
                         comp("Scrollbar", {"value": 0.5, "size": 0.18}),
                         # Space / C (or a pad's triggers) move the same lever.
                         comp("BarKeys")],
            [obj("Label", [rect((0, -30), (160, 40), (0.5, 0)), text("THROTTLE", 22)])]),
        obj("Stick", [rect((-220, 220), (300, 300), (1, 0)), image([1, 1, 1, 0.15], sprite="circle"),
                      comp("OnScreenStick", {"horizontal_axis": "Mouse X", "vertical_axis": "Mouse Y"})]),
        obj("Rudder", [rect((0, 90), (320, 110), (0.5, 0)), image([1, 1, 1, 0.12], sprite="ui_panel"),
                       comp("OnScreenStick", {"horizontal_axis": "Horizontal", "vertical_axis": ""})]),
        obj("AirBrake", [rect((-470, 110), (150, 110), (1, 0)), image([0.8, 0.3, 0.2, 0.7], sprite="ui_button"),
                         comp("OnScreenButton", {"button": "Fire1", "label": "BRAKE"})]),
        obj("PointsBox", [rect((150, -50), (240, 70), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")], [
            obj("Points", [full_rect(), text("0", 40, GOLD)])]),
        obj("MiniMap", [rect((-140, -260), (220, 220), (1, 1)), image([0, 0, 0, 0.35], sprite="circle"),
                        comp("MiniMap", {"target": P(L, "Plane"), "zoom": 0.06, "size": 220})]),
    ] + list(extra))


def landing_zone(L, parking, centre, yaw, length=400, width=50, height=12, extra_fields=None, name="LandingZone",
                 active=True):
    f = {"StilCameraDisplay": P(L, "EndView"), "Aircraft": P(L, "Plane"), "mainCamera": P(L, "Camera")}
    if extra_fields: f.update(extra_fields)
    size = (width, height, length)
    return obj(name, [box_collider(size, trigger=True, center=(0, height / 2, 0)),
                      comp("MiniMapMarker", {"color": [0.3, 1, 0.4, 1]}), comp(parking, f)],
               [zone_marker(size)], active=active, pos=(centre[0], centre[1], centre[2]), rot=(0, yaw, 0))


def rings_along(points, start):
    """Rings at `points`, each facing along the route from the point before it."""
    out, prev = [], start
    for i, p in enumerate(points, 1):
        out.append(ring(f"Ring{i}", p, yaw_between(prev, p)))
        prev = p
    return out


def airfield(prefix, centre, yaw=0):
    """A tower, two hangars and a windsock beside a runway."""
    s, c = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    def at(dx, dz): return (centre[0] + dx * c + dz * s, centre[1], centre[2] - dx * s + dz * c)
    return [
        building(f"{prefix}Tower", at(45, -120), (8, 28, 8), (0.85, 0.85, 0.8), yaw=yaw),
        building(f"{prefix}Hangar1", at(60, 40), (30, 12, 40), (0.55, 0.6, 0.68), yaw=yaw),
        building(f"{prefix}Hangar2", at(60, 100), (30, 12, 40), (0.55, 0.6, 0.68), yaw=yaw),
        obj(f"{prefix}Windsock", [shape("cone", [1, 0.5, 0.1], (1.5, 3, 1.5))], pos=at(-30, -200)),
    ]


# --- level 1: the tutorial -----------------------------------------------------------------

TUTORIAL = [
    ("CharacterMove", "Slide the THROTTLE up (bottom left), or hold SPACE, to start rolling down the runway."),
    ("CharacterRotate", "At speed, pull the STICK back (bottom right, or S / Down) to lift the nose and take off."),
    ("PickUpCar", "Push the stick left or right (A / D) to bank: the aeroplane turns the way it leans."),
    ("GunAimSet", "The RUDDER strip (Q / E) turns the nose without banking."),
    ("ShootFire", "Hold BRAKE (Ctrl) to slow down quickly."),
    ("PlayerHealth", "Fly through the golden rings: each one is worth 10 points."),
    ("MissionHelp", "Click ? at the top (or press F1) to read the mission again. The clock shows the time left."),
    ("MissionKey", "Follow the rings to the second runway straight ahead."),
    ("Radar", "Come down low and slow into the green landing zone to land. Good flight!"),
]


def tutorial(L):
    msgs = []
    for i, (op, msg) in enumerate(TUTORIAL, 1):
        # Enter (pad A) presses OK; the rest of the keyboard keeps flying.
        msgs.append(obj(f"Message{i}", [rect((BAND[0], BAND[1] - 8), (760, 100), (0.5, 1)),
                                        image([0.05, 0.1, 0.2, 0.82], sprite="ui_panel"), comp("Tip", {"seconds": 0}),
                                        comp("FocusGroup", {"first": [P(L, f"Controls/Tutorial/Message{i}/btnOk")],
                                                            "modal": False})], [
            obj("Text", [rect((-65, 0), (600, 92)), text(msg, 24)]),
            ui_button("btnOk", "OK", (-70, 0), (110, 72), (1, 0.5), (P(L, "Controls/Tutorial"), "Tutorial", op)),
        ], active=False))
    return obj("Tutorial", [full_rect(), comp("Tutorial", {"tutorials": [P(L, f"Controls/Tutorial/Message{i}") for i in range(1, 10)]})],
               msgs)


def level1():
    L = "Level01"
    spawn, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    ring_points = [(0, 40, 1100), (0, 48, 1500), (0, 40, 1900)]
    zone_centre = (0, 0, 2800)
    controls = aeroplane_controls(L, [
        panel("ThrottleUp", "Push the throttle lever UP (or hold SPACE) to open the engine"),
        panel("ThrottleDown", "Good! Middle holds the power, below the middle (C) takes it off", active=False),
        panel("JoystickUp", "Pull the stick back to climb, push it forward to dive", active=False),
        tutorial(L),
    ], tips=["ThrottleUp", "ThrottleDown", "JoystickUp"] + [f"Tutorial/Message{i}" for i in range(1, 10)])
    # The throttle also answers the tutorial's first step, as the message asks.
    controls["children"][0]["components"][2]["fields"]["on_value_changed"] = calls(
        (P(L, "Controls/Tutorial"), "Tutorial", "CharacterMove"))
    return obj(L, [comp("Level_1::Level1", {
        "ThrottleUpInstruction": P(L, "Controls/ThrottleUp"), "ThrottleDownInstruction": P(L, "Controls/ThrottleDown"),
        "JoystickUpInstruction": P(L, "Controls/JoystickUp"), "abc": P(L, "Controls/Throttle")})], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        ground(),
        runway("RunwayA", (0, 0, 300)),
        runway("RunwayB", (0, 0, 2900)),
        *airfield("A", (0, 0, 300)),
        *airfield("B", (0, 0, 2900)),
        *[tree(f"Tree{i}", (x, 0, z), 1.4) for i, (x, z) in enumerate(
            [(-80, 700), (90, 900), (-120, 1300), (140, 1700), (-60, 2100), (110, 2300), (-150, 2500)], 1)],
        *[building(f"Farm{i}", p, s) for i, (p, s) in enumerate(
            [((-260, 0, 1200), (40, 10, 30)), ((300, 0, 1650), (30, 14, 30)), ((-320, 0, 2200), (50, 8, 25))], 1)],
        aeroplane(L, spawn, yaw),
        chase_camera(L),
        still_camera("EndView", (60, 25, 2640), (0, 2, 2800), frame=P(L, "Plane")),
        obj("Rings", None, rings_along(ring_points, spawn)),
        landing_zone(L, "Level_1::Parking", zone_centre, 0),
        controls,
    ], active=False)


ROUTES = {}  # level -> list of (x, y, z, speed, land)
ROUTES[1] = [(0, 40, 1100, 0, 0), (0, 48, 1500, 0, 0), (0, 40, 1900, 0, 0), (0, 3, 2640, 0, 1)]


# --- level 2: rings over the valley, fuel, instruction panel --------------------------------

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


ROUTES[2] = [(0, 45, 1050, 0, 0), (120, 55, 1450, 0, 0), (330, 55, 1780, 0, 0), (600, 45, 1980, 0, 0),
             (800, 25, 2060, 0, 0), (960, 3, 2060, 0, 1)]


# --- level 3: passenger stops, the passenger cut-scene, a town to keep clear of --------------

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


ROUTES[3] = [(-120, 18, 1300, 0, 0), (150, 18, 2100, 0, 0), (0, 18, 2850, 0, 0), (0, 3, 3540, 0, 1)]


# --- level 4: open water and the yacht ------------------------------------------------------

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


ROUTES[4] = [(0, 14, 1400, 0, 0), (0, 12, 2000, 0, 0), (0, 9, 2660, 0, 1)]


# --- level 5: the helicopter ----------------------------------------------------------------

def helipad(name, pos, color=(0.3, 0.3, 0.32)):
    return obj(name, [box_collider((24, 1, 24), center=(0, 0.5, 0)), shape("cylinder", color, (24, 1, 24))], [
        obj("H", [shape("box", [1, 1, 1], (2, 0.05, 10), unlit=True)], pos=(0, 1.03, 0)),
        obj("H2", [shape("box", [1, 1, 1], (2, 0.05, 10), unlit=True)], pos=(4, 1.03, 0)),
        obj("H3", [shape("box", [1, 1, 1], (4, 0.05, 2), unlit=True)], pos=(2, 1.03, 0)),
    ], pos=pos)


def heli_controls(L):
    H = P(L, "Heli")
    def hb(name, label, pos, press, release):
        return obj(name, [rect(pos, (130, 110), (0, 0)), image([0.15, 0.45, 0.85, 0.8], sprite="ui_button"),
                          button(press=[(H, "HeliTouchController", press)], release=[(H, "HeliTouchController", release)])],
                   [obj("Label", [full_rect(), text(label, 30)])])
    return obj("Controls", [comp("Canvas", {"sorting_order": 1}), tip_band(L, ["Hint"], 9)], [
        hb("Up", "UP", (100, 330), "UpPressed", "UpPressedUp"),
        hb("Down", "DOWN", (100, 190), "DownPressed", "DownPressedUp"),
        hb("Left", "<", (250, 90), "LeftPressed", "LeftPressedUp"),
        hb("Right", ">", (400, 90), "RightPressed", "RightPressedUp"),
        obj("Stick", [rect((-220, 220), (300, 300), (1, 0)), image([1, 1, 1, 0.15], sprite="circle"),
                      comp("OnScreenStick", {"horizontal_axis": "Horizontal", "vertical_axis": "Vertical"})]),
        obj("MiniMap", [rect((-140, -260), (220, 220), (1, 1)), image([0, 0, 0, 0.35], sprite="circle"),
                        comp("MiniMap", {"target": P(L, "Heli"), "zoom": 0.15, "size": 220})]),
        panel("Hint", "Hold UP (Space) to lift off, steer with the stick (W A S D), turn with < > (Q / E). Mind the towers!"),
    ])


HELI_TUNING = {"TurnForce": 3, "ForwardForce": 5, "ForwardTiltForce": 15, "TurnTiltForce": 20,
               "EffectiveHeight": 100, "turnTiltForcePercent": 1.5, "turnForcePercent": 2.0}


def level5():
    L = "Level05"
    pad_a, pad_b = (0, 0, 0), (160, 0, 900)
    spawn, yaw = (0, 2.2, 0), 0
    towers = []
    # Two pairs of towers stand across the way; a bridge-high line of them lines the route.
    for i, (x, z, h) in enumerate([(-35, 350, 90), (45, 350, 110), (90, 620, 100), (200, 600, 80),
                                   (-80, 500, 70), (260, 780, 95)], 1):
        towers.append(obj(f"Tower{i}", [box_collider((16, h, 16), center=(0, h / 2, 0)), comp("PlayerCollider"),
                                         shape("building", [0.8, 0.35, 0.3], (16, h, 16))], pos=(x, 0, z)))
    heli = obj("Heli", [
        rigidbody(mass=1, drag=0.6, angular_drag=3),
        box_collider((3, 2.4, 9), center=(0, 1.2, 0)),
        comp("HeliTouchController", {"HelicopterModel": P(L, "Heli")}),
        dict(comp("HelicopterController", dict(HELI_TUNING, HelicopterModel=P(L, "Heli"), touch=P(L, "Heli")))),
        comp("ControlPanel", {"MusicSound": P(L, "Music")}),
        comp("AudioSource", {"clip": "engine", "loop": True, "play_on_awake": True, "volume": 0.5, "pitch": 0.7}),
    ], [
        obj("Model", [shape("helicopter", [0.2, 0.45, 0.3])]),
        obj("Rotor", [comp("WingRotator", {"rotationAngle": [0, 1, 0], "rotationSpeed": 900}),
                      shape("box", [0.15, 0.15, 0.15], (10, 0.1, 0.4))], pos=(0, 3.2, 0)),
    ], pos=spawn, rot=(0, yaw, 0), tag="Player")
    return obj(L, [comp("Level_5::Level5")], [
        obj("Spawn", pos=spawn, rot=(0, yaw, 0)),
        env([0.62, 0.75, 0.9], [0.75, 0.8, 0.86], 500, 2200),
        ground(6000),
        helipad("PadA", pad_a),
        helipad("PadB", pad_b, (0.25, 0.45, 0.3)),
        building("Hangar", (-40, 0, -10), (24, 10, 30), (0.55, 0.6, 0.68)),
        *towers,
        obj("Music", [comp("AudioSource", {"clip": "theme", "loop": True, "play_on_awake": False, "volume": 0.4})]),
        heli,
        chase_camera(L, "Heli", 20, 5, 15),
        still_camera("EndView", (190, 20, 860), pad_b, frame=P(L, "Heli")),
        landing_zone(L, "Level_5::Parking", (pad_b[0], 1, pad_b[2]), 0, 20, 20, 6, {"othertag": "Player",
                                                                                    "Aircraft": P(L, "Heli")}),
        heli_controls(L),
    ], active=False)


ROUTES[5] = [(0, 30, 120, 0, 0), (5, 30, 350, 0, 0), (145, 30, 610, 0, 0), (160, 4, 900, 0, 1)]


# --- level 6: rings, the score-gated checkpoint, the landing ----------------------------------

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


ROUTES[6] = [(0, 40, 1000, 0, 0), (0, 45, 1350, 0, 0), (60, 50, 1700, 0, 0), (200, 50, 2000, 0, 0),
             (400, 50, 2200, 0, 0), (650, 50, 2300, 0, 0), (900, 50, 2300, 0, 0), (1150, 50, 2200, 0, 0),
             (1350, 45, 2000, 0, 0), (1500, 40, 1650, 0, 0), (1500, 25, 1450, 0, 0), (1500, 3, 1240, 0, 1)]



# What the player takes through each level: one leg, the vehicle and its control panel.
LEGS = {n: ("aeroplane", "Plane") for n in (1, 2, 3, 4, 6)}
LEGS[5] = ("helicopter", "Heli")


def route(n):
    """The level's route as level data (read by the game's autopilot): the same points."""
    kind, vehicle = LEGS[n]
    L = f"Level{n:02d}"
    points = [{"at": [x, y, z], "speed": s, "land": bool(land)} for x, y, z, s, land in ROUTES[n]]
    return obj("Route", [comp("LevelRoute", {"legs": [
        {"vehicle": P(L, vehicle), "kind": kind, "controls": P(L, "Controls"), "points": points}]})])


def main():
    for n, build in enumerate([level1, level2, level3, level4, level5, level6], 1):
        root = build()
        root["children"].append(route(n))
        write_scene(f"GamePlay/level_{n:02d}.json", [root])


if __name__ == "__main__":
    main()
