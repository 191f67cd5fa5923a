// PilotHands: everything the autopilot touches, and only what a player's hands can touch:
// the virtual axes and buttons that the sticks, pedals and keys set, the throttle lever (a
// scrollbar, moved as a drag moves it) and the on-screen buttons it holds down.
//
//   axis("Mouse Y", 0.3)          a stick or pedal axis, -1..1, held there until changed
//   button("Fire1", true)         a virtual button ("Fire1" air brakes, "Space" handbrake)
//   lever(path, 0.8)              the throttle lever at `path`
//   hold(path, true)              an on-screen Button pressed (press event) or let go
//   show()                        once a frame: the on-screen sticks and buttons of what it
//                                 holds are held the same way (a demo shows the knob move)
//   let_go()                      every axis back to 0, every button and on-screen button
//                                 released, all in this call; the lever stays where it is,
//                                 as a lever does
//
// Calls are cheap; a value that does not change is not written again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class OnScreenButton;
class OnScreenStick;
}  // namespace engine

class PilotHands {
public:
    void axis(const std::string& name, float value);
    void button(const std::string& name, bool held);
    // False when there is no such lever or it takes no input now.
    bool lever(const std::string& path, float value);
    // Where the lever at `path` stands (0..1), or `fallback` when there is none.
    static float lever_at(const std::string& path, float fallback);
    // True when the on-screen button is held (after this call) as asked.
    bool hold(const std::string& path, bool held);
    bool holding(const std::string& path) const;
    // Whether it holds the virtual button `name` (directly or by an on-screen button).
    bool holds_button(const std::string& name) const;

    void show();
    void let_go();
    // Forgets what it held without touching anything (the engine it held them in is gone).
    void forget();

private:
    std::map<std::string, float> axes_;
    std::map<std::string, bool> buttons_;
    std::map<std::string, bool> held_;  // on-screen buttons by path
    std::vector<engine::Ref<engine::OnScreenStick>> sticks_;     // held by show()
    std::vector<engine::Ref<engine::OnScreenButton>> pressed_;  // held by show()
};
