# Level 5: the helicopter, from pad to pad past the towers. scenes/GamePlay/level_05.json.
from airfield_kit import P, building, chase_camera, env, ground, landing_zone, panel, route, still_camera, tip_band
from scene_kit import box_collider, button, comp, full_rect, image, obj, rect, rigidbody, shape, text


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
                          button(press=[(H, "HeliTouchController", press)], release=[(H, "HeliTouchController", release)]),
                          comp("TouchControl")],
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
        panel("Hint", "Hold {Space} to lift off; forward {W|S}, lean {A|D}, turn {Q|E}. Mind the towers!",
              pointer="Hold UP (bottom left, or {Space}) to lift off, steer with the stick (bottom right), "
                      "turn with < > (bottom left). Mind the towers!", kind="helicopter"),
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
        comp("CrashWatch"),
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


# The way through for the autopilot: (x, y, z, speed, land).
ROUTE = [(0, 30, 120, 0, 0), (5, 30, 350, 0, 0), (145, 30, 610, 0, 0), (160, 4, 900, 0, 1)]


def build():
    root = level5()
    root["children"].append(route(5, "helicopter", "Heli", ROUTE))
    return root
