# The driving levels' pieces (levels 9, 10 and 12): roads and streets, the cars and the truck
# with their wheels, sounds, camera and controls, and the Course, on which a driving level's
# route is checked against everything that stands in its way.
import math

from mission_kit import ASPHALT, PAINT, SIGHT_MASK, building, hold_button, route_point, stick
from scene_kit import box_collider, comp, full_rect, obj, rigidbody, shape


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


def car_controls(name="CarControls", active=True):
    """Steering stick on the left, pedal stick on the right, handbrake button."""
    return obj(name, [full_rect()], [
        stick("Steer", (170, 170), (0, 0), "Horizontal", ""),
        stick("Pedal", (-170, 170), (1, 0), "", "Vertical"),
        hold_button("Handbrake", (-360, 110), (1, 0), "Space", "BRAKE"),
    ], active=active)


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
             comp("CrashWatch"), shape("car_body", colour), *engine_sounds("car_engine")]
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
             comp("CrashWatch"), shape("truck_body", colour), *engine_sounds("truck_engine", idle_pitch=0.7, top_pitch=1.5)]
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


# --- streets ------------------------------------------------------------------------------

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
