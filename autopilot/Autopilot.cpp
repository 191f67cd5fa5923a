#include "autopilot/Autopilot.h"

#include <cstdio>

#include "autopilot/Driver.h"
#include "autopilot/LevelRoute.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/bindings.h"
#include "engine/input/player_devices.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"
#include "vehicles/FollowedVehicle.h"

Autopilot::Autopilot() = default;
Autopilot::~Autopilot() = default;

void Autopilot::engage() {
    if (state_ == State::Engaged) return;
    state_ = State::Engaged;
    why_.clear();
    // Its hands are not a player's: the player's assists stay out of its way.
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) devices->set_assists(false);
    engine::log("autopilot: on; any key or pad button takes over");
    show_demo_label(true);
}

void Autopilot::show_demo_label(bool shown) {
    engine::Engine& e = engine::Engine::current();
    if (!shown) {
        if (engine::GameObject* label = demo_label_.get()) engine::destroy(*label);
        demo_label_ = nullptr;
        return;
    }
    if (demo_label_) return;
    // Above every screen's own canvases and panels; the house adverts still cover it.
    engine::Scene& kept = e.keep_alive_scene();
    engine::GameObject& root = kept.create_object("DemoLabel");
    root.add_component<engine::Canvas>().sorting_order = 50;
    engine::GameObject& box = kept.create_object("Box", &root);
    auto& rt = box.add_component<engine::RectTransform>();
    rt.anchor_min = rt.anchor_max = {0.5f, 0.0f};
    rt.pivot = {0.5f, 0.0f};
    rt.anchored_position = {0, 12};
    rt.size = {560, 52};
    box.add_component<engine::Image>().color = {0, 0, 0, 0.55f};
    engine::GameObject& words = kept.create_object("Label", &box);
    auto& wr = words.add_component<engine::RectTransform>();
    wr.anchor_min = {0, 0};
    wr.anchor_max = {1, 1};
    wr.size = {0, 0};
    auto& text = words.add_component<engine::Text>();
    text.text = kDemoLabel;
    text.font_size = 30;
    demo_label_ = &root;
}

void Autopilot::hand_over(const std::string& why) {
    if (state_ != State::Engaged) return;
    state_ = State::HandedOver;
    why_ = why;
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) devices->set_assists(true);
    // Every control at once, as hands taken off them; the player goes on from there.
    hands_.let_go();
    driver_.reset();
    show_demo_label(false);
    engine::log("autopilot: off, the player takes over (" + why + ")");
}

bool Autopilot::player_pressed_a_key(std::string& which) {
    auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>();
    if (!devices) return false;
    // Every frame the quick look: a held key with a code of the game's holds its own button.
    static const std::vector<std::string> coded = [] {
        std::vector<std::string> names;
        for (int k = static_cast<int>(engine::KeyCode::None) + 1; k < static_cast<int>(engine::KeyCode::Count); ++k)
            if (static_cast<engine::KeyCode>(k) != engine::KeyCode::F11)
                names.emplace_back(engine::key_name(static_cast<engine::KeyCode>(k)));
        return names;
    }();
    for (const std::string& name : coded)
        if (devices->mixer().holds(name) && !hands_.holds_button(name)) {  // not its own on-screen handbrake
            which = name;
            return true;
        }
    // Every tenth of a second every key by name (one the UI took, one with no code).
    const double now = engine::time().unscaled_now;
    if (now < next_key_scan_) return false;
    next_key_scan_ = now + 0.1;
    for (std::string_view name : engine::known_key_names()) {
        if (name == "F11") continue;  // the window's fullscreen key, not a control
        if (devices->key_held(name)) {
            which = std::string(name);
            return true;
        }
    }
    return false;
}

void Autopilot::new_play(GameManager& gm) {
    game_ = &gm;
    hands_.let_go();
    driver_.reset();
    leg_ = -1;
    no_driver_.clear();
    said_no_route_ = false;
    panels_.reset();
    play_ = Play{};
    play_.level = Preferences::Instance()->Level();
    ++plays_;
    // The level's panels come up in its first frames: look before touching anything.
    settling_ = 2;
}

void Autopilot::input_phase() {
    if (state_ != State::Engaged) return;
    std::string key;
    if (player_pressed_a_key(key)) {
        hand_over("key " + key);
        return;
    }
    GameManager* gm = GameManager::instance.get();
    if (gm && game_.get() != gm) new_play(*gm);
    if (!gm && driver_) {
        // The level's scene has gone (a menu, the loading screen).
        hands_.let_go();
        driver_.reset();
    }
    const bool panel_up = panels_.look(settling_ > 0);
    if (!gm) return;
    if (settling_ > 0) {
        // The level that plays is the one the level manager settled on (a saved 13 plays 12).
        if (const LevelManager* lm = gm->levelManager.get(); lm && lm->curLevel >= 1) play_.level = lm->course ? 0 : lm->curLevel;
        --settling_;
        return;
    }

    if (play_.result.empty() && (gm->isCompleted || gm->isOver)) {
        // The first of the two endings is the one whose panel shows.
        const bool won = gm->isCompleted && (!gm->isOver || (gm->pnLevelComplete && gm->pnLevelComplete->active_self()));
        play_.result = won ? "complete" : "failed";
        play_.seconds = gm->PlaySeconds();
        play_.cause = gm->FailCause();
        if (won && !play_.legs.empty()) play_.legs.back().done = true;
        char line[160];
        // Level 0 is a player's course.
        const std::string what = play_.level > 0 ? "level " + std::to_string(play_.level) : std::string("course");
        std::snprintf(line, sizeof line, "autopilot: %s %s after %.1f s", what.c_str(), won ? "complete" : "lost",
                      play_.seconds);
        engine::log(line);
        hands_.let_go();
        driver_.reset();
    }
    if (!play_.result.empty()) return;
    follow_route(panel_up);
}

void Autopilot::follow_route(bool panel_up) {
    engine::GameObject* v = FollowedVehicle();
    if (!v || !v->active_in_hierarchy()) {
        // Nothing to drive in view (a cut-scene, an end view): hands off the controls.
        hands_.let_go();
        return;
    }
    LevelRoute* route = engine::find_first<LevelRoute>();
    if (!route || route->legs.empty()) {
        if (!said_no_route_) engine::log("autopilot: this level has no route to go by");
        said_no_route_ = true;
        return;
    }
    play_.route = true;
    const std::string path = v->path();
    const int n = static_cast<int>(route->legs.size());
    int k = -1;
    for (int i = leg_ < 0 ? 0 : leg_; i < n && k < 0; ++i)
        if (route->legs[i].vehicle == path) k = i;
    for (int i = 0; i < n && k < 0; ++i)
        if (route->legs[i].vehicle == path) k = i;
    if (k < 0) {
        if (no_driver_ != path) engine::log("autopilot: the route has no leg for \"" + path + "\"");
        no_driver_ = path;
        hands_.let_go();
        driver_.reset();
        leg_ = -1;
        return;
    }
    if (k != leg_) {
        // A new vehicle to take: let go of the last one's controls first.
        hands_.let_go();
        leg_ = k;
        const RouteLeg& leg = route->legs[k];
        std::string why;
        driver_ = make_driver(leg, *v, why);
        if (!driver_) {
            engine::log_error("autopilot: " + why);
        } else {
            engine::log("autopilot: leg " + std::to_string(k + 1) + " of " + std::to_string(n) + ", the " + leg.kind +
                        " " + leg.vehicle);
            // The level handed over: the legs before are behind the player.
            for (LegTaken& before : play_.legs) before.done = true;
            play_.legs.push_back({k, leg.kind, leg.vehicle, -1, false});
        }
    }
    if (!driver_) return;
    if (driver_->vehicle() != v) {
        // The same path, another object (a scene reload): start the leg afresh.
        leg_ = -1;
        return;
    }
    // While a panel is up the hands are on the panel, and nothing moves in a paused game.
    if (panel_up || engine::time().scale <= 0) return;
    driver_->drive(hands_);
    hands_.show();
    if (!play_.legs.empty()) {
        LegTaken& taken = play_.legs.back();
        if (taken.started < 0) taken.started = engine::time().now;
        taken.done = taken.done || driver_->arrived();
    }
}

void Autopilot::physics_step(double dt) {
    if (state_ == State::Engaged && driver_) driver_->watch(dt);
}

std::string Autopilot::status() const {
    if (state_ == State::Off) return "off";
    if (state_ == State::HandedOver) return "handed over (" + why_ + ")";
    if (!play_.result.empty())
        return (play_.level > 0 ? "level " + std::to_string(play_.level) : std::string("course")) + " " + play_.result;
    if (!driver_) return "waiting";
    return "leg " + std::to_string(leg_ + 1) + ": " + driver_->status();
}
