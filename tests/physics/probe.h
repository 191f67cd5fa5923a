// Test helpers: a script that writes every contact hook it receives to the log.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace physics_test {

// Logs "<own name>:<hook>:<other object's name>:<other's tag>".
class PhysicsProbe : public engine::Component {
public:
    void on_trigger_enter(engine::Collider& o) override { note("enter", o.game_object()); }
    void on_trigger_stay(engine::Collider& o) override { note("stay", o.game_object()); }
    void on_trigger_exit(engine::Collider& o) override { note("exit", o.game_object()); }
    void on_collision_begin(engine::Collision& c) override {
        note("begin", *c.game_object);
        last_begin = c;
    }
    void on_collision_end(engine::Collision& c) override {
        note("end", *c.game_object);
        last_end = c;
    }
    engine::Collision last_begin, last_end;

private:
    void note(const char* what, engine::GameObject& other);
};

}  // namespace physics_test
