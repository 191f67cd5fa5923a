// Component: the base of every script and every engine component.
//
// Hooks (all optional; see the frame order in engine.h):
//   on_create            once, when its object is first active in the hierarchy
//   on_enable/disable    when it becomes enabled-and-active / stops being so
//   on_start             once, at the start of its first frame enabled and active
//   on_physics_step      every physics step (time().delta is the step length there)
//   on_frame             every frame
//   on_late_frame        every frame, after routines and delayed calls
//   on_trigger_*         trigger contacts, with the other collider
//   on_collision_*       solid contacts
//   on_destroy           when it or its object is destroyed
//
// Start, frame, physics, late, trigger and collision hooks run only while the component
// is enabled, its object active in the hierarchy, and its on_start has run.
#pragma once

#include <type_traits>
#include <typeinfo>

#include <vector>

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;

    // The scene's `enabled` flag; changing it runs on_enable / on_disable.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and its object active in the hierarchy (and not being destroyed).
    bool is_active_and_enabled() const;
    bool is_destroyed() const { return destroyed_; }

    // Registered type (null for unregistered helper components).
    const TypeInfo* type_info() const { return type_; }
    void set_type_info(const TypeInfo* t) { type_ = t; }

    // Runs `op` once after `seconds` of scaled game time. Cancelled when this component
    // is destroyed; not stopped by deactivation.
    template <class C>
    void invoke(double seconds, void (C::*op)()) {
        C* self = static_cast<C*>(this);
        invoke_fn(seconds, [self, op] { (self->*op)(); });
    }
    void invoke_fn(double seconds, std::function<void()> fn);
    void cancel_invokes();

    // Starts a routine at once, up to its first wait. It ends when this object (or an
    // ancestor) is deactivated or destroyed. Starting one on an inactive object logs an
    // error and does nothing.
    void start_routine(Routine routine);
    void stop_all_routines();

    template <class T>
    T* get_component() const;

    // --- hooks -----------------------------------------------------------------------
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_start() {}
    virtual void on_physics_step() {}
    virtual void on_frame() {}
    virtual void on_late_frame() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_begin(Collision&) {}
    virtual void on_collision_end(Collision&) {}
    virtual void on_destroy() {}

    // Whether the per-frame hooks should reach this component now.
    bool runs() const { return started_ && live_ && !destroyed_; }

    // The per-frame hooks its class has of its own (see hooks_of): a component with none
    // is not walked by those passes at all. Unknown classes count as having all three.
    enum Hooks : unsigned char { kFrameHook = 1, kLateFrameHook = 2, kPhysicsHook = 4, kAllHooks = 7 };
    unsigned char hooks() const { return hooks_; }
    void set_hooks(unsigned char h) { hooks_ = h; }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoader;

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;       // on_enable delivered and not yet matched by on_disable
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;  // marked for destruction
    unsigned char hooks_ = kAllHooks;
    // Its routines still running, so stopping them is a walk of its own, not of every
    // routine (each knows its place here: RoutineState::owner_index).
    std::vector<struct RoutineState*> routines_;
};

// Which per-frame hooks C (or a base of it below Component) declares: an inherited one is
// Component's own, which does nothing.
template <class C>
constexpr unsigned char hooks_of() {
    unsigned char h = 0;
    if (!std::is_same_v<decltype(&C::on_frame), void (Component::*)()>) h |= Component::kFrameHook;
    if (!std::is_same_v<decltype(&C::on_late_frame), void (Component::*)()>) h |= Component::kLateFrameHook;
    if (!std::is_same_v<decltype(&C::on_physics_step), void (Component::*)()>) h |= Component::kPhysicsHook;
    return h;
}

// dynamic_cast<T*>(c), remembered per class of component and per thread. The cast walks the
// class's bases comparing their names, and the frame loop asks the same of the same classes
// every frame (a sound finding its source, a readout asking what it follows). A class that
// is a T is so for every component of it, and static_cast reaches the same T from its one
// Component. A T that static_cast cannot reach (not derived from Component) is always cast.
template <class T>
T* component_cast(Component* c) {
    if constexpr (requires(Component* p) { static_cast<T*>(p); }) {
        struct Seen {
            const std::type_info* type;
            bool is;
        };
        constexpr unsigned kSeen = 16;
        thread_local Seen seen[kSeen];
        thread_local unsigned count = 0, next = 0;
        const std::type_info* type = &typeid(*c);
        for (unsigned i = 0; i < count; ++i)
            if (seen[i].type == type) return seen[i].is ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        seen[count < kSeen ? count++ : next++ % kSeen] = Seen{type, t != nullptr};
        return t;
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace engine
