# The pieces of the mission levels (7 to 12; level_07.py ... level_12.py build on them):
# scenery, the HUD's messages and one control panel per vehicle, the still cameras, the
# aeroplane with its crash, chase camera, rings, gates and landing zone, and the route data
# the autopilot reads. The driving pieces are road_kit.py's, the checkpoint flight of levels
# 7 and 8 checkpoint_kit.py's.
#
# Axes: x right, y up, z forward; every vehicle starts on its level's Spawn marker. Each
# level root holds its own ground, vehicles, cameras, goals and its own controls canvas, and
# a Route: the way through it for the autopilot, written from the same points the level puts
# its rings, gates, roads and goals on (and, for the driving levels, checked against
# everything that stands in the way when the level is built).
import math

from aeroplane_kit import PLANE_TUNING, landing_gear, plane_body
from scene_kit import PANELS_OVER_TIPS, box_collider, comp, full_rect, hold_mark, image, obj, rect, shape, text


# --- colours ------------------------------------------------------------------------------
GRASS = [0.36, 0.55, 0.27]
DRY_GRASS = [0.55, 0.58, 0.33]
ASPHALT = [0.22, 0.22, 0.24]
PAVEMENT = [0.62, 0.61, 0.58]
PAINT = [0.95, 0.95, 0.9]
RING_GOLD = [1.0, 0.8, 0.15]
GATE_ORANGE = [1.0, 0.45, 0.1]
GATE_GREEN = [0.2, 1.0, 0.45]
SAND = [0.86, 0.78, 0.56]
RED = [0.85, 0.14, 0.12]
STRIPE = [0.95, 0.35, 0.1]

DIGITS_PANEL_COLOUR = [0.05, 0.08, 0.14, 0.85]


def P(n, path=""):
    """Full scene path of an object of level n."""
    root = f"Levels/Level{n:02d}"
    return root + ("/" + path if path else "")


def spawn(pos, yaw=0):
    return obj("Spawn", pos=pos, rot=(0, yaw, 0))


def environment(sky, fog, fog_start, fog_end, light=(-0.35, -0.8, 0.45), ambient=(0.38, 0.42, 0.5)):
    return obj("Environment", [comp("Environment", {
        "sky_color": list(sky), "fog_color": list(fog), "fog_start": fog_start, "fog_end": fog_end,
        "light_direction": list(light), "light_color": [1, 0.96, 0.88], "ambient": list(ambient)})])


def ground(size, colour, y=0.0, name="Ground", slab=False):
    """A flat field. Under an aeroplane it is a thick slab (a box rests on a box on all four
    corners at once); under wheels an infinite plane, which the wheels' rays meet cleanly."""
    collider = box_collider([size, 10, size], center=[0, -5, 0]) if slab else comp("PlaneCollider")
    return obj(name, [shape("plane", colour, [size, 1, size]), collider], pos=(0, y, 0))


# Solid buildings and walls stand on their own layer: the car cameras keep in front of them.
BUILDINGS_LAYER = 8
SIGHT_MASK = [BUILDINGS_LAYER]


def building(name, pos, size, colour, solid=True, comps=None, yaw=0):
    """A block with windows standing on the ground (origin at its base)."""
    w, h, d = size
    c = [shape("building", colour, [w, h, d])]
    if solid:
        c.append(box_collider([w, h, d], center=[0, h / 2, 0]))
    if comps:
        c += comps
    return obj(name, c, pos=pos, rot=(0, yaw, 0) if yaw else None, layer=BUILDINGS_LAYER if solid else None)


def tree(name, pos, scale=1.0):
    return obj(name, [shape("tree", None, [scale, scale, scale])], pos=pos)


def trigger(size, center=None):
    return box_collider(size, trigger=True, center=center)


def marker(colour):
    return comp("MiniMapMarker", {"color": list(colour) + [1], "size": 18, "fade_seconds": 0.5})


# --- UI pieces ----------------------------------------------------------------------------

def message(name, s, colour=(1, 1, 1, 1), active=False):
    """A message in the tips band under the HUD's top row, hidden until a script shows it; the
    level's TipBand draws one at a time."""
    return obj(name, [rect((0, -137), (760, 84), (0.5, 1)), image([0.05, 0.08, 0.14, 0.8], sprite="ui_panel")],
               [obj("Text", [full_rect(), text(s, 30, list(colour))])], active=active)


def chime(o):
    """A message that chimes as it shows (a gate passed)."""
    o["components"].append(comp("ShownSound", {"clip": "checkpoint_chime"}))
    return o


def counter_panel(name="CounterPanel"):
    """The 3-2-1 panel: hidden until the destination shows it; its child Digits is the label."""
    return obj(name, [rect((0, 40), (220, 220), (0.5, 0.5)), image(DIGITS_PANEL_COLOUR, sprite="ui_panel")],
               [obj("Digits", [full_rect(), text("3", 140, [1, 0.85, 0.3, 1])])], active=False)


def stick(name, pos, anchor, horizontal, vertical, size=230):
    return obj(name, [rect(pos, (size, size), anchor), comp("OnScreenStick", {
        "horizontal_axis": horizontal, "vertical_axis": vertical})])


def hold_button(name, pos, anchor, virtual, caption, size=120):
    return obj(name, [rect(pos, (size, size), anchor), comp("OnScreenButton", {"button": virtual, "label": caption})])


def mini_map(target=None, zoom=0.5, size=200, name="MiniMap"):
    f = {"zoom": zoom, "size": size}
    if target:
        f["target"] = target
    return obj(name, [rect((-130, -250), (size, size), (1, 1)), comp("MiniMap", f)])


def plane_controls(name="PlaneControls", active=True, with_points=True):
    """The aeroplane layout the other levels use: throttle, stick, rudder, air brake, score."""
    kids = [
        obj("Throttle", [rect((90, 230), (70, 340), (0, 0)), comp("Scrollbar", {"value": 0, "size": 0.2}), comp("BarKeys"),
                          comp("TouchControl")],
            [obj("Caption", [rect((0, -190), (160, 40), (0.5, 0.5)), text("THROTTLE", 22)]), hold_mark()]),
        stick("Stick", (-170, 170), (1, 0), "Mouse X", "Mouse Y"),
        stick("Rudder", (0, 110), (0.5, 0), "Horizontal", "", size=170),
        hold_button("AirBrake", (-360, 110), (1, 0), "Fire1", "BRAKE"),
    ]
    if with_points:
        kids.append(obj("PointsBox", [rect((110, -50), (200, 70), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")],
                        [obj("Points", [full_rect(), text("0", 40, [1, 0.85, 0.3, 1])])]))
    return obj(name, [full_rect()], kids, active=active)


def controls_canvas(children, tips=()):
    """The level's controls; `tips` (names of its messages) take turns in one band."""
    band = [comp("TipBand", {"tips": [f"./{t}" for t in tips], "hidden_while": PANELS_OVER_TIPS})] if tips else []
    return obj("Controls", [comp("Canvas", {"sorting_order": 1})] + band, children)


def still_camera(name, pos, look_at, active=False, fov=55, frame=None):
    dx, dy, dz = (look_at[i] - pos[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    comps = [comp("Camera", {"far_clip": 5000, "field_of_view": fov})]
    if frame:
        comps.append(comp("FrameTarget", {"target": frame}))  # keeps the vehicle in the picture
    return obj(name, comps, active=active, pos=pos, rot=(pitch, yaw, 0))


def explosion(name="Explosion"):
    """The crash: fire and smoke, and the end trigger that fails the level a second later."""
    return obj(name, [comp("GameOver"),
                      comp("ParticleSystem", {"rate": 90, "start_lifetime": 1.4, "start_speed": 9, "start_size": 3,
                                              "start_color": [1, 0.55, 0.15, 1], "gravity": -2,
                                              "spread_angle": 180, "max_particles": 300}),
                      shape("sphere", [1, 0.45, 0.1], [6, 6, 6], unlit=True)],
               [obj("Smoke", [comp("ParticleSystem", {"rate": 40, "start_lifetime": 3, "start_speed": 4,
                                                      "start_size": 5, "start_color": [0.2, 0.2, 0.2, 0.8],
                                                      "gravity": -1.5, "spread_angle": 40, "max_particles": 200})])],
               active=False)


# --- route data (read by the autopilot) ---------------------------------------------------

def route_point(p, speed=0, land=False):
    """A point of a route; p is (x, y, z), or (x, z) on the ground."""
    at = [p[0], 0, p[1]] if len(p) == 2 else list(p)
    return {"at": [round(float(v), 2) for v in at], "speed": speed, "land": land}


def route_leg(vehicle, kind, points, controls=""):
    return {"vehicle": vehicle, "kind": kind, "controls": controls, "points": points}


def level_route(legs):
    """The level's Route: one leg per vehicle the player takes in turn."""
    return obj("Route", [comp("LevelRoute", {"legs": legs})])


# --- the aeroplane ------------------------------------------------------------------------
# The same aeroplane as levels 1-6 (aeroplane_kit.py).
GREEN_ZONE = [0.25, 1.0, 0.35, 0.3]


def yaw_between(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def aeroplane(n, pos, yaw, colour, controls="Controls/PlaneControls", active=True, extra=None):
    """The player's aeroplane; hitting an "Obstacles" volume swaps its model for the explosion."""
    L = lambda p="": P(n, p)
    fields = dict(PLANE_TUNING)
    fields.update({"Plane": L("Plane/Model"), "BigBang": L("Plane/Explosion"),
                   "Points": L(controls + "/PointsBox/Points"), "throtle": L(controls + "/Throttle"),
                   "timer": "Canvas/pnGamePlay/TimerBox/timer"})
    comps = [*plane_body(),
             comp("AudioSource", {"clip": "engine", "loop": True, "play_on_awake": True, "volume": 0.6}),
             comp("TriggerSound", {"clip": "ring_chime", "tag": "Ring", "volume": 0.8}),
             comp("AeroplaneController", fields),
             comp("AeroplaneUserControl4Axis", {"maxRollAngle": 80, "maxPitchAngle": 80, "turnspeed": 2,
                                                "throttleString": "Throttle", "scroll": L(controls + "/Throttle")}),
             comp("AeroplaneAudio", {"engine_sound": L("Plane")}),
             comp("AeroplanePropeller", {"propeller": L("Plane/Model/Propeller")}),
             comp("AeroplaneLandingGear", {"gear": L("Plane/Model/Gear"), "raise_altitude": 30})]
    if extra:
        comps += extra
    model = obj("Model", [shape("aeroplane", colour)], [
        obj("Propeller", pos=(0, 0, 4.2)),
        obj("Gear", [shape("box", [0.18, 0.19, 0.21], [2.2, 0.1, 0.1])], pos=(0, -0.9, 1)),
    ])
    return obj("Plane", comps, [model, explosion(), *landing_gear()], active=active, pos=pos, rot=(0, yaw, 0), tag="Plane")


def chase_camera(n, name="Camera", active=True, target="Plane"):
    return obj(name, [comp("Camera", {"far_clip": 5000, "field_of_view": 60}), comp("AudioListener"),
                      comp("FollowCamera", {"Target": P(n, target), "smooth": 0.35, "distance": 18, "height": 4,
                                            "Angle": 12})], active=active)


def runway(name, centre, yaw=0, length=600, width=30):
    return obj(name, [shape("runway", None, [width, 1, length])], pos=(centre[0], 0.02, centre[1]), rot=(0, yaw, 0))


def airfield(prefix, centre, yaw=0):
    """A tower, two hangars and a windsock beside a runway (centre is x, z)."""
    s, c = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    at = lambda dx, dz: (centre[0] + dx * c + dz * s, 0, centre[1] - dx * s + dz * c)
    return [
        building(f"{prefix}Tower", at(45, -120), (8, 28, 8), [0.85, 0.85, 0.8], solid=False),
        building(f"{prefix}Hangar1", at(60, 40), (30, 12, 40), [0.55, 0.6, 0.68], solid=False),
        building(f"{prefix}Hangar2", at(60, 100), (30, 12, 40), [0.55, 0.6, 0.68], solid=False),
        obj(f"{prefix}Windsock", [shape("cone", [1, 0.5, 0.1], [1.5, 3, 1.5])], pos=at(-30, -200)),
    ]


def ring(name, pos, yaw):
    # The gate is 26 across; the trigger is its 20 x 20 opening, 4 deep (a touch more than the
    # 22-metre rings of the first levels: these come in rows, one after another).
    return obj(name, [trigger([20, 20, 4]), shape("torus", RING_GOLD, [26, 26, 26], unlit=True)],
               pos=pos, rot=(0, yaw, 0), tag="Ring")


def checkpoint(name, pos, yaw, script, fields, colour):
    """A big glowing gate. The script sits on the gate's own object; the part it hides on a
    pass is the child Gate, so the object (and its message routine) stays."""
    return obj(name, [trigger([26, 26, 6]), marker(colour), comp(script, fields)],
               [obj("Gate", [shape("torus", colour, [34, 34, 34], unlit=True)],
                    [obj("Pole", [shape("cylinder", [0.85, 0.85, 0.85], [1.5, pos[1] - 17, 1.5])],
                         pos=(0, -(pos[1] + 17) / 2, 0))])],
               pos=pos, rot=(0, yaw, 0))


def landing_zone(n, parking, centre, yaw, length=400, width=50, height=12, active=True, camera="Camera"):
    f = {"StilCameraDisplay": P(n, "EndView"), "Aircraft": P(n, "Plane"), "mainCamera": P(n, camera)}
    return obj("LandingZone", [trigger([width, height, length], center=[0, height / 2, 0]),
                               marker(GATE_GREEN), comp(parking, f)],
               [obj("Marker", [shape("box", GREEN_ZONE, [width, 0.3, length], unlit=True)], [
                   # The height the zone reaches, so a landing can be judged.
                   obj("Column", [shape("box", [0.25, 1.0, 0.35, 0.05], [width, height, length], unlit=True)],
                       pos=(0, height / 2, 0)),
                   obj("Ceiling", [shape("box", [0.25, 1.0, 0.35, 0.16], [width, 0.15, length], unlit=True)],
                       pos=(0, height, 0))], pos=(0, 0.1, 0))],
               active=active, pos=(centre[0], 0, centre[1]), rot=(0, yaw, 0))


def touchdown(zone, yaw, into=40):
    """Where a landing aeroplane meets its zone: `into` metres past the zone's near end, 3 m up."""
    d = -200 + into
    return (round(zone[0] + d * math.sin(math.radians(yaw)), 2), 3, round(zone[1] + d * math.cos(math.radians(yaw)), 2))


def flight_leg(n, turning_points, zone, zone_yaw, vehicle="Plane"):
    """An aeroplane leg of a level's route: its turning points, then the touchdown."""
    return route_leg(P(n, vehicle), "aeroplane",
                     [route_point(p) for p in turning_points] + [route_point(touchdown(zone, zone_yaw), land=True)],
                     controls=P(n, "Controls/PlaneControls"))
