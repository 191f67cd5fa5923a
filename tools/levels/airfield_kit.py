# The pieces of the airfield flights (levels 1 to 6; level_01.py ... level_06.py build on
# them): scenery, the aeroplane with its crash, hull and sprays, the cameras, the tip panels
# and the aeroplane's controls, landing zones, rows of rings, and the one-leg route each of
# these levels carries as level data (a child "Route" with a LevelRoute), which the game's
# autopilot follows.
import math

from aeroplane_kit import PLANE_TUNING, landing_gear, plane_body
from scene_kit import PANELS_OVER_TIPS, box_collider, comp, full_rect, hold_mark, image, obj, prompt, rect, rigidbody, shape, text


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
    return comp("TipBand", {"tips": [P(L, "Controls/" + n) for n in names], "default_seconds": default_seconds,
                            "hidden_while": PANELS_OVER_TIPS})


def panel(name, msg, pos=BAND, size=(760, 84), anchor=(0.5, 1), active=True, color=(1, 1, 1, 1), font=30,
          pointer=None, kind="aeroplane"):
    """A tip; a message naming controls as {target} is made from the live bindings."""
    label = [full_rect(), text(msg, font, color)]
    if "{" in msg:
        label.append(prompt(msg, pointer, kind))
    return obj(name, [rect(pos, size, anchor), image([0, 0, 0, 0.5], sprite="ui_panel")],
               [obj("Text", label)], active=active)


def aeroplane_controls(L, extra=(), tips=(), tip_seconds=6):
    # Bottom-left the throttle lever, bottom-right the stick, between them rudder and brake.
    band = [tip_band(L, tips, tip_seconds)] if tips else []
    return obj("Controls", [comp("Canvas", {"sorting_order": 1})] + band, [
        obj("Throttle", [rect((90, 230), (80, 360), (0, 0)), image([0.1, 0.1, 0.1, 0.6], sprite="bar"),
                         # The lever rests in the middle, where the engine holds its power.
                         comp("Scrollbar", {"value": 0.5, "size": 0.18}),
                         # Space / C (or a pad's triggers) move the same lever.
                         comp("BarKeys"),
                         # Drawn for the mouse and fingers only; hidden it still holds the power.
                         comp("TouchControl")],
            [obj("Label", [rect((0, -30), (160, 40), (0.5, 0)), text("THROTTLE", 22)]), hold_mark()]),
        obj("Stick", [rect((-210, 190), (280, 280), (1, 0)), image([1, 1, 1, 0.15], sprite="circle"),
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


def route(n, kind, vehicle, points):
    """The level's route as level data (read by the game's autopilot): one leg, the vehicle and
    its control panel, through `points` ((x, y, z, speed, land), the same points the level's
    rings, stops, gates and landing zones stand on)."""
    L = f"Level{n:02d}"
    points = [{"at": [x, y, z], "speed": s, "land": bool(land)} for x, y, z, s, land in points]
    return obj("Route", [comp("LevelRoute", {"legs": [
        {"vehicle": P(L, vehicle), "kind": kind, "controls": P(L, "Controls"), "points": points}]})])
