# The shared part of the "GamePlay" scene: level controller, roster, briefing, tutorial
# counter, HUD, sky, and the twelve level roots pulled in from scenes/GamePlay/level_NN.json.
#   python3 tools/levels/skeleton.py            writes scenes/GamePlay.json (and placeholder
#                                               level files 07-12 where none exist yet)
import os

from scene_kit import (SCENES, comp, full_rect, image, include, obj, rect, text, ui_button, write_scene)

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


def hud():
    dark = [0.05, 0.08, 0.14, 0.88]
    gameplay = obj("pnGamePlay", [full_rect()], [
        obj("TimerBox", [rect((0, -50), (200, 70), (0.5, 1)), image([0, 0, 0, 0.45], sprite="ui_panel")], [
            obj("timer", [full_rect(), text("200", 44)])]),
        obj("losstext", [rect((0, 140), (700, 90)), text("Mission failed", 56, [1, 0.3, 0.25, 1])]),
        keys(ui_button("btnPause", "II", (-70, -50), (90, 70), (1, 1), (G, G, "btn_pause")), "Escape", "P"),
        keys(ui_button("btnBriefing", "?", (-170, -50), (90, 70), (1, 1), (B, B, "btnOpenBriefing")), "F1"),
    ])
    mission = obj("pnMission", [full_rect(), image([0, 0, 0, 0.55]),
                                focus(["Canvas/pnMission/Card/btnClose"], "Canvas/pnMission/Card/btnClose")], [
        obj("Card", [rect((0, 0), (900, 440)), image(dark, sprite="ui_panel")], [
            obj("Title", [rect((0, -50), (800, 70), (0.5, 1)), text("MISSION", 48, [1, 0.84, 0.3, 1])]),
            obj("txtMission", [rect((0, 10), (800, 220)), text("", 32)]),
            ui_button("btnClose", "Start", (0, 70), (260, 90), (0.5, 0), (B, B, "btnCloseBriefing")),
        ]),
    ], active=False)
    complete = obj("pnLevelComplete", [full_rect(), image([0, 0, 0, 0.5]), focus(
        ["Canvas/pnLevelComplete/Card/nextButton", "Canvas/pnLevelComplete/Card/btnReplay"])], [
        obj("Card", [rect((0, 0), (900, 460)), image(dark, sprite="ui_panel")], [
            obj("WinText", [rect((0, -80), (800, 90), (0.5, 1)), text("Level Complete!", 60, [0.5, 1, 0.5, 1])]),
            ui_button("btnMainMenu", "Menu", (-280, 90), (240, 90), (0.5, 0), (G, G, "btn_MainMenu")),
            ui_button("btnReplay", "Replay", (0, 90), (240, 90), (0.5, 0), (G, G, "btn_Replay")),
            ui_button("nextButton", "Next", (280, 90), (240, 90), (0.5, 0), (G, G, "btn_Next")),
        ]),
    ], active=False)
    over = obj("pnGameOver", [full_rect(), image([0.2, 0, 0, 0.5]), focus(["Canvas/pnGameOver/Card/btnReplay"])], [
        obj("Card", [rect((0, 0), (900, 460)), image(dark, sprite="ui_panel")], [
            obj("LossText", [rect((0, -80), (800, 90), (0.5, 1)), text("Game Over", 60, [1, 0.35, 0.3, 1])]),
            ui_button("btnMainMenu", "Menu", (-150, 90), (260, 90), (0.5, 0), (G, G, "btn_MainMenu")),
            ui_button("btnReplay", "Replay", (150, 90), (260, 90), (0.5, 0), (G, G, "btn_Replay")),
        ]),
    ], active=False)
    pause = obj("pnPause", [full_rect(), image([0, 0, 0, 0.55]),
                            focus(["Canvas/pnPause/Card/btnResume"], "Canvas/pnPause/Card/btnResume")], [
        obj("Card", [rect((0, 0), (900, 460)), image(dark, sprite="ui_panel")], [
            obj("Title", [rect((0, -80), (800, 90), (0.5, 1)), text("Paused", 60)]),
            ui_button("btnMainMenu", "Menu", (-280, 90), (240, 90), (0.5, 0), (G, G, "btn_MainMenu")),
            ui_button("btnReplay", "Replay", (0, 90), (240, 90), (0.5, 0), (G, G, "btn_Replay")),
            keys(ui_button("btnResume", "Resume", (280, 90), (240, 90), (0.5, 0), (G, G, "btn_resume")), "P"),
        ]),
    ], active=False)
    wait = obj("pnPleaseWait", [full_rect(), image([0, 0, 0, 0.7])], [
        obj("Label", [full_rect(), text("Please wait...", 48)])], active=False)
    # Sorted above every level's own controls canvas (sorting order 1) so end panels cover them.
    return obj("Canvas", [comp("Canvas", {"sorting_order": 10})], [gameplay, mission, complete, over, pause, wait])


def skeleton():
    return [
        obj(G, [comp(G, {
            "pnLevelComplete": "Canvas/pnLevelComplete", "pnGamePlay": "Canvas/pnGamePlay",
            "pnGameOver": "Canvas/pnGameOver", "pnPause": "Canvas/pnPause", "pnPleaseWait": "Canvas/pnPleaseWait",
            "nextButton": "Canvas/pnLevelComplete/Card/nextButton", "levelManager": "LevelManager",
            "timer": "Canvas/pnGamePlay/TimerBox/timer", "losstext": "Canvas/pnGamePlay/losstext",
            "WinText": "Canvas/pnLevelComplete/Card/WinText"})]),
        # The levels' vehicles differ, so each level root holds its own and starts it at its
        # own Spawn marker; the roster only activates the root.
        obj("LevelManager", [comp("LevelManager", {
            "Levels": [level_root(n) for n in range(1, LEVELS + 1)],
            "playerSpawns": [level_root(n) + "/Spawn" for n in range(1, LEVELS + 1)],
            "respawnPlayer": False})]),
        obj(B, [comp(B, {"txtMission": "Canvas/pnMission/Card/txtMission", "panelMission": "Canvas/pnMission",
                         "missions": MISSIONS})]),
        # The tutorial's last step reports here; it only counts, the level ends by landing.
        obj("MissionAI", [comp("MissionAI", {"mission": "Mission2"})]),
        obj("LevelGameManager", [comp("LevelGameManager")]),
        hud(),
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
