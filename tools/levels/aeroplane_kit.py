# The aeroplane every level flies: one flight tuning, one body and one set of wheels, so one
# player's hands (and the autopilot) fly every aeroplane of the game alike.
from scene_kit import box_collider, comp, obj, rigidbody

# A mass of 1 with the flight model's forces: about 73 m/s at full throttle, 41 m/s at
# half; the roll and banked-turn effects are set for a 30° bank to turn about 17° a second.
PLANE_TUNING = {
    "m_MaxEnginePower": 20, "m_Lift": 0.002, "m_ZeroLiftSpeed": 300, "m_RollEffect": 0.4, "m_PitchEffect": 1,
    "m_YawEffect": 0.2, "m_BankedTurnEffect": 0.25, "m_AerodynamicEffect": 1, "m_AutoTurnPitch": 0.5,
    "m_AutoRollLevel": 0.2, "m_AutoPitchLevel": 0.2, "m_AirBrakesEffect": 3, "m_ThrottleChangeSpeed": 0.3,
    "m_DragIncreaseFactor": 0.001,
}
PLANE_BODY = {"mass": 1, "drag": 0.2, "angular_drag": 0.05, "use_gravity": True}
PLANE_BOX = [6, 1.6, 8]


def plane_body():
    """The aeroplane's rigid body, its hull collider and the watch that ends a play left on its
    nose, back or side."""
    return [rigidbody(**PLANE_BODY), box_collider(PLANE_BOX), comp("CrashWatch")]


# The landing gear: a nose wheel and two mains, hung inside the hull's floor (the wheels'
# rays start there). The mains stand just behind the centre of mass, so the aeroplane sits on
# all three; each wheel's spring carries its share of the weight with the same sag, so it
# stands level with its body PLANE_STANDING_HEIGHT above the ground (the model's wheels then
# touch it), the hull 0.4 clear. Each damper is critical for its wheel's share of the mass:
# the gear settles without bouncing, and a parked aeroplane comes to rest.
PLANE_STANDING_HEIGHT = 1.2
GEAR_HANG_Y = -0.6
GEAR_RADIUS = 0.3
GEAR_SAG = 0.07
GEAR_NOSE_Z = 3.0
GEAR_MAINS = (1.5, -0.8)  # x either side, z
GEAR_FRICTION = 1.5
G = 9.81


def _gear_wheel(name, x, z, load_share):
    mass = PLANE_BODY["mass"]
    load = mass * G * load_share
    spring = load / GEAR_SAG
    damper = 2 * (spring * mass * load_share) ** 0.5
    travel = PLANE_STANDING_HEIGHT + GEAR_HANG_Y - GEAR_RADIUS + GEAR_SAG
    return obj(name, [comp("WheelCollider", {
        "radius": GEAR_RADIUS, "suspension_distance": round(travel, 4), "suspension_spring": round(spring, 3),
        "suspension_damper": round(damper, 3), "friction": GEAR_FRICTION})], pos=(x, GEAR_HANG_Y, z))


def landing_gear():
    """The wheels the aeroplane stands and rolls on (children of the aeroplane)."""
    mx, mz = GEAR_MAINS
    nose_share = -mz / (GEAR_NOSE_Z - mz)
    main_share = (1 - nose_share) / 2
    return [_gear_wheel("NoseWheel", 0, GEAR_NOSE_Z, nose_share),
            _gear_wheel("MainWheelLeft", -mx, mz, main_share),
            _gear_wheel("MainWheelRight", mx, mz, main_share)]
