// A test script that writes every hook it receives to the log as "<name>:<hook>".
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace skyrun_test {

// The hooks below all report through note, so a test can compare log lines to see which ran and in
// what order.
class Recorder : public engine::Component {
public:
    std::string label = "r";
    // Silences only the three per-frame hooks; creation, enabling, start and destruction are still
    // logged.
    bool log_frames = true;
    int int_value = 0;

    void note(const std::string& what) { engine::log(label + ":" + what); }

    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_start() override { note("start"); }
    void on_physics_step() override {
        if (log_frames) note("physics");
    }
    void on_frame() override {
        if (log_frames) note("frame");
    }
    void on_late_frame() override {
        if (log_frames) note("late");
    }
    void on_destroy() override { note("destroy"); }

    void Poke() { note("poke"); }
    // The argument becomes part of the line: with label "r", a call with 7 logs "r:poke 7".
    void PokeWith(int v) { note("poke " + std::to_string(v)); }
};

}  // namespace skyrun_test
