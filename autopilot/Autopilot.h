// Autopilot: plays the current level as a player would, with the player's controls only.
// It reads the level's route (the LevelRoute under the level's root), takes up the leg of
// whatever vehicle the view follows, and flies, drives or swims it (Driver); it deals with
// the panels on the way like a player (PanelHands). When the level hands the player over to
// the next vehicle, the view follows that one, and so does the autopilot.
//
//   auto& ap = engine().subsystem<Autopilot>();   made once per engine, after the devices
//   ap.engage()                 from now on, every frame
//   ap.hand_over("key W")       the player takes over: every control let go at once (the
//                               throttle lever stays where it is); the autopilot is done
//   ap.play()                   the current play of a level: its legs, its result
//   ap.level_over()             that play has ended, won or lost
//
// While it is engaged, a label along the bottom of the screen says "Demo — press any key to
// play" (kDemoLabel, on every screen: it lives beside the kept objects); it goes as the
// player takes over.
//
// Any key the player's devices hold (F11 aside, the window's fullscreen key) hands over by
// itself; the window also hands over on a game controller's button (window_main).
// What it reads: the followed vehicle and its transform, rays cast ahead, the panels on the
// screen. What it writes: PilotHands. Nothing else; it never moves a body, never sets a
// velocity and never calls a goal or a level operation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "autopilot/PanelHands.h"
#include "autopilot/PilotHands.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

class Driver;
class GameManager;
class LevelRoute;

class Autopilot : public engine::Subsystem {
public:
    enum class State { Off, Engaged, HandedOver };

    struct LegTaken {
        int index = 0;  // in the route, from 0
        std::string kind, vehicle;
        double started = -1;  // game time it was first driven
        bool done = false;    // its last point reached, or the level took the player on
    };
    struct Play {
        int level = 0;                // 0 for a player's course
        bool route = false;           // the level has a route to go by
        std::vector<LegTaken> legs;   // in the order they were taken up
        std::string result;           // "" while it runs, "complete" or "failed"
        double seconds = 0;           // on the play clock when it ended (from the briefing's close)
        std::string cause;            // why it was lost, as the game names it
    };

    static constexpr const char* kDemoLabel = "Demo \u2014 press any key to play";

    Autopilot();
    ~Autopilot() override;

    void engage();
    void hand_over(const std::string& why);
    State state() const { return state_; }
    const std::string& handed_over_because() const { return why_; }

    const Play& play() const { return play_; }
    int plays() const { return plays_; }
    bool level_over() const { return !play_.result.empty(); }
    // One line on what it does now.
    std::string status() const;
    Driver* driver() const { return driver_.get(); }

    void input_phase() override;
    void physics_step(double dt) override;

private:
    void new_play(GameManager& gm);
    void follow_route(bool panel_up);
    bool player_pressed_a_key(std::string& which);
    void show_demo_label(bool shown);

    State state_ = State::Off;
    std::string why_;
    PilotHands hands_;
    PanelHands panels_;
    std::unique_ptr<Driver> driver_;
    int leg_ = -1;
    std::string no_driver_;  // why the followed vehicle has none, said once
    engine::Ref<GameManager> game_;
    Play play_;
    int plays_ = 0;
    bool said_no_route_ = false;
    double next_key_scan_ = 0;
    int settling_ = 0;  // frames of a new play before anything is touched
    engine::Ref<engine::GameObject> demo_label_;
};
