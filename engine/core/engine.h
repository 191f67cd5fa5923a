// The engine: scenes, the frame loop, time, delayed calls and routines.
//
// One frame (step), in this order:
//   1. perform a scene load requested during the previous frame
//   2. input: devices or the headless script; UI events fire here
//   3. start hooks that are due
//   4. physics: fixed steps of game time (on_physics_step, world step, contacts)
//   5. on_frame
//   6. delayed calls and routines that are due
//   7. on_late_frame
//   8. draw (window mode)
//   9. destroy what was marked this frame
//
// Exactly one Engine exists at a time; Engine::current() reaches it, and the free
// functions below are short forms for scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

struct TypeInfo;
class Input;

struct Time {
    double delta = 0;           // scaled frame time (the step length inside physics)
    double unscaled_delta = 0;  // real frame time, clamped to max_delta
    double fixed_delta = 0.02;  // physics step length, in game time
    double smooth_delta = 0;    // running average of delta
    double now = 0;             // scaled game time since start
    double unscaled_now = 0;    // run time since start
    double scale = 1;           // global time scale; 0 halts physics, waits and delayed calls
    double max_delta = 1.0 / 3.0;
    long long frame = 0;        // frames stepped so far (the current one included)
    bool in_physics = false;
};

// An engine service that takes part in the frame (physics, input devices, audio, drawing).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void input_phase() {}                 // step 2
    virtual void physics_step(double /*dt*/) {}   // step 4, after every on_physics_step
    virtual void late_phase() {}                  // after step 7, before drawing
    virtual void draw_phase() {}                  // step 8
};

// How a scene of the build order is made: from a file, or by a function (tests).
struct SceneSource {
    std::string name;
    std::string file;                                   // scene file, when not built in code
    std::function<void(Scene&)> build;                  // used when set
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // --- scenes ------------------------------------------------------------------------
    void set_build_order(std::vector<SceneSource> order);
    const std::vector<SceneSource>& build_order() const { return build_order_; }
    // Reads scenes/build.json style files: {"scenes": ["Name", {"name": .., "file": ..}]}.
    bool load_build_order_file(const std::string& path, std::string& error);
    // Requests a load, performed at the start of the next frame. The caller's own
    // operation still runs to its end. False (with a log line) for an unknown scene.
    bool load_scene(std::string_view name);
    bool load_scene(int build_index);
    // Builds and activates a scene now (start-up, tests). False when it cannot be built.
    bool load_scene_now(std::string_view name, std::string* error = nullptr);
    // A scene of the build order already built from its file (the runner's check of every
    // scene before a run), used by the next load of that scene instead of building it again.
    void keep_built_scene(std::unique_ptr<Scene> scene);
    Scene& active_scene() { return *active_; }
    Scene& keep_alive_scene() { return *keep_alive_; }
    void keep_alive(GameObject& go);
    bool load_pending() const { return pending_load_.has_value(); }

    // --- frames ------------------------------------------------------------------------
    void step(double dt);
    // Steps frames of `dt` until `seconds` of run time have passed.
    void run_for(double seconds, double dt = 1.0 / 60.0);
    Time& time() { return time_; }
    void set_time_scale(double s) { time_.scale = s < 0 ? 0 : s; }
    bool audio_paused() const { return audio_paused_; }
    void set_audio_paused(bool p) { audio_paused_ = p; }

    // --- finding -----------------------------------------------------------------------
    template <class T>
    T* find_first() {
        for (Component* c : scene_components())
            if (c->game_object().active_in_hierarchy() && !c->is_destroyed())
                if (auto* t = component_cast<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_all() {
        std::vector<T*> out;
        for (Component* c : scene_components())
            if (c->game_object().active_in_hierarchy() && !c->is_destroyed())
                if (auto* t = component_cast<T>(c)) out.push_back(t);
        return out;
    }
    Component* find_first_of(const TypeInfo& type);
    // Object by path in the keep-alive scene, then the active scene.
    GameObject* find_object(std::string_view path);

    // --- services ----------------------------------------------------------------------
    template <class T>
    T& subsystem() {
        auto it = subsystems_.find(typeid(T));
        if (it != subsystems_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>();
        T& ref = *s;
        subsystems_.emplace(typeid(T), std::move(s));
        subsystem_order_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* find_subsystem() {
        auto it = subsystems_.find(typeid(T));
        return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    Input& input();

    // --- internals used by objects, components and routines ---------------------------
    void hierarchy_changed() { flat_dirty_ = true; }
    void queue_start(Component& c);
    void add_invoke(Component& owner, double seconds, std::function<void()> fn);
    void cancel_invokes(Component& owner);
    void start_routine(Component& owner, Routine routine);
    void stop_routines_of(Component& owner);
    void stop_routines_below(GameObject& go);  // owners no longer active in the hierarchy
    void mark_for_destroy(GameObject& go);
    void mark_for_destroy(Component& c);
    // Runs create/enable hooks of a freshly built scene in file order.
    void awaken(Scene& scene);
    RoutineState* resuming_routine() const { return resuming_; }

    // Every component in scene order (rebuilt after hierarchy changes).
    const std::vector<Component*>& scene_components();
    // The same list, kept alive for a walk even if the hierarchy changes meanwhile.
    std::shared_ptr<const std::vector<Component*>> components_snapshot();

private:
    void awaken_object(GameObject& go);
    void awaken_component(Component& c);
    void finish(RoutineState& st);
    static void leave_owner(RoutineState& st);
    void mark_tree(GameObject& go);
    void run_destroy_hooks(GameObject& go);
    void cancel_invokes_below(GameObject& go);
    void purge_dead();
    void perform_load();
    void run_starts();
    void run_physics();
    void run_invokes();
    void run_routines();
    void sweep_destroyed();
    void resume(RoutineState& st);
    void destroy_now(GameObject& go);
    void destroy_component_now(Component& c);
    void unload_active();
    std::unique_ptr<Scene> build_scene(size_t index, std::string* error);
    std::unique_ptr<Scene> built_ahead_;

    Time time_;
    double physics_accumulator_ = 0;
    bool audio_paused_ = false;

    std::vector<SceneSource> build_order_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> keep_alive_;
    std::optional<size_t> pending_load_;

    std::shared_ptr<std::vector<Component*>> flat_;
    bool flat_dirty_ = true;
    // The started ones of flat_, in its order: what the frame's hooks walk. Nothing starts
    // outside the frame's start step, and nothing stops having started, so a hook pass over
    // these calls exactly what a pass over all would (a level's idle roots are never walked).
    // One list per hook: only the started components whose class has that hook.
    std::shared_ptr<std::vector<Component*>> started_frame_, started_late_, started_physics_;
    bool started_dirty_ = true;
    std::shared_ptr<const std::vector<Component*>> started_snapshot(Component::Hooks hook);

    std::vector<Component*> start_queue_;

    struct Invoke {
        double due;
        long long seq;
        long long frame;
        Component* owner;
        std::shared_ptr<LifeToken> token;
        std::function<void()> fn;
    };
    std::vector<Invoke> invokes_;
    long long invoke_seq_ = 0;

    // Routine records come from blocks of the engine's own, handed back when swept: a level
    // switched off stops thousands at once, and that must not be thousands of scattered
    // frees. Under the address checker each record is its own allocation, so a record used
    // after it was swept is still caught.
    class RoutinePool {
    public:
        RoutinePool() = default;
        RoutinePool(const RoutinePool&) = delete;
        RoutinePool& operator=(const RoutinePool&) = delete;
        RoutineState* take();
        void give(RoutineState* st);

    private:
        std::vector<std::unique_ptr<RoutineState[]>> blocks_;
        std::vector<RoutineState*> free_;
    };
    RoutinePool routine_pool_;
    std::vector<RoutineState*> routines_;  // in start order; records from routine_pool_
    std::uint64_t next_routine_seq_ = 0;
    RoutineState* resuming_ = nullptr;

    std::vector<Ref<GameObject>> destroy_objects_;
    std::vector<Ref<Component>> destroy_components_;

    std::unordered_map<std::type_index, std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Subsystem*> subsystem_order_;
    std::unique_ptr<Input> input_;
};

// --- short forms for scripts -------------------------------------------------------------
inline Engine& engine() { return Engine::current(); }
inline Time& time() { return Engine::current().time(); }
inline bool load_scene(std::string_view name) { return Engine::current().load_scene(name); }
inline bool load_scene(int index) { return Engine::current().load_scene(index); }
inline void keep_alive(GameObject& go) { Engine::current().keep_alive(go); }
inline void set_time_scale(double s) { Engine::current().set_time_scale(s); }
inline void set_audio_paused(bool p) { Engine::current().set_audio_paused(p); }
template <class T>
T* find_first() {
    return Engine::current().find_first<T>();
}
template <class T>
std::vector<T*> find_all() {
    return Engine::current().find_all<T>();
}

}  // namespace engine
