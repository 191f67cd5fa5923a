# Levels 7 to 12 of the "GamePlay" scene: writes scenes/GamePlay/level_07.json ... level_12.json.
#   python3 tools/levels/mission_kit.py
#
#   7   aeroplane: rings, a hand-over checkpoint, a gate that needs 100 points, the landing
#   8   aeroplane: the same over the mountains with a 200-point gate
#   9   delivery: car to car through a village of bends and parked cars, then the truck
#       takes over and drives over the weighbridge to the warehouse (3-2-1)
#   10  delivery: car to car, then the aeroplane takes over and lands on the far runway
#   11  diver: rings, balloons that fail the level, a goal zone that needs enough rings
#   12  city drive: three corners and more, barriers that fail on contact, a rock slide
#       that comes down as the car passes, traffic round the blocks that fails it too,
#       citizens, a walking follower, a pointer towards the destination, 3-2-1 there
#
# Axes: x right, y up, z forward; every vehicle starts on its level's Spawn marker. Each
# level root holds its own ground, vehicles, cameras, goals and its own controls canvas, and
# a Route: the way through it for the autopilot, written from the same points the level puts
# its rings, gates, roads and goals on (and, for the driving levels, checked here against
# everything that stands in the way).
import math
import os

from aeroplane_kit import PLANE_STANDING_HEIGHT, PLANE_TUNING, landing_gear, plane_body
from scene_kit import (box_collider, comp, full_rect, image, obj, rect, rigidbody, shape, text,
                       write_scene)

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


def road(name, a, b, width=12, colour=ASPHALT, lines=True):
    """A straight road on the ground from a to b (x, z), with a dashed centre line."""
    ax, az = a
    bx, bz = b
    length = math.hypot(bx - ax, bz - az)
    yaw = math.degrees(math.atan2(bx - ax, bz - az))
    children = []
    if lines:
        dashes = int(length // 12)
        for i in range(dashes):
            z = -length / 2 + 6 + i * 12
            children.append(obj(f"Dash{i + 1}", [shape("plane", PAINT, [0.3, 1, 4], unlit=False)], pos=(0, 0.01, z)))
    return obj(name, [shape("plane", colour, [width, 1, length])], children,
               pos=((ax + bx) / 2, 0.03, (az + bz) / 2), rot=(0, yaw, 0))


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


def car_controls(name="CarControls", active=True):
    """Steering stick on the left, pedal stick on the right, handbrake button."""
    return obj(name, [full_rect()], [
        stick("Steer", (170, 170), (0, 0), "Horizontal", ""),
        stick("Pedal", (-170, 170), (1, 0), "", "Vertical"),
        hold_button("Handbrake", (-360, 110), (1, 0), "Space", "BRAKE"),
    ], active=active)


def plane_controls(name="PlaneControls", active=True, with_points=True):
    """The aeroplane layout the other levels use: throttle, stick, rudder, air brake, score."""
    kids = [
        obj("Throttle", [rect((90, 230), (70, 340), (0, 0)), comp("Scrollbar", {"value": 0, "size": 0.2}), comp("BarKeys")],
            [obj("Caption", [rect((0, -190), (160, 40), (0.5, 0.5)), text("THROTTLE", 22)])]),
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
    band = [comp("TipBand", {"tips": [f"./{t}" for t in tips]})] if tips else []
    return obj("Controls", [comp("Canvas", {"sorting_order": 1})] + band, children)


# --- vehicles -----------------------------------------------------------------------------

def wheel(name, pos, radius, spring, damper, friction=1.6):
    return obj(name, [comp("WheelCollider", {"radius": radius, "suspension_distance": 0.3,
                                             "suspension_spring": spring, "suspension_damper": damper,
                                             "friction": friction}),
                      shape("wheel")], pos=pos)


def engine_sounds(clip, **engine):
    """The engine loop that follows the speed, then the tyres' skid loop (in that order: the
    skid sound takes the second source)."""
    return [comp("AudioSource", {"clip": clip, "loop": True, "volume": 0.3}),
            comp("AudioSource", {"clip": "tyre_skid", "loop": True, "volume": 0}),
            comp("VehicleEngineSound", engine), comp("TyreSkidSound")]


def car(name, pos, yaw, colour, frozen=False, active=True, top_speed=28, extra=None, children=None):
    """A car of the driving package: origin at road level, collider on the body object itself
    (goals lock the body that carries the entering collider), four wheels on springs."""
    rb = {"mass": 1200, "drag": 0.05, "angular_drag": 0.5}
    if frozen:
        rb["constraints"] = "FreezeAll"
    comps = [rigidbody(**rb), box_collider([1.8, 0.8, 4.2], center=[0, 0.9, 0]),
             comp("CarController", {"max_motor_torque": 1400, "max_brake_torque": 1800, "max_steer_angle": 28,
                                    "top_speed": top_speed, "drive": "RearWheelDrive"}),
             shape("car_body", colour), *engine_sounds("car_engine")]
    if extra:
        comps += extra
    kids = [wheel(n, (x, 0.57, z), 0.35, 35000, 4500)
            for n, x, z in (("WheelFL", -0.8, 1.35), ("WheelFR", 0.8, 1.35), ("WheelRL", -0.8, -1.35),
                            ("WheelRR", 0.8, -1.35))]
    if children:
        kids += children
    return obj(name, comps, kids, active=active, pos=pos, rot=(0, yaw, 0), tag="Player")


def truck(name, pos, yaw, colour, frozen=True, active=True):
    rb = {"mass": 4000, "drag": 0.05, "angular_drag": 0.8}
    if frozen:
        rb["constraints"] = "FreezeAll"
    comps = [rigidbody(**rb), box_collider([2.5, 3.0, 7.8], center=[0, 2.0, 0]),
             comp("CarController", {"max_motor_torque": 2600, "max_brake_torque": 9000, "handbrake_torque": 14000,
                                    "max_steer_angle": 26, "top_speed": 20, "drive": "RearWheelDrive"}),
             shape("truck_body", colour), *engine_sounds("truck_engine", idle_pitch=0.7, top_pitch=1.5)]
    kids = [wheel(f"Wheel{i + 1}", (x, 0.72, z), 0.5, 80000, 9000)
            for i, (x, z) in enumerate([(-1.1, 2.6), (1.1, 2.6), (-1.1, -1.6), (1.1, -1.6), (-1.1, -2.8), (1.1, -2.8)])]
    return obj(name, comps, kids, active=active, pos=pos, rot=(0, yaw, 0), tag="Player")


def car_camera(target, pos, active=True, name="Camera", distance=8, height=3.2, look_height=1.2):
    """The driving camera; it keeps in front of the level's buildings and walls."""
    return obj(name, [comp("Camera", {"far_clip": 5000, "field_of_view": 60}), comp("AudioListener"),
                      comp("CarCamera", {"target": target, "distance": distance, "height": height,
                                         "look_height": look_height, "smoothing": 4,
                                         "line_of_sight_mask": SIGHT_MASK})],
               active=active, pos=pos)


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


# --- driving levels: what stands in the way, and the way through ------------------------------
# A driving level registers the footprint of everything solid it puts near its roads, and the
# paths of its traffic, on a Course; the route it writes for the driver is checked against
# them when the level is built, so a driver following the route's straight lines at its
# speeds meets nothing.

class Course:
    def __init__(self, n):
        self.n = n
        self.solids = []   # (name, x, z, width, depth, yaw): footprints on the ground
        self.loops = []    # (name, [(x, z), ...]): closed traffic loops

    def solid(self, o, width, depth):
        """Registers object `o` (at its position and yaw) as a width x depth footprint."""
        x, _, z = o["position"]
        yaw = o.get("rotation", [0, 0, 0])[1]
        self.solids.append((o["name"], x, z, width, depth, yaw))
        return o

    def building(self, name, pos, size, colour, yaw=0):
        return self.solid(building(name, pos, size, colour, yaw=yaw), size[0], size[2])


def footprint_distance(px, pz, solid):
    """Distance on the ground from (px, pz) to a footprint (0 inside it)."""
    _, x, z, w, d, yaw = solid
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    dx, dz = px - x, pz - z
    lx, lz = dx * c - dz * s, dx * s + dz * c  # into the footprint's own axes
    return math.hypot(max(abs(lx) - w / 2, 0), max(abs(lz) - d / 2, 0))


def segment_points(a, b, step=0.25):
    n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) / step))
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


def check_route(course, vehicle, start, points, half_width, margin, traffic_gap=0.0):
    """Fails the build when the straight lines from `start` through `points` pass closer than
    half_width + margin to a registered footprint, or closer than traffic_gap to a traffic
    loop (centre line to centre line)."""
    line = [start] + [(p["at"][0], p["at"][2]) for p in points]
    for a, b in zip(line[:-1], line[1:]):
        samples = segment_points(a, b)
        for solid in course.solids:
            d = min(footprint_distance(x, z, solid) for x, z in samples)
            if d < half_width + margin:
                raise SystemExit(f"level {course.n}: the route of {vehicle} from {a} to {b} passes "
                                 f"{solid[0]} {d:.2f} m off (needs {half_width + margin:.2f})")
        for name, loop in course.loops:
            ring = loop + loop[:1]
            for c, e in zip(ring[:-1], ring[1:]):
                other = segment_points(c, e, 0.5)
                d = min(math.hypot(x - u, z - v) for x, z in samples[::2] for u, v in other)
                if d < traffic_gap:
                    raise SystemExit(f"level {course.n}: the route of {vehicle} from {a} to {b} comes "
                                     f"{d:.2f} m from the traffic of {name} (needs {traffic_gap})")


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


def drive_line(start, turns, cut=9.0, corner_speed=7.0, last_speed=6.0):
    """Route points along a road from `start` (x, z): `turns` are (x, z) or (x, z, speed)
    points, the last one the stop. Where the line turns by more than 40 degrees the corner is
    cut `cut` metres before and after it, both points at corner_speed; a smaller bend (moving
    over round an obstacle) keeps its point and its own speed (0: the driver's pace)."""
    line = [tuple(start)] + [tuple(t) for t in turns]
    out = []
    for i in range(1, len(line)):
        x, z = line[i][0], line[i][1]
        speed = line[i][2] if len(line[i]) > 2 else 0
        if i == len(line) - 1:
            out.append(route_point((x, z), last_speed, land=True))
            break
        px, pz = line[i - 1][0], line[i - 1][1]
        nx, nz = line[i + 1][0], line[i + 1][1]
        a_in = math.atan2(x - px, z - pz)
        a_out = math.atan2(nx - x, nz - z)
        turn = abs((math.degrees(a_out - a_in) + 180) % 360 - 180)
        if turn > 40:
            c_in = min(cut, math.hypot(x - px, z - pz) / 2)
            c_out = min(cut, math.hypot(nx - x, nz - z) / 2)
            out.append(route_point((x - math.sin(a_in) * c_in, z - math.cos(a_in) * c_in), speed or corner_speed))
            out.append(route_point((x + math.sin(a_out) * c_out, z + math.cos(a_out) * c_out), speed or corner_speed))
        else:
            out.append(route_point((x, z), speed))
    return out


def route_turns(points, start):
    """How many times a route turns by more than 45 degrees in all (its corners)."""
    line = [start] + [(p["at"][0], p["at"][2]) for p in points]
    heading, turns, bent = None, 0, 0.0
    for a, b in zip(line[:-1], line[1:]):
        h = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        if heading is not None:
            bent += (h - heading + 180) % 360 - 180
            if abs(bent) > 45:
                turns += 1
                bent = 0.0
        heading = h
    return turns


# --- roads and what stands on them --------------------------------------------------------

def street(name, a, b, width=12, y=0.03, lines=True):
    """A road from a to b (x, z) that runs on `width` / 2 past both ends, so two streets meeting
    at a corner or a crossing cover it; `y` lifts one above the other where they overlap."""
    ax, az = a
    bx, bz = b
    length = math.hypot(bx - ax, bz - az)
    ux, uz = (bx - ax) / length, (bz - az) / length
    h = width / 2
    o = road(name, (ax - ux * h, az - uz * h), (bx + ux * h, bz + uz * h), width, lines=lines)
    o["position"][1] = y
    return o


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


def mast(name, pos, height):
    """A radio mast: an "Obstacles" volume, so flying into it is a crash."""
    return obj(name, [shape("cylinder", [0.8, 0.8, 0.82], [3, height, 3], offset=[0, height / 2, 0]),
                      trigger([8, height, 8], center=[0, height / 2, 0])],
               [obj("Lamp", [shape("sphere", [1, 0.1, 0.1], [3, 3, 3], unlit=True)], pos=(0, height, 0))],
               pos=(pos[0], 0, pos[1]), tag="Obstacles")


def mountain(name, pos, size, colour=(0.45, 0.47, 0.4)):
    """A peak whose core is an "Obstacles" volume."""
    w, h, d = size
    return obj(name, [shape("rock", list(colour), [w, h, d]), trigger([w * 0.75, h * 0.62, d * 0.75])],
               [obj("Snow", [shape("rock", [0.95, 0.96, 0.98], [w * 0.3, h * 0.22, d * 0.3])], pos=(0, h * 0.3, 0))],
               pos=(pos[0], 0, pos[1]), tag="Obstacles")


def route_texts(gate_points, goal):
    """The messages of a checkpoint route, in the level's controls."""
    return [chime(message("Checkpoint1Text", "Checkpoint passed! Fly on to the next gate.", (0.4, 1, 0.5, 1))),
            chime(message("Checkpoint2Text", "Gate open! Land on the runway ahead.", (0.4, 1, 0.5, 1))),
            message("GetMorePoints", f"Collect {gate_points} points to open this gate: fly through more rings!",
                    (1, 0.7, 0.3, 1)),
            # The level's goal in the band at the start, for its few seconds.
            message("Goal", goal, active=True)]


def checkpoint_level(n, route, zone, zone_yaw, first, second, gate_points, scenery, colour, env, goal):
    """Take off, rings, the hand-over checkpoint, more rings, the score gate, the landing.
    `route` is the flight in order: ("via", p) turning points, ("ring", p), ("cp1", p), ("cp2", p);
    each gate faces along the leg it sits on."""
    L = lambda p="": P(n, p)
    spawn_pos, yaw = (0, PLANE_STANDING_HEIGHT, 40), 0
    ring_objs, gates, prev = [], {}, spawn_pos
    for kind, p in route:
        if kind == "ring":
            ring_objs.append(ring(f"Ring{len(ring_objs) + 1}", p, yaw_between(prev, p)))
        elif kind in ("cp1", "cp2"):
            gates[kind] = (p, yaw_between(prev, p))
        prev = p
    (cp1, cp1_yaw), (cp2, cp2_yaw) = gates["cp1"], gates["cp2"]
    kids = [
        spawn(spawn_pos, yaw),
        env,
        ground(14000, GRASS, slab=True),
        runway("RunwayA", (0, 300)),
        *airfield("A", (0, 300)),
        runway("RunwayB", zone, zone_yaw),
        *airfield("B", zone, zone_yaw),
        *scenery,
        aeroplane(n, spawn_pos, yaw, colour),
        chase_camera(n),
        still_camera("EndView", (zone[0] + 70, 25, zone[1] - 60), (zone[0], 2, zone[1]), active=False, frame=L("Plane")),
        obj("Rings", None, ring_objs),
        checkpoint("Checkpoint1", cp1, cp1_yaw, first, {
            "Checkpoint1": L("Checkpoint1/Gate"), "Checkpoint2": L("Checkpoint2"),
            "checkpoint1Text": L("Controls/Checkpoint1Text")}, GATE_ORANGE),
        checkpoint("Checkpoint2", cp2, cp2_yaw, second, {
            "finishingpoint": L("LandingZone"), "Checkpoint2": L("Checkpoint2/Gate"),
            "Getmorepointtext": L("Controls/GetMorePoints"), "checkpoint2Text": L("Controls/Checkpoint2Text")},
            GATE_ORANGE),
        landing_zone(n, f"Level_{n}::Parking", zone, zone_yaw),
        controls_canvas([plane_controls(), mini_map(L("Plane"), zoom=0.06, size=220)]
                        + route_texts(gate_points, goal),
                        tips=["Goal", "Checkpoint1Text", "Checkpoint2Text", "GetMorePoints"]),
        level_route([flight_leg(n, [p for k, p in route if k != "ring"], zone, zone_yaw)]),
    ]
    return obj(f"Level{n:02d}", [comp(f"Level_{n}::Level{n}", {
        "Checkpoint1": L("Checkpoint1"), "Checkpoint2": L("Checkpoint2"), "finishingPoint": L("LandingZone")})],
        kids, active=False)


def leg(a, b, kinds_at):
    """Points on the straight leg a -> b at the given fractions: [(fraction, kind), ...]."""
    out = []
    for f, kind in kinds_at:
        out.append((kind, tuple(round(a[i] + (b[i] - a[i]) * f, 1) for i in range(3))))
    return out


def rings_at(*fractions):
    return [(f, "ring") for f in fractions]


def split_route(route):
    """The rings before the first checkpoint, the checkpoint, the rings after it, the gate."""
    kinds = [k for k, _ in route]
    i1, i2 = kinds.index("cp1"), kinds.index("cp2")
    return ([p for k, p in route[:i1] if k == "ring"], route[i1][1],
            [p for k, p in route[i1 + 1:i2] if k == "ring"], route[i2][1])


def touchdown(zone, yaw, into=40):
    """Where a landing aeroplane meets its zone: `into` metres past the zone's near end, 3 m up."""
    d = -200 + into
    return (round(zone[0] + d * math.sin(math.radians(yaw)), 2), 3, round(zone[1] + d * math.cos(math.radians(yaw)), 2))


def flight_leg(n, turning_points, zone, zone_yaw, vehicle="Plane"):
    """An aeroplane leg of a level's route: its turning points, then the touchdown."""
    return route_leg(P(n, vehicle), "aeroplane",
                     [route_point(p) for p in turning_points] + [route_point(touchdown(zone, zone_yaw), land=True)],
                     controls=P(n, "Controls/PlaneControls"))


def zone_after(p, yaw, distance=760):
    return (round(p[0] + distance * math.sin(math.radians(yaw)), 2), round(p[2] + distance * math.cos(math.radians(yaw)), 2))


# --- level 7 ------------------------------------------------------------------------------
# Out over the farmland: a row of rings after take-off, a second row on the leg to the right
# ending at the first checkpoint, a third row, then the 100-point gate in line with runway B.
# The rings stand in straight rows on long legs, so a pilot settles on each leg before its
# rings; the turns come between the rows. Radio masts stand beside the route.

L7_VIA = [(0, 40, 850), (0, 45, 1550), (250, 50, 2250), (250, 50, 3150), (250, 42, 3450)]
L7_ROUTE = ([("via", L7_VIA[0])]
            + leg(L7_VIA[0], L7_VIA[1], rings_at(1 / 7, 2 / 7, 3 / 7, 4 / 7, 5 / 7, 6 / 7)) + [("via", L7_VIA[1])]
            + leg(L7_VIA[1], L7_VIA[2], rings_at(0.4, 0.55, 0.7, 0.85)) + [("cp1", L7_VIA[2])]
            + leg(L7_VIA[2], L7_VIA[3], rings_at(0.4, 0.52, 0.64, 0.76, 0.88))
            + [("via", L7_VIA[3]), ("cp2", L7_VIA[4])])
L7_RINGS_A, L7_CP1, L7_RINGS_B, L7_CP2 = split_route(L7_ROUTE)
L7_ZONE_YAW = 0
L7_ZONE = zone_after(L7_CP2, L7_ZONE_YAW)
L7_MASTS = [(-150, 1100), (150, 1350), (-60, 1900), (280, 1750), (110, 2600), (400, 2700), (120, 3200)]


def level7():
    scenery = [mast(f"Mast{i + 1}", p, 110 + 15 * (i % 3)) for i, p in enumerate(L7_MASTS)]
    scenery += [building(f"Farm{i + 1}", (x, 0, z), s, c, solid=False) for i, ((x, z), s, c) in enumerate([
        ((-260, 1200), (40, 10, 30), [0.7, 0.3, 0.2]), ((380, 1650), (30, 14, 30), [0.8, 0.75, 0.6]),
        ((-200, 2600), (50, 8, 25), [0.65, 0.25, 0.2]), ((600, 3300), (40, 12, 40), [0.8, 0.75, 0.6])])]
    scenery += [tree(f"Tree{i + 1}", (x, 0, z), 1.5) for i, (x, z) in enumerate(
        [(-80, 700), (90, 900), (-120, 1300), (240, 1900), (520, 2400), (450, 3100), (420, 3700), (160, 3900)])]
    return checkpoint_level(
        7, L7_ROUTE, L7_ZONE, L7_ZONE_YAW, "Checkpoint71", "Checkpoint72", 100, scenery, [0.95, 0.55, 0.1],
        environment([0.52, 0.74, 0.95], [0.72, 0.82, 0.93], 700, 3200),
        "Rings 10 points each. Gate 2 opens at 100 points. Mind the radio masts!")


# --- level 8 ------------------------------------------------------------------------------
# Through the mountains: a valley that turns right and back left, with twenty-four rings in
# rows along its straight reaches, the first checkpoint halfway, and the 200-point gate where
# the valley opens onto the runway.

L8_VIA = [(0, 55, 850), (0, 55, 1650), (260, 60, 2450), (260, 60, 3350), (0, 55, 4150), (0, 50, 4550)]
L8_ROUTE = ([("via", L8_VIA[0])]
            + leg(L8_VIA[0], L8_VIA[1], rings_at(*[i / 9 for i in range(1, 9)])) + [("via", L8_VIA[1])]
            + leg(L8_VIA[1], L8_VIA[2], rings_at(0.4, 0.52, 0.64, 0.76, 0.88)) + [("cp1", L8_VIA[2])]
            + leg(L8_VIA[2], L8_VIA[3], rings_at(*[0.35 + 0.1 * i for i in range(6)]))
            + [("via", L8_VIA[3])]
            + leg(L8_VIA[3], L8_VIA[4], rings_at(0.4, 0.52, 0.64, 0.76, 0.88)) + [("via", L8_VIA[4])]
            + [("cp2", L8_VIA[5])])
L8_RINGS_A, L8_CP1, L8_RINGS_B, L8_CP2 = split_route(L8_ROUTE)
L8_ZONE_YAW = 0
L8_ZONE = zone_after(L8_CP2, L8_ZONE_YAW)


def level8():
    scenery = []
    # Peaks on both sides of each reach of the valley, 250-330 m off its centre line.
    legs = list(zip(L8_VIA[:-1], L8_VIA[1:]))
    i = 0
    for a, b in legs:
        length = math.hypot(b[0] - a[0], b[2] - a[2])
        ux, uz = (b[0] - a[0]) / length, (b[2] - a[2]) / length
        for f in (0.25, 0.75) if length > 500 else (0.5,):
            cx, cz = a[0] + (b[0] - a[0]) * f, a[2] + (b[2] - a[2]) * f
            for side in (1, -1):
                off = 260 + 35 * (i % 3)
                size = (300, 240 + 30 * (i % 4), 300)
                scenery.append(mountain(f"Peak{i + 1}", (cx + side * off * uz, cz - side * off * ux), size,
                                        (0.45, 0.47, 0.4) if side > 0 else (0.4, 0.43, 0.36)))
                i += 1
    scenery += [tree(f"Pine{j + 1}", (x, 0, z), 1.6) for j, (x, z) in enumerate(
        [(-60, 700), (70, 850), (-90, 1100), (80, 1400), (230, 2000), (240, 2900), (120, 3500), (60, 4300)])]
    return checkpoint_level(
        8, L8_ROUTE, L8_ZONE, L8_ZONE_YAW, "Checkpoint81", "Checkpoint82", 200, scenery, [0.2, 0.6, 0.95],
        environment([0.45, 0.65, 0.9], [0.75, 0.8, 0.88], 600, 3000),
        "Rings 10 points each. Gate 2 opens at 200 points. Stay in the valley!")


# --- level 9 ------------------------------------------------------------------------------
# Car 1 winds through the village (a bend right, a bend left, parked cars on both sides) to
# the depot, where car 2 waits behind a barrier; car 2 takes the lane east past more parked
# cars, south and east again to the truck yard; the truck drives north over the weighbridge,
# west past the stacked crates and north to the warehouse. Every straight ends at a house, so
# a car that only drives on runs into it.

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


# --- level 10 -----------------------------------------------------------------------------
# Car 1 drives to the depot, car 2 takes the cargo to the airfield, and the aeroplane waiting
# there flies it to the runway across the hills (on the fuel it has: 100 s).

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


# --- level 11 -----------------------------------------------------------------------------
# Under the sea: the diver swims north along a slalom of rings between balloons; the goal is
# the wreck at the far end.

DIVER_DEPTH = -8
DIVER_RINGS = [(0, 30), (6, 55), (-5, 80), (4, 105), (-6, 130), (5, 155), (0, 180), (-6, 205), (4, 230), (0, 255)]
DIVER_BALLOONS = [(-7, 42), (8, 68), (-1, 92), (-9, 118), (9, 142), (-4, 168), (6, 192), (-1, 218), (9, 244),
                  (-8, 250)]
DIVER_GOAL_Z = 290
DIVER_RINGS_TO_WIN = 7
DIVER_CLEARANCE = 3.5  # from a balloon's centre to the diver's line


def around(points, hazards, clearance):
    """The line through `points` (x, z), with a point added beside each hazard (x, z) that a
    straight stretch would pass closer than `clearance`, on the side the stretch passes it."""
    out = [points[0]]
    for b in points[1:]:
        a = out[-1]
        for _ in range(8):
            worst = None
            for h in hazards:
                d = min(math.hypot(x - h[0], z - h[1]) for x, z in segment_points(a, b))
                if d < clearance and (worst is None or d < worst[0]):
                    worst = (d, h)
            if worst is None:
                break
            h = worst[1]
            # Beside the hazard, across the stretch from it.
            ux, uz = b[0] - a[0], b[1] - a[1]
            length = math.hypot(ux, uz)
            nx, nz = -uz / length, ux / length
            t = ((h[0] - a[0]) * ux + (h[1] - a[1]) * uz) / (length * length)
            cx, cz = a[0] + ux * t, a[1] + uz * t
            side = 1 if (cx - h[0]) * nx + (cz - h[1]) * nz >= 0 else -1
            a = (round(h[0] + nx * side * clearance * 1.3, 2), round(h[1] + nz * side * clearance * 1.3, 2))
            out.append(a)
        out.append(b)
    for a, b in zip(out[:-1], out[1:]):
        for h in hazards:
            d = min(math.hypot(x - h[0], z - h[1]) for x, z in segment_points(a, b))
            if d < clearance * 0.99:
                raise SystemExit(f"level 11: the diver's route from {a} to {b} passes a balloon at {h} {d:.2f} m off")
    return out


# Through every ring in order, round the balloons, into the goal.
L11_START = (0, 0)
L11_LINE = around([L11_START] + DIVER_RINGS + [(0, DIVER_GOAL_Z)], DIVER_BALLOONS, DIVER_CLEARANCE)[1:]
L11_LEG = ([route_point((x, DIVER_DEPTH, z)) for x, z in L11_LINE[:-1]]
           + [route_point((L11_LINE[-1][0], DIVER_DEPTH, L11_LINE[-1][1]), land=True)])


def level11():
    n = 11
    L = lambda p="": P(n, p)
    y = DIVER_DEPTH
    rings = [obj(f"Ring{i + 1}", [shape("torus", RING_GOLD, [5, 5, 5], unlit=True), trigger([3.6, 3.6, 1.6])],
                 pos=(x, y, z), tag="Ring") for i, (x, z) in enumerate(DIVER_RINGS)]
    colours = [[0.9, 0.15, 0.15], [0.95, 0.8, 0.1], [0.95, 0.4, 0.7]]
    balloons = [obj(f"Balloon{i + 1}", [shape("balloon", colours[i % 3], [2, 2, 2]),
                                        comp("SphereCollider", {"radius": 1.0, "is_trigger": True})],
                    pos=(x, y + 0.5, z), tag="Balloon") for i, (x, z) in enumerate(DIVER_BALLOONS)]
    kids = [
        spawn((0, y, 0)),
        environment([0.1, 0.35, 0.55], [0.05, 0.3, 0.42], 15, 140, light=(0.1, -1, 0.2), ambient=(0.25, 0.4, 0.5)),
        # The water holds the diver up at the depth it swims at (the stick never pushes up
        # or down); below it the seabed, above it the air, where the diver would fall.
        obj("Water", [shape("plane", [0.15, 0.45, 0.7, 0.55], [2000, 1, 2000]),
                      box_collider([2000, 24, 2000], trigger=True, center=(0, -12, 0)),
                      comp("WaterVolume", {"buoyancy": 1, "drag": 0, "angular_drag": 0})], pos=(0, 0, 100), tag="Water"),
        obj("Seabed", [shape("plane", SAND, [2000, 1, 2000]), comp("PlaneCollider")], pos=(0, -24, 100)),
        obj("Rocks", None, [obj(f"Rock{i + 1}", [shape("rock", None, [s, s * 0.7, s])], pos=(x, -24, z))
                            for i, (x, z, s) in enumerate([(-20, 20, 6), (22, 60, 8), (-25, 110, 7), (24, 150, 9),
                                                           (-22, 200, 6), (20, 240, 7), (-10, 300, 10)])]),
        obj("Weeds", None, [obj(f"Weed{i + 1}", [shape("cone", [0.15, 0.55, 0.3], [1.2, 5, 1.2])], pos=(x, -24, z))
                            for i, (x, z) in enumerate([(-12, 15), (12, 48), (-14, 85), (13, 125), (-12, 160),
                                                        (14, 210), (-13, 262)])]),
        obj("Diver", [rigidbody(mass=1, drag=1.2, angular_drag=2, constraints=["FreezeRotation"]),
                      box_collider([0.7, 0.5, 1.9]), shape("diver", [0.15, 0.2, 0.3]),
                      comp("DiverController1", {"RingCounter": L("Controls/RingBox/RingCount"), "speed": 9,
                                                "AUDIOLISTENER": L("SpareListener")}),
                      comp("AudioListener"),
                      comp("AudioSource", {"clip": "diver_swim", "loop": True, "play_on_awake": True, "volume": 0.5}),
                      comp("TriggerSound", {"clip": "ring_chime", "tag": "Ring", "volume": 0.8})],
            [obj("Bubbles", [comp("ParticleSystem", {"rate": 6, "start_lifetime": 3, "start_speed": 1.2,
                                                      "start_size": 0.25, "start_color": [0.85, 0.95, 1, 0.7],
                                                      "gravity": -1.5, "spread_angle": 25, "max_particles": 40}),
                             comp("AudioSource", {"clip": "bubbles", "loop": True, "play_on_awake": True,
                                                  "volume": 0.35})],
                 pos=(0, 0.3, 0.9))],
            pos=(0, y, 0), tag="Player"),
        obj("SpareListener", [comp("AudioListener")], active=False, pos=(0, y, 0)),
        obj("Camera", [comp("Camera", {"far_clip": 600, "field_of_view": 60}),
                       comp("FollowCamera", {"Target": L("Diver"), "distance": 7, "height": 1.2, "Angle": 14,
                                             "smooth": 0.3})], pos=(0, y + 3, -7)),
        obj("Rings", None, rings),
        obj("Balloons", None, balloons),
        obj("Goal", [trigger([14, 10, 8]), marker(GATE_GREEN),
                     comp("DiverTrigger", {"AnimatedPlayer": L("Goal/CelebratingDiver"),
                                           "MaxRingCountToWin": DIVER_RINGS_TO_WIN})],
            [obj("Frame", [shape("torus", GATE_GREEN, [12, 12, 12], unlit=True)]),
             obj("Wreck", [shape("yacht", [0.35, 0.3, 0.25], [1.6, 1.6, 1.6])], pos=(6, -16, 18), rot=(8, 60, 25)),
             # The diver at the goal turns slowly and does somersaults while the player
             # works the stick (the simple stick mover, with no body or slider to push).
             obj("CelebratingDiver", [shape("diver", [0.15, 0.2, 0.3]),
                                      comp("Animation", {"clip": "DiverWave", "wrap_mode": "Loop"}),
                                      comp("WheelMover", {"turnSpeed": 1.5, "Y": True}),
                                      comp("PlaneController")],
                 active=False, rot=(-60, 0, 0))],
            pos=(0, y, DIVER_GOAL_Z)),
        controls_canvas([
            stick("Stick", (-170, 170), (1, 0), "Horizontal", "Vertical"),
            obj("RingBox", [rect((110, -50), (200, 70), (0, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")],
                [obj("RingCount", [full_rect(), text("0", 40, RING_GOLD + [1])])]),
            obj("Need", [rect((110, -110), (200, 40), (0, 1)), text(f"need {DIVER_RINGS_TO_WIN}", 24)]),
            mini_map(L("Diver"), zoom=1.2),
        ]),
        level_route([route_leg(L("Diver"), "diver", L11_LEG)]),
    ]
    return obj(f"Level{n:02d}", [comp("Level_6::Level6"), comp("KeyPressPaused")], kids, active=False)


# --- level 12 -----------------------------------------------------------------------------
# Downtown, driving on the right: north up Avenue A past a barrier, the roadworks and the rock
# slide (the rocks come down as the car passes the warning sign), right into First Street,
# left up Avenue B, left into Second Street to the drop-off point, where the friend walks
# over to the car. The traffic goes round two blocks the other way in the far lanes: it
# does not stop, and touching it, a barrier or a rock fails the level.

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

CITY_COLOURS = [[0.82, 0.8, 0.76], [0.7, 0.74, 0.8], [0.86, 0.72, 0.6], [0.6, 0.66, 0.72], [0.9, 0.86, 0.78]]


def barrier(name, pos, width, yaw=0):
    """A striped road block: touching it fails the level."""
    return obj(name, [shape("box", STRIPE, [width, 1.1, 0.6]), box_collider([width, 1.1, 0.6]),
                      comp("PlayerCollider")],
               [obj("Stripe", [shape("box", PAINT, [width * 0.98, 0.25, 0.62])], pos=(0, 0.1, 0))],
               pos=(pos[0], 0.55, pos[1]), rot=(0, yaw, 0))


def cone(name, pos):
    return obj(name, [shape("cone", STRIPE, [0.6, 0.9, 0.6]), box_collider([0.6, 0.9, 0.6], center=[0, 0.45, 0]),
                      comp("PlayerCollider")], pos=(pos[0], 0, pos[1]))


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


ROUTES_HEADER = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                             "levels", "level_routes.h"))


def write_routes_header():
    """The points the tests move the vehicles through: the same ones the levels are built on."""
    def num(v):
        t = f"{v:.3f}".rstrip("0")
        return (t + "0" if t.endswith(".") else t) + "f"

    def pts(name, points):
        body = ", ".join(f"{{{num(x)}, {num(y)}, {num(z)}}}" for x, y, z in points)
        return f"inline const std::vector<engine::vec3> {name} = {{{body}}};"

    z7 = (L7_ZONE[0], 2, L7_ZONE[1])
    z8 = (L8_ZONE[0], 2, L8_ZONE[1])
    z10 = (L10_ZONE[0], 2, L10_ZONE[1])
    lines = [
        "// Written by tools/levels/mission_kit.py: the route points of levels 7-12, the same",
        "// points the level files put their rings, gates, goals and vehicles on.",
        "#pragma once", "", "#include <vector>", "", "#include \"engine/core/math.h\"", "",
        "namespace levels_7to12 {", "",
        "// Aeroplane levels: the rings before the first checkpoint, the checkpoint, the rings",
        "// after it, the score gate and a point in the landing zone.",
        pts("kLevel7RingsA", L7_RINGS_A), pts("kLevel7Checkpoint1", [L7_CP1]), pts("kLevel7RingsB", L7_RINGS_B),
        pts("kLevel7Checkpoint2", [L7_CP2]), pts("kLevel7Landing", [z7]),
        pts("kLevel7Masts", [(x, 50, z) for x, z in L7_MASTS]),
        pts("kLevel8RingsA", L8_RINGS_A), pts("kLevel8Checkpoint1", [L8_CP1]), pts("kLevel8RingsB", L8_RINGS_B),
        pts("kLevel8Checkpoint2", [L8_CP2]), pts("kLevel8Landing", [z8]),
        "// The flights as a pilot reads them: the turning points between the rows of rings (the",
        "// rings stand on the straight legs between them) and the two checkpoints.",
        pts("kLevel7Flight", [p for k, p in L7_ROUTE if k != "ring"]),
        pts("kLevel8Flight", [p for k, p in L8_ROUTE if k != "ring"]),
        "// Where an aeroplane flown in touches down, at the near end of each landing zone.",
        pts("kLevel7Touchdown", [touchdown(L7_ZONE, L7_ZONE_YAW)]),
        pts("kLevel8Touchdown", [touchdown(L8_ZONE, L8_ZONE_YAW)]),
        pts("kLevel10Touchdown", [touchdown(L10_ZONE, L10_ZONE_YAW)]),
        "", "// Level 10: the aeroplane's stand, its rings, the gate that opens the runway, the landing zone.",
        pts("kLevel10Plane", [L10_PLANE]), pts("kLevel10Rings", L10_RINGS), pts("kLevel10Gate", [L10_GATE]),
        pts("kLevel10Landing", [z10]),
        "", "// Level 11: the rings in swimming order, the balloons and the goal zone.",
        pts("kLevel11Rings", [(x, DIVER_DEPTH, z) for x, z in DIVER_RINGS]),
        pts("kLevel11Balloons", [(x, DIVER_DEPTH, z) for x, z in DIVER_BALLOONS]),
        pts("kLevel11Goal", [(0, DIVER_DEPTH, DIVER_GOAL_Z)]),
        f"constexpr int kLevel11RingsToWin = {DIVER_RINGS_TO_WIN};",
        "", "// Level 9: each vehicle's start and stop, the weighbridge's plates on the truck's way.",
        pts("kLevel9Car1", [(L9_CAR1[0], 0.1, L9_CAR1[1])]), pts("kLevel9Dest1", [(L9_DEST1[0], 0.1, L9_DEST1[1])]),
        pts("kLevel9Car2", [(L9_CAR2[0], 0.1, L9_CAR2[1])]), pts("kLevel9Dest2", [(L9_DEST2[0], 0.1, L9_DEST2[1])]),
        pts("kLevel9Truck", [(L9_TRUCK[0], 0.15, L9_TRUCK[1])]),
        pts("kLevel9Plates", [(x, 0.15, z) for x, z in (L9_FRONT_PLATE, L9_BACK_PLATE)]),
        pts("kLevel9TruckGoal", [(L9_TRUCK_GOAL[0], 0.15, L9_TRUCK_GOAL[1])]),
        "", "// Level 12: the start, the lane corners of the route, the warning sign of the rock slide,",
        "// the first barrier (in the lane ahead of the start) and the drop-off point.",
        pts("kLevel12Start", [(L12_START[0], 0.1, L12_START[1])]),
        pts("kLevel12Corners", [(x, 0.1, z) for x, z in ((AVE_A + LANE12, ST_1 - LANE12), (AVE_B + LANE12, ST_1 - LANE12),
                                                          (AVE_B + LANE12, ST_2 + LANE12))]),
        pts("kLevel12RockWarning", [(L12_ROCK_WARNING[0], 0.1, L12_ROCK_WARNING[1])]),
        pts("kLevel12FirstBarrier", [(L12_BARRIERS[0][1][0], 0.1, L12_BARRIERS[0][1][1])]),
        pts("kLevel12DropOff", [(DROP_OFF[0], 0.1, DROP_OFF[1])]),
        "", "}  // namespace levels_7to12", ""]
    with open(ROUTES_HEADER, "w") as f:
        f.write("\n".join(lines))


def main():
    for n, build in ((7, level7), (8, level8), (9, level9), (10, level10), (11, level11), (12, level12)):
        write_scene(f"GamePlay/level_{n:02d}.json", [build()])
    write_routes_header()


if __name__ == "__main__":
    main()
