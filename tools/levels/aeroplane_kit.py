# The aeroplane every level flies: one flight tuning, one body and one set of wheels, so one
# player's hands (and the autopilot) fly every aeroplane of the game alike.
from scene_kit import box_collider, rigidbody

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
    """The aeroplane's rigid body and its hull collider."""
    return [rigidbody(**PLANE_BODY), box_collider(PLANE_BOX)]


def landing_gear():
    """The wheels the aeroplane stands and rolls on (children of the aeroplane)."""
    return []
