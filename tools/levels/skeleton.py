# The shared part of the "GamePlay" scene: level controller, roster, briefing, tutorial
# counter, HUD, sky, and the twelve level roots pulled in from scenes/GamePlay/level_NN.json.
#   python3 tools/levels/skeleton.py            writes scenes/GamePlay.json (and placeholder
#                                               level files 07-12 where none exist yet)
#   python3 tools/levels/skeleton.py --menu     also refreshes the settings panel in
#                                               scenes/MainMenu.json
import json
import os
import sys

from scene_kit import (SCENES, calls, comp, full_rect, image, include, obj, prompt, rect, text, ui_button, write_scene)

LEVELS = 12

MISSIONS = [
    # 1
    "Tutorial: push the throttle up, take off along the runway, fly through the rings "
    "and land in the landing zone at the far end.",
    # 2
    "Fly through the rings over the valley and land on the second runway.",
    # 3
    "Fly low through the passenger stops to pick up the passengers, then land at the airport.",
    # 4
    "Cross the open sea and land on the yacht. Skim the waves if you dare, but never touch the water!",
    # 5
    "Take off from the helipad, fly between the towers without touching them and land on the far pad.",
    # 6
    "Fly through the rings to earn 70 points, pass the checkpoint and land on the runway.",
    # 7
    "Pass the first checkpoint, collect 100 points for the second one, then land.",
    # 8
    "Pass the first checkpoint, collect 200 points for the second one, then land.",
    # 9
    "Drive the car to the second car, then take the truck to its destination.",
    # 10
    "Drive the car to the second car, then fly the aeroplane to the runway and land.",
    # 11
    "Swim through the rings to the goal. Keep clear of the balloons!",
    # 12
    "Drive through the city to the destination. Avoid the obstacles and the falling rocks.",
]
assert len(MISSIONS) == LEVELS


def card_rect(pos, size):
    """A panel's card: drawn smaller, whole, where it would not fit the window."""
    r = rect(pos, size)
    r["fields"]["fit_within_parent"] = True
    return r


# What the pause panel lists for each vehicle kind, made from the live bindings.
PAUSE_CONTROLS = {
    "aeroplane": "pitch {+Mouse Y|-Mouse Y}    bank {-Mouse X|+Mouse X}    rudder {-Horizontal|+Horizontal}\n"
                 "throttle {Space|C}    air brakes {Fire1}    view {Camera}    restart (hold) {Restart}",
    "helicopter": "lift {Space|C}    forward, back {W|S}\nlean {A|D}    rotate {Q|E}    view {Camera}    restart (hold) {Restart}",
    "car": "drive, brake {+Vertical|-Vertical}\nsteer {-Horizontal|+Horizontal}    handbrake {Space}    view {Camera}    restart (hold) {Restart}",
    "diver": "swim {+Vertical|-Vertical}, {-Horizontal|+Horizontal}    view {Camera}\nrestart (hold) {Restart}",
}


def pause_controls():
    """One label per vehicle kind, each empty unless its kind is driven."""
    return obj("Controls", None, [
        obj(kind.capitalize(), [rect((0, -240), (960, 100), (0.5, 1)), text("", 24),
                                prompt(t, kind=kind, only_while_driven=True)])
        for kind, t in PAUSE_CONTROLS.items()])


def level_root(n): return f"Levels/Level{n:02d}"


G = "GameManager"
B = "MissionUI"


def keys(o, *names):
    """Keys that press this button as a click would."""
    o["components"].append(comp("KeyShortcut", {"keys": list(names)}))
    return o


def focus(first, back=None):
    """A panel the keyboard and pad work: Enter presses `first` (the first that takes input)."""
    f = {"first": first}
    if back: f["back"] = back
    return comp("FocusGroup", f)


def sting(clip):
    """The sound an end panel makes as it shows (it needs no AudioSource of the scene's)."""
    return comp("ShownSound", {"clip": clip})


def feedback():
    """What the HUD tells during play, each part finding what it needs in the level. Down the
    left under the levels' score box (the top band beside it holds the fuel gauges): a flash
    when the score rises, then the aircraft's altitude, speed and throttle (or the speed of
    what drives or swims), all above the throttle and the helicopter's lift buttons. The hand-over notice sits under the band the levels' tips
    take turns in, above the 3-2-1 counter in the middle, with a cue as it shows."""
    panel = [0, 0, 0, 0.45]
    return [
        obj("ScoreFlash", [rect((130, -120), (200, 56), (0, 1)), comp("ScoreFlash", {
            "box": "Canvas/pnGamePlay/ScoreFlash/Gain", "label": "Canvas/pnGamePlay/ScoreFlash/Gain"})], [
            obj("Gain", [full_rect(), text("+10", 44, GOLD)], active=False)]),
        obj("HandOver", [rect((0, -215), (600, 64), (0.5, 1)), comp("HandOverNotice", {
            "box": "Canvas/pnGamePlay/HandOver/Box", "label": "Canvas/pnGamePlay/HandOver/Box/Label"})], [
            obj("Box", [full_rect(), image(panel, sprite="ui_panel"), comp("ShownSound", {"clip": "handover"})], [
                obj("Label", [full_rect(), text("", 36, GOLD)])], active=False)]),
        # Two rows for the helicopter, three for the aeroplane (its engine's throttle): it
        # grows down from its top edge.
        obj("FlightReadout", [rect((130, -163), (210, 124), (0, 1), pivot=(0.5, 1)), comp("FlightReadout", {
            "box": "Canvas/pnGamePlay/FlightReadout/Box",
            "altitude": "Canvas/pnGamePlay/FlightReadout/Box/Altitude",
            "speed": "Canvas/pnGamePlay/FlightReadout/Box/Speed",
            "throttle": "Canvas/pnGamePlay/FlightReadout/Box/Throttle"})], [
            obj("Box", [full_rect(), image(panel, sprite="ui_panel")], [
                obj("Altitude", [rect((16, -22), (190, 36), (0, 1), pivot=(0, 0.5)), text("", 28, None, "Left")]),
                obj("Speed", [rect((16, -62), (190, 36), (0, 1), pivot=(0, 0.5)), text("", 28, None, "Left")]),
                obj("Throttle", [rect((16, -102), (190, 36), (0, 1), pivot=(0, 0.5)), text("", 28, None, "Left")],
                    active=False)],
                active=False)]),
        # The next goal: the window draws its pointer (brackets in view, an arrow at the edge
        # out of it); a short word on a missed ring, under the horizon and off to the left of
        # the middle, where the next ring mostly stands, and above the vehicle.
        obj("NextGoal", [full_rect(), comp("GoalPointer"), comp("NextGoal", {
            "pointer": "Canvas/pnGamePlay/NextGoal", "missed": "Canvas/pnGamePlay/NextGoal/Missed"})], [
            obj("Missed", [rect((-190, -330), (260, 56), (0.5, 1)), image(panel, sprite="ui_panel")], [
                obj("Label", [full_rect(), text("Missed ring", 32, [1, 0.55, 0.35, 1])])], active=False)]),
        # Where the flight readout stands, for what drives or swims.
        obj("Speedometer", [rect((130, -163), (210, 46), (0, 1), pivot=(0.5, 1)), comp("Speedometer", {
            "box": "Canvas/pnGamePlay/Speedometer/Box", "speed": "Canvas/pnGamePlay/Speedometer/Box/Speed"})], [
            obj("Box", [full_rect(), image(panel, sprite="ui_panel")], [
                obj("Speed", [rect((16, -23), (190, 36), (0, 1), pivot=(0, 0.5)), text("", 28, None, "Left")])],
                active=False)]),
    ]


def leave_question():
    """Over the pause panel's card: Menu asks before the play is lost. No is the first choice
    and Esc's; Yes goes to the menu."""
    L = "Canvas/pnPause"
    return obj("Leave", [full_rect(), image([0, 0, 0, 0.6]), focus([f"{L}/Leave/Card/btnNo"], f"{L}/Leave/Card/btnNo")], [
        obj("Card", [card_rect((0, 0), (900, 300)), image([0.05, 0.08, 0.14, 0.97], sprite="ui_panel")], [
            obj("Question", [rect((0, -95), (860, 110), (0.5, 1)),
                             text("Leave the level? Your progress in this level is lost.", 30)]),
            ui_button("btnYes", "Yes", (-140, 70), (220, 84), (0.5, 0), (L, "LeaveConfirm", "Yes")),
            ui_button("btnNo", "No", (140, 70), (220, 84), (0.5, 0), (L, "LeaveConfirm", "No")),
        ]),
    ], active=False)


def split_table():
    """The end panel's splits against the best: up to three blocks of up to three rows side by
    side (the last nine, the finish last), each under a header row, then the best possible
    time; filled as the panel shows. A label a row, so a long goal name draws smaller alone."""
    def row(r):
        return obj(f"Row{r}", [rect((0, -25 * r), (300, 25), (0.5, 1), pivot=(0.5, 1))], [
            obj("Event", [rect((0, 0), (128, 25), (0, 0.5), pivot=(0, 0.5)), text("", 22, None, "Left")]),
            obj("Time", [rect((-86, 0), (84, 25), (1, 0.5), pivot=(1, 0.5)), text("", 22, None, "Right")]),
            obj("Gap", [rect((-2, 0), (80, 25), (1, 0.5), pivot=(1, 0.5)), text("", 22, None, "Right")])])

    def block(n):
        return obj(f"Block{n}", [rect(((n - 2) * 320, 0), (300, 100), (0.5, 1), pivot=(0.5, 1))],
                   [row(r) for r in range(4)])
    return obj("SplitTable", [rect((0, -345), (940, 140), (0.5, 1), pivot=(0.5, 1))], [
        block(1), block(2), block(3),
        obj("BestPossible", [rect((0, 18), (600, 32), (0.5, 0)), text("", 26, GOLD)])], active=False)


def hud():
    dark = [0.05, 0.08, 0.14, 0.88]
    gameplay = obj("pnGamePlay", [full_rect()], [
        obj("TimerBox", [rect((0, -50), (200, 70), (0.5, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")], [
            obj("timer", [full_rect(), text("200", 44)])]),
        # The gap to the ghost at each split, for a moment, clear of the tips band's words below;
        # pointers pass through it.
        obj("SplitGap", [rect((0, -103), (140, 34), (0.5, 1)), image([0, 0, 0, 0.45], sprite="ui_panel"),
                         comp("CanvasGroup", {"blocks_raycasts": False})], [
            obj("Label", [full_rect(), text("", 28)])], active=False),
        obj("losstext", [rect((0, 140), (700, 90)), text("Mission failed", 56, [1, 0.3, 0.25, 1])]),
        keys(ui_button("btnPause", "II", (-70, -50), (90, 70), (1, 1), (G, G, "btn_pause")), "Escape", "P"),
        keys(ui_button("btnBriefing", "?", (-170, -50), (90, 70), (1, 1), (B, B, "btnOpenBriefing")), "F1"),
    ] + feedback())
    mission = obj("pnMission", [full_rect(), image([0, 0, 0, 0.55]),
                                focus(["Canvas/pnMission/Card/btnClose"], "Canvas/pnMission/Card/btnClose")], [
        obj("Card", [card_rect((0, 0), (900, 440)), image(dark, sprite="ui_panel")], [
            obj("Title", [rect((0, -50), (800, 70), (0.5, 1)), text("MISSION", 48, [1, 0.84, 0.3, 1])]),
            obj("txtMission", [rect((0, 10), (800, 220)), text("", 32)]),
            ui_button("btnClose", "Start", (0, 70), (260, 90), (0.5, 0), (B, B, "btnCloseBriefing")),
        ]),
    ], active=False)
    complete = obj("pnLevelComplete", [full_rect(), image([0, 0, 0, 0.5]), focus(
        ["Canvas/pnLevelComplete/Card/nextButton", "Canvas/pnLevelComplete/Card/btnReplay"]),
        sting("level_complete")], [
        # Room for the split table and the medal line above the promo button.
        obj("Card", [card_rect((0, 0), (1000, 700)), image(dark, sprite="ui_panel")], [
            obj("WinText", [rect((0, -80), (800, 90), (0.5, 1)), text("Level Complete!", 60, [0.5, 1, 0.5, 1])]),
            # This play's figures, filled by the level controller as the panel shows.
            obj("Figures", [full_rect()], [
                obj("Time", [rect((0, -150), (800, 44), (0.5, 1)), text("", 34)]),
                obj("Points", [rect((0, -195), (800, 44), (0.5, 1)), text("", 34)]),
                obj("Rings", [rect((0, -240), (800, 44), (0.5, 1)), text("", 34)]),
                # The level's best time ("New best" when this play set it); hidden until filled.
                obj("BestTime", [rect((0, -285), (800, 44), (0.5, 1)), text("", 34, GOLD)], active=False),
                # The medal the best earns and the next one's time to beat; hidden until filled.
                obj("Medal", [rect((0, -330), (800, 44), (0.5, 1)), text("", 30, GOLD)], active=False),
            ]),
            split_table(),
            ui_button("btnMainMenu", "Menu", (-280, 90), (240, 90), (0.5, 0), (G, G, "btn_MainMenu")),
            ui_button("btnReplay", "Restart", (0, 90), (240, 90), (0.5, 0), (G, G, "btn_Replay")),
            ui_button("nextButton", "Next", (280, 90), (240, 90), (0.5, 0), (G, G, "btn_Next")),
            more_games_button(),
        ]),
    ], active=False)
    over = obj("pnGameOver", [full_rect(), image([0.2, 0, 0, 0.5]), focus(["Canvas/pnGameOver/Card/btnReplay"]),
                              sting("game_over")], [
        obj("Card", [card_rect((0, 0), (900, 540)), image(dark, sprite="ui_panel")], [
            obj("LossText", [rect((0, -80), (800, 90), (0.5, 1)), text("Game Over", 60, [1, 0.35, 0.3, 1])]),
            # Why it was lost, filled by the level controller as the panel shows.
            obj("Cause", [rect((0, -185), (800, 60), (0.5, 1)), text("", 42, [1, 0.88, 0.7, 1])]),
            ui_button("btnMainMenu", "Menu", (-150, 90), (260, 90), (0.5, 0), (G, G, "btn_MainMenu")),
            ui_button("btnReplay", "Restart", (150, 90), (260, 90), (0.5, 0), (G, G, "btn_Replay")),
            more_games_button(),
        ]),
    ], active=False)
    pause = obj("pnPause", [full_rect(), image([0, 0, 0, 0.55]),
                            focus(["Canvas/pnPause/Card/btnResume"], "Canvas/pnPause/Card/btnResume"),
                            comp("LeaveConfirm", {"panel": "Canvas/pnPause/Leave"})], [
        obj("Card", [card_rect((0, 0), (1040, 700)), image(dark, sprite="ui_panel")], [
            obj("Title", [rect((0, -60), (800, 80), (0.5, 1)), text("Paused", 60)]),
            # The level's mission, as the briefing gave it, and the controls of what is driven.
            obj("Objective", [rect((0, -140), (960, 70), (0.5, 1)), text("", 28, [1, 0.88, 0.55, 1])]),
            pause_controls(),
            ui_button("btnSettings", "Settings", (0, 10), (240, 90), (0.5, 0.5),
                      ("SettingsCanvas", "SettingsScreen", "Open")),
            ui_button("btnMainMenu", "Menu", (-280, 90), (240, 90), (0.5, 0), ("Canvas/pnPause", "LeaveConfirm", "Ask")),
            ui_button("btnReplay", "Restart", (0, 90), (240, 90), (0.5, 0), (G, G, "btn_Replay")),
            keys(ui_button("btnResume", "Resume", (280, 90), (240, 90), (0.5, 0), (G, G, "btn_resume")), "P"),
        ]),
        leave_question(),
    ], active=False)
    wait = obj("pnPleaseWait", [full_rect(), image([0, 0, 0, 0.7])], [
        obj("Label", [full_rect(), text("Please wait...", 48)])], active=False)
    # Sorted above every level's own controls canvas (sorting order 1) so end panels cover them.
    return obj("Canvas", [comp("Canvas", {"sorting_order": 10})], [gameplay, mission, complete, over, pause, wait])


# --- the settings panel -------------------------------------------------------------------
# One panel for the main menu and the pause panel. scenes/MainMenu.json holds its own copy
# (with untinted buttons like the menu's, clear of the menu's banner over the top 56 units);
# `python3 tools/levels/skeleton.py --menu` puts a fresh one there, with its SETTINGS button.

GOLD = [1, 0.84, 0.3, 1]
SETTINGS_KINDS = ["Aeroplane", "Helicopter", "Car", "Diver"]  # control_kinds() order
SETTINGS_ACTION_ROWS = 10  # the aeroplane has the most


def settings_canvas(space_presses, card_y=0, sorting_order=20, hide_on_open=None, button_color=None,
                    root="SettingsCanvas"):
    S = "SettingsScreen"
    panel = f"{root}/pnSettings"
    card = f"{panel}/Card"

    def label(name, s, pos, size, font=26, align="Left", color=None):
        return obj(name, [rect(pos, size), text(s, font, color, align)])

    def btn(name, s, pos, size, *bindings, font=26):
        o = ui_button(name, s, pos, size, (0.5, 0.5), *bindings, color=button_color)
        o["children"][0]["components"][1]["fields"]["font_size"] = font
        return o

    # Left half, one row each: a label, then a slider and its value (SliderMoved's order) or
    # an ON / OFF button (Toggle's order). Gaps part sound, window, keyboard and pad sticks.
    lx, cx, vx = -455, -210, -65   # label, control and value centres
    sliders, toggles, left = [], [], []
    rows = [("Master", "Master volume", (0, 1), 236), ("Music", "Music volume", (0, 1), 201),
            ("Effects", "Effects volume", (0, 1), 166),
            ("Fullscreen", "Fullscreen", None, 124), ("Vsync", "Vsync", None, 89),
            ("PauseUnfocused", "Pause when unfocused", None, 54),
            ("RampRise", "Keys ramp up", (0, 10), 12), ("RampFall", "Keys ramp down", (0, 10), -23),
            ("DeadZone", "Stick dead zone", (0, 0.9), -65), ("Sensitivity", "Stick sensitivity", (0.2, 3), -100),
            ("Curve", "Stick response", (1, 3), -135),
            ("Prompts", "Prompts name", None, -177), ("GhostOpacity", "Ghost opacity", (0, 1), -246)]
    for name, title, span, y in rows:
        if span is None:
            # Centred on the sliders' line, so the arrows never take a slider for "right of" it.
            control = [btn("Toggle", "ON", (cx, y), (140, 34), (root, S, "Toggle", len(toggles)))]
            toggles.append(f"{card}/{name}/Toggle")
        else:
            control = [obj("Slider", [rect((cx, y), (180, 22)), comp("Slider", {
                           "min_value": span[0], "max_value": span[1],
                           "on_value_changed": calls((root, S, "SliderMoved", len(sliders)))})]),
                       label("Value", "", (vx, y), (110, 36), align="Right")]
            sliders.append(f"{card}/{name}")
        left.append(obj(name, None, [label("Label", title, (lx, y), (310, 36))] + control))

    # Right half: the vehicle kind, then a line per action: its name, its two keys and its pad
    # input, each a button that waits for the new one; under them the kind's flight options.
    kinds = [btn(k, k, (90 + 150 * i, 232), (140, 40), (root, S, "ChooseKind", i))
             for i, k in enumerate(SETTINGS_KINDS)]
    actions = []
    for i in range(SETTINGS_ACTION_ROWS):
        slots = [btn(slot, "", (x, 0), (136, 32), (root, S, op, i), font=22)
                 for slot, op, x in (("Key1", "Rebind", -53), ("Key2", "RebindSecond", 87), ("Pad", "RebindPad", 227))]
        actions.append(obj(f"Action{i + 1}", [rect((315, 186 - 35 * i), (590, 32))],
                           [label("Name", "", (-210, 0), (170, 32), font=24)] + slots))
    flags = []
    for name, x, w in (("InvertPitch", 165, 290), ("SelfLevel", 465, 290)):
        flags.append(btn(name, "", (x, -166), (w, 34), (root, S, "Toggle", len(toggles)), font=22))
        toggles.append(f"{card}/Flags/{name}")
    # Under the prompts, last in Toggle's order: the ghost's run (Off / My best / Autopilot /
    # Faster of the two).
    left.append(obj("Ghost", None, [label("Label", "Ghost", (lx, -212), (310, 30)),
                                    btn("Toggle", "My best", (cx, -212), (200, 32), (root, S, "Toggle", len(toggles)))]))
    toggles.append(f"{card}/Ghost/Toggle")
    # Beside Vsync, last in Toggle's order: the frame-rate cap (no cap, 30, 60, 120 in turn).
    vsync_row = next(o for o in left if o["name"] == "Vsync")
    vsync_row["children"].append(btn("Cap", "No cap", (vx, 89), (110, 34), (root, S, "Toggle", len(toggles)), font=22))
    toggles.append(f"{card}/Vsync/Cap")

    body = [label("Title", "SETTINGS", (0, 284), (800, 56), font=44, align="Center", color=GOLD)] + left + [
        obj("Kinds", None, kinds),
        obj("Actions", None, actions),
        obj("Flags", None, flags),
        # Two lines under the flight options: a failed save names the file and the reason.
        label("Status", "", (315, -222), (590, 70), font=22, align="Center", color=[1, 0.92, 0.7, 1]),
        btn("btnReset", "Reset to defaults", (-200, -292), (320, 56), (root, S, "Reset"), font=28),
        btn("btnBack", "Back", (200, -292), (240, 56), (root, S, "Back"), font=28),
    ]
    fields = {"panel": panel, "sliders": [f"{r}/Slider" for r in sliders],
              "sliderValues": [f"{r}/Value" for r in sliders], "toggles": toggles,
              "kindButtons": [f"{card}/Kinds/{k}" for k in SETTINGS_KINDS],
              "actionRows": [f"{card}/Actions/Action{i + 1}" for i in range(SETTINGS_ACTION_ROWS)],
              "status": f"{card}/Status", "backButton": f"{card}/btnBack"}
    if hide_on_open: fields["hideOnOpen"] = hide_on_open
    group = {"first": [f"{card}/Master/Slider"], "back": f"{card}/btnBack", "space_presses": space_presses}
    return obj(root, [comp("Canvas", {"sorting_order": sorting_order}), comp(S, fields)], [
        obj("pnSettings", [full_rect(), image([0, 0, 0, 0.75]), comp("FocusGroup", group)], [
            obj("Card", [card_rect((0, card_y), (1264, 648)), image([0.05, 0.08, 0.14, 1], sprite="ui_panel")], body),
        ], active=False),
    ])


def update_main_menu():
    """The menu's copy of the panel (above its help and rate canvases) and its SETTINGS button,
    on the left above RATE US, where the menu has room."""
    path = os.path.join(SCENES, "MainMenu.json")
    with open(path) as f:
        scene = json.load(f)
    objects = [o for o in scene["objects"] if o["name"] != "SettingsCanvas"]
    menu = next(c for c in objects[0]["children"] if c["name"] == "Mainmenu")
    menu["children"] = [c for c in menu["children"] if c["name"] != "btnSettings"]
    button = obj("btnSettings", [
        comp("RectTransform", {"anchored_position": [158, 310], "size": [232, 80], "anchor_min": [0, 0],
                               "anchor_max": [0, 0]}),
        comp("Image", {"sprite": "ui_button"}),
        comp("Button", {"on_click": calls(("Canvas", "MainMenuUI", "PlaySound"),
                                          ("SettingsCanvas", "SettingsScreen", "Open"))})],
        [obj("Text", [text("SETTINGS", 30)])])
    at = [c["name"] for c in menu["children"]].index("btnHelp") + 1
    menu["children"].insert(at, button)
    objects.append(settings_canvas(space_presses=True, card_y=0, sorting_order=3, hide_on_open="Canvas/Mainmenu",
                                   button_color=[1, 1, 1, 1]))
    scene["objects"] = objects
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


# --- the promo interstitial ------------------------------------------------------------------
PROMO = "PromoCanvas/CrossPromo"


def more_games_button():
    """On the end panels, between their figures and their bottom row: shows the promo."""
    return ui_button("btnMoreGames", "More games like this", (0, 184), (440, 64), (0.5, 0),
                     (PROMO, "CrossPromo", "showQuendaAds"), color=[0.2, 0.55, 0.35, 0.9])


def promo_canvas():
    """The interstitial on a canvas of its own; it raises itself over every other as it reads
    the feed, and stays hidden (canvas off, opacity 0) until shown."""
    card_dark = [0.08, 0.1, 0.16, 0.97]
    return obj("PromoCanvas", [comp("Canvas", {"sorting_order": 30})], [
        obj("CrossPromo", [full_rect(), comp("CanvasGroup", {"alpha": 0}), image([0, 0, 0, 0.7]),
                           comp("CrossPromo"),
                           focus([PROMO + "/Card/btnPlay"], PROMO + "/Card/btnClose")], [
            obj("Card", [card_rect((0, 0), (900, 600)), image(card_dark, sprite="ui_panel")], [
                obj("Heading", [rect((0, -40), (800, 44), (0.5, 1)), text("MORE GAMES LIKE THIS", 30, GOLD)]),
                obj("_promo512", [rect((0, 35), (380, 380)), comp("RawImage")]),
                obj("_t8t_title", [rect((0, 130), (820, 60), (0.5, 0)), text("", 30)]),
                ui_button("btnPlay", "Play it", (-150, 60), (260, 80), (0.5, 0), (PROMO, "CrossPromo", "goPromoGame"),
                          color=[0.2, 0.55, 0.35, 0.9]),
                ui_button("btnClose", "Close", (150, 60), (260, 80), (0.5, 0), (PROMO, "CrossPromo", "closePromoGame")),
            ]),
        ]),
    ])


def skeleton():
    return [
        obj(G, [comp(G, {
            "pnLevelComplete": "Canvas/pnLevelComplete", "pnGamePlay": "Canvas/pnGamePlay",
            "pnGameOver": "Canvas/pnGameOver", "pnPause": "Canvas/pnPause", "pnPleaseWait": "Canvas/pnPleaseWait",
            "nextButton": "Canvas/pnLevelComplete/Card/nextButton", "levelManager": "LevelManager",
            "timer": "Canvas/pnGamePlay/TimerBox/timer", "losstext": "Canvas/pnGamePlay/losstext",
            "WinText": "Canvas/pnLevelComplete/Card/WinText", "causeText": "Canvas/pnGameOver/Card/Cause",
            "timeTakenText": "Canvas/pnLevelComplete/Card/Figures/Time",
            "pointsText": "Canvas/pnLevelComplete/Card/Figures/Points",
            "ringsText": "Canvas/pnLevelComplete/Card/Figures/Rings",
            "bestTimeText": "Canvas/pnLevelComplete/Card/Figures/BestTime",
            "medalText": "Canvas/pnLevelComplete/Card/Figures/Medal"})]),
        # The levels' vehicles differ, so each level root holds its own and starts it at its
        # own Spawn marker; the roster only activates the root.
        obj("LevelManager", [comp("LevelManager", {
            "Levels": [level_root(n) for n in range(1, LEVELS + 1)],
            "playerSpawns": [level_root(n) + "/Spawn" for n in range(1, LEVELS + 1)],
            "respawnPlayer": False})]),
        obj(B, [comp(B, {"txtMission": "Canvas/pnMission/Card/txtMission", "panelMission": "Canvas/pnMission",
                         "txtObjective": "Canvas/pnPause/Card/Objective",
                         "missions": MISSIONS})]),
        # The tutorial's last step reports here; it only counts, the level ends by landing.
        obj("MissionAI", [comp("MissionAI", {"mission": "Mission2"})]),
        obj("LevelGameManager", [comp("LevelGameManager")]),
        hud(),
        # Over the pause panel (the HUD canvas is at 10); Space flies here, so it presses nothing.
        settings_canvas(space_presses=False),
        promo_canvas(),
        obj("Levels", None, [include(f"GamePlay/level_{n:02d}.json") for n in range(1, LEVELS + 1)]),
        # Found after the levels: a level that brings its own Environment or camera wins.
        obj("Environment", [comp("Environment", {
            "sky_color": [0.52, 0.74, 0.95], "fog_color": [0.72, 0.82, 0.93], "fog_start": 600, "fog_end": 2600,
            "light_direction": [-0.35, -0.8, 0.45], "light_color": [1, 0.96, 0.88], "ambient": [0.38, 0.42, 0.5]})]),
        obj("FallbackCamera", [comp("Camera", {"far_clip": 5000})], pos=(0, 60, -120), rot=(15, 0, 0)),
    ]


def placeholder(n):
    return [obj(f"Level{n:02d}", None, [obj("Spawn")], active=False)]


def main(placeholders_from=7):
    write_scene("GamePlay.json", skeleton())
    for n in range(placeholders_from, LEVELS + 1):
        rel = f"GamePlay/level_{n:02d}.json"
        if not os.path.exists(os.path.join(SCENES, rel)):
            write_scene(rel, placeholder(n))


if __name__ == "__main__":
    main()
    if "--menu" in sys.argv[1:]:
        update_main_menu()
