# Level 1, the tutorial: rings down the line to the second runway straight ahead, the
# flight instructions and the nine tutorial messages. scenes/GamePlay/level_01.json.
from aeroplane_kit import PLANE_STANDING_HEIGHT
from airfield_kit import (BAND, P, aeroplane, aeroplane_controls, airfield, building, chase_camera, ground,
                          landing_zone, panel, rings_along, route, runway, still_camera, tree)
from scene_kit import calls, comp, full_rect, image, obj, prompt, rect, text, ui_button


# (step, the words for keys and pads, the words for a mouse or touch player); {target} is
# what the live bindings drive it with, so a rebound key or a pad is named as it is.
TUTORIAL = [
    ("CharacterMove", "Hold {Space} to push the THROTTLE up and start rolling down the runway.",
     "Slide the THROTTLE up (bottom left), or hold {Space}, to start rolling down the runway."),
    ("CharacterRotate", "At speed, pull the stick back ({-Mouse Y}) to lift the nose and take off.",
     "At speed, pull the STICK back (bottom right, or {-Mouse Y}) to lift the nose and take off."),
    ("PickUpCar", "Push the stick left ({-Mouse X}) or right ({+Mouse X}) to bank: the aeroplane turns the way it leans.",
     None),
    ("GunAimSet", "The rudder ({-Horizontal|+Horizontal}) turns the nose without banking.",
     "The RUDDER strip (bottom centre, or {-Horizontal|+Horizontal}) turns the nose without banking."),
    ("ShootFire", "Hold {Fire1} for the air brakes to slow down quickly.",
     "Hold BRAKE (bottom right, or {Fire1}) to slow down quickly."),
    ("PlayerHealth", "Fly through the golden rings: each one is worth 10 points.", None),
    ("MissionHelp", "Click ? at the top (or press F1) to read the mission again. The clock shows the time left.", None),
    ("MissionKey", "Follow the rings to the second runway straight ahead.", None),
    ("Radar", "Come down low and slow into the green landing zone to land. Good flight!", None),
]


def tutorial(L):
    msgs = []
    for i, (op, msg, pointer) in enumerate(TUTORIAL, 1):
        label = [rect((-65, 0), (600, 92)), text(msg, 24)]
        if "{" in msg:
            label.append(prompt(msg, pointer, "aeroplane"))
        # Enter (pad A) presses OK; the rest of the keyboard keeps flying.
        msgs.append(obj(f"Message{i}", [rect((BAND[0], BAND[1] - 8), (760, 100), (0.5, 1)),
                                        image([0.05, 0.1, 0.2, 0.82], sprite="ui_panel"), comp("Tip", {"seconds": 0}),
                                        comp("FocusGroup", {"first": [P(L, f"Controls/Tutorial/Message{i}/btnOk")],
                                                            "modal": False})], [
            obj("Text", label),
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
        panel("ThrottleUp", "Hold {Space} to push the throttle UP and open the engine",
              pointer="Push the throttle lever UP (bottom left, or hold {Space}) to open the engine"),
        panel("ThrottleDown", "Good! Middle holds the power, below the middle ({C}) takes it off", active=False),
        panel("JoystickUp", "Pull the stick back ({-Mouse Y}) to climb, push it forward ({+Mouse Y}) to dive",
              active=False),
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


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(0, 40, 1100, 0, 0), (0, 48, 1500, 0, 0), (0, 40, 1900, 0, 0), (0, 3, 2640, 0, 1)]


def build():
    root = level1()
    root["children"].append(route(1, "aeroplane", "Plane", ROUTE))
    return root
