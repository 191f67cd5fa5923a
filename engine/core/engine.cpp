/*
 * Drives a world of scenes, objects and components one frame at a time and owns their life cycle
 * from create hook to release. A step moves the clock, then runs a pending scene load, input,
 * starts, fixed physics steps, frame hooks, delayed calls, routines, late hooks and drawing, and
 * ends by sweeping what was marked for destruction. Hook passes walk shared snapshots filtered
 * from one flat component list, so hooks may change the hierarchy while a pass runs. Destruction
 * has two stages: marking silences an object at once, and the sweep later runs its hooks and frees
 * it.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/json_file.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Slack for sums of floating point steps. Ten additions of 0.1 give 0.9999999999999999, and a
// timer due at 1.0 must still count as reached on that frame.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

Engine::Engine() {
    if (g_current) {
        std::fprintf(stderr, "engine: only one Engine may exist at a time\n");
        std::abort();
    }
    g_current = this;
    // Neither of these scenes goes through awaken(), so awake_ is set by hand. Build index -1
    // matches no entry of the build order.
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->awake_ = true;
    keep_alive_ = std::make_unique<Scene>("KeepAlive", -1);
    keep_alive_->awake_ = true;
    input_ = std::make_unique<Input>();
    debug_log().set_clock([this](int64_t& frame, double& t) {
        frame = time_.frame;
        t = time_.now;
    });
}

Engine::~Engine() {
    // Scenes go before the services their components talk to (physics world, audio).
    unload_active();
    {
        // destroy_now erases from roots_, and a destroy hook may take another root with it, so the
        // loop walks a snapshot of Refs and skips those that have gone null.
        std::vector<Ref<GameObject>> roots;
        for (auto& r : keep_alive_->roots_) roots.push_back(r.get());
        for (auto& r : roots)
            if (r) destroy_now(*r);
    }
    // A finished routine keeps its record here, with an empty handle, until run_routines next
    // clears the list. Hence the handle test: only frames still suspended are destroyed, while
    // each record goes back to the pool.
    for (RoutineState* st : routines_) {
        if (st->handle) st->handle.destroy();
        routine_pool_.give(st);
    }
    routines_.clear();
    invokes_.clear();
    active_.reset();
    keep_alive_.reset();
    subsystem_order_.clear();
    subsystems_.clear();
    debug_log().set_clock(nullptr);
    g_current = nullptr;
}

Engine& Engine::current() {
    assert(g_current && "no Engine exists: create one first (tests: engine::Engine e;)");
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

Input& Engine::input() { return *input_; }

// --- scenes ------------------------------------------------------------------------------

void Engine::set_build_order(std::vector<SceneSource> order) {
    build_order_ = std::move(order);
    // A scene built ahead is matched by its index, which means nothing in a new order.
    built_ahead_.reset();
}

// Entries are gathered in a local list and swapped in at the end, so a malformed file leaves the
// previous order untouched. Scene files are found relative to the order file: for
// "data/order.json", the entry "Menu" becomes "data/Menu.json". A path without a slash uses the
// current directory.
bool Engine::load_build_order_file(const std::string& path, std::string& error) {
    nlohmann::json doc;
    if (!read_json_file(path, kBuildOrderFileCap, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = path + ": expected {\"scenes\": [...]}";
        return false;
    }
    const std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    std::vector<SceneSource> order;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const auto& s = doc["scenes"][i];
        SceneSource src;
        if (s.is_string()) {
            src.name = s.get<std::string>();
            src.file = dir + "/" + src.name + ".json";
        } else if (s.is_object() && s.contains("name") && s["name"].is_string()) {
            src.name = s["name"].get<std::string>();
            src.file = dir + "/" + (s.contains("file") && s["file"].is_string() ? s["file"].get<std::string>()
                                                                               : src.name + ".json");
        } else {
            error = path + ": at /scenes/" + std::to_string(i) + ": expected a scene name or {\"name\", \"file\"}";
            return false;
        }
        order.push_back(std::move(src));
    }
    build_order_ = std::move(order);
    return true;
}

// Only records the request; the next step() carries it out. A second request before then replaces
// the first, an unknown name leaves an earlier request standing, and of two scenes with the same
// name the first in the order wins.
bool Engine::load_scene(std::string_view name) {
    for (size_t i = 0; i < build_order_.size(); ++i)
        if (build_order_[i].name == name) {
            pending_load_ = i;
            return true;
        }
    log_error("scene: no scene named \"" + std::string(name) + "\" in the build order");
    return false;
}

bool Engine::load_scene(int build_index) {
    if (build_index < 0 || static_cast<size_t>(build_index) >= build_order_.size()) {
        log_error("scene: no scene at build index " + std::to_string(build_index));
        return false;
    }
    pending_load_ = static_cast<size_t>(build_index);
    return true;
}

void Engine::keep_built_scene(std::unique_ptr<Scene> scene) { built_ahead_ = std::move(scene); }

// The scene built ahead is moved out whether or not its index fits, so it is offered once. Null
// comes back only when a scene file fails to load; a build callback has no way to report failure.
// The index must lie inside build_order_.
std::unique_ptr<Scene> Engine::build_scene(size_t index, std::string* error) {
    // Only ever for the first load: any other load finds it stale and drops it.
    if (auto ahead = std::move(built_ahead_); ahead && ahead->build_index() == static_cast<int>(index)) return ahead;
    const SceneSource& src = build_order_[index];
    auto scene = std::make_unique<Scene>(src.name, static_cast<int>(index));
    if (src.build) {
        src.build(*scene);
        return scene;
    }
    std::string err;
    if (!SceneLoader::load_file(src.file, *scene, err)) {
        if (error) *error = err;
        return nullptr;
    }
    return scene;
}

// Loads during the call instead of at the next step. The new scene is built before the old one is
// unloaded, so a failure costs nothing. A request already queued by load_scene stays queued and
// replaces this scene at the next step.
bool Engine::load_scene_now(std::string_view name, std::string* error) {
    for (size_t i = 0; i < build_order_.size(); ++i) {
        if (build_order_[i].name != name) continue;
        std::string err;
        auto scene = build_scene(i, &err);
        if (!scene) {
            log_error("scene: " + err);
            if (error) *error = err;
            return false;
        }
        unload_active();
        active_ = std::move(scene);
        hierarchy_changed();
        awaken(*active_);
        return true;
    }
    const std::string err = "no scene named \"" + std::string(name) + "\" in the build order";
    log_error("scene: " + err);
    if (error) *error = err;
    return false;
}

void Engine::perform_load() {
    const size_t index = *pending_load_;
    // Cleared before building, so a refused file is not tried again every frame, and a load
    // requested by a hook during this one survives for the next frame.
    pending_load_.reset();
    std::string err;
    auto scene = build_scene(index, &err);
    if (!scene) {
        // A refused file leaves the current scene running rather than an empty world.
        log_error("scene: " + err);
        return;
    }
    unload_active();
    active_ = std::move(scene);
    hierarchy_changed();
    awaken(*active_);
}

void Engine::unload_active() {
    if (!active_) return;
    // The roots go through the sweep on their own, in one pass: what was marked before
    // waits for the end of the frame as it would have, and so do marks the unload's hooks make.
    auto waiting_objects = std::move(destroy_objects_);
    auto waiting_components = std::move(destroy_components_);
    destroy_objects_.clear();
    destroy_components_.clear();
    destroy_objects_.reserve(active_->roots_.size());
    // Roots are queued directly because mark_for_destroy ignores objects already marked, and those
    // must go now too. Their older entries in waiting_objects are Refs, which turn null and are
    // skipped by the later sweep.
    for (auto& r : active_->roots_) destroy_objects_.emplace_back(r.get());
    sweep_destroyed();
    waiting_objects.insert(waiting_objects.end(), destroy_objects_.begin(), destroy_objects_.end());
    waiting_components.insert(waiting_components.end(), destroy_components_.begin(), destroy_components_.end());
    destroy_objects_ = std::move(waiting_objects);
    destroy_components_ = std::move(waiting_components);
    active_->roots_.clear();
    hierarchy_changed();
}

// Moves the whole tree that holds the object, since only roots belong to a scene's list. Ownership
// passes from one list to the other without freeing anything. An object already kept alive, or
// whose root has no scene, is left as it is.
void Engine::keep_alive(GameObject& go) {
    GameObject& root = go.root();
    if (root.scene_ == keep_alive_.get()) return;
    Scene* from = root.scene_;
    if (!from) return;
    for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it) {
        if (it->get() != &root) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        from->roots_.erase(it);
        owned->set_scene_recursive(keep_alive_.get());
        keep_alive_->roots_.push_back(std::move(owned));
        hierarchy_changed();
        return;
    }
}

// Works parent first: an object's components, then its children in order. The loops index and read
// the size again each time because a hook may add components or children, which can reallocate the
// vector. Visiting a component twice does no harm, as awaken_component checks its flags.
void Engine::awaken_object(GameObject& go) {
    if (!go.active_in_hierarchy() || go.is_destroyed()) return;
    const auto& comps = go.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->is_destroyed()) continue;
        awaken_component(*c);
    }
    const auto& children = go.children();
    for (size_t i = 0; i < children.size(); ++i) awaken_object(*children[i]);
}

// Each flag is set before its hook, so a hook that leads back here cannot run twice. A disabled
// component still gets on_create.
void Engine::awaken_component(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        c.on_create();
    }
    // Tested after on_create, which may itself have disabled the component, deactivated its object
    // or destroyed it.
    if (c.owner_->active_in_hierarchy_ && c.enabled_ && !c.live_ && !c.destroyed_) {
        c.live_ = true;
        c.on_enable();
        queue_start(c);
    }
}

void Engine::awaken(Scene& scene) {
    scene.awake_ = true;
    // A create hook may move its root to the keep-alive scene: walk a snapshot.
    std::vector<Ref<GameObject>> roots;
    roots.reserve(scene.roots_.size());
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* g = r.get()) awaken_object(*g);
}

// --- finding ----------------------------------------------------------------------------

static void collect(const GameObject& go, std::vector<Component*>& out) {
    // Depth first, an object's components before those of its children. The started lists keep
    // this order, so it is also the order in which the per-frame hooks run.
    for (auto& c : go.components()) out.push_back(c.get());
    for (auto& ch : go.children()) collect(*ch, out);
}

// A change builds a new vector instead of editing the old one, because a running pass may still
// hold the old one through its shared_ptr. The started lists are filtered from this one, so they
// become stale with it.
const std::vector<Component*>& Engine::scene_components() {
    if (flat_dirty_) {
        auto fresh = std::make_shared<std::vector<Component*>>();
        fresh->reserve(flat_ ? flat_->size() : 64);
        for (auto& r : keep_alive_->roots_) collect(*r, *fresh);
        if (active_)
            for (auto& r : active_->roots_) collect(*r, *fresh);
        flat_ = std::move(fresh);
        flat_dirty_ = false;
        started_dirty_ = true;
    }
    return *flat_;
}

// Returns the started components that have the given hook. The caller's shared_ptr keeps its list
// unchanged if hooks cause a rebuild, so a component started during a pass joins the next one. One
// that is disabled or marked during the pass is still listed, which is why callers test runs().
std::shared_ptr<const std::vector<Component*>> Engine::started_snapshot(Component::Hooks hook) {
    const std::vector<Component*>& all = scene_components();
    if (started_dirty_ || !started_frame_) {
        auto frame = std::make_shared<std::vector<Component*>>();
        auto late = std::make_shared<std::vector<Component*>>();
        auto physics = std::make_shared<std::vector<Component*>>();
        for (Component* c : all) {
            if (!c->started_) continue;
            if (c->hooks_ & Component::kFrameHook) frame->push_back(c);
            if (c->hooks_ & Component::kLateFrameHook) late->push_back(c);
            if (c->hooks_ & Component::kPhysicsHook) physics->push_back(c);
        }
        started_frame_ = std::move(frame);
        started_late_ = std::move(late);
        started_physics_ = std::move(physics);
        started_dirty_ = false;
    }
    switch (hook) {
        case Component::kFrameHook: return started_frame_;
        case Component::kLateFrameHook: return started_late_;
        default: return started_physics_;
    }
}

std::shared_ptr<const std::vector<Component*>> Engine::components_snapshot() {
    // Called for its side effect: it rebuilds flat_ when stale.
    scene_components();
    return flat_;
}

// Climbs from each component's registered type through its base types, so a derived component
// matches a search for its base. Disabled components count too; only inactive objects and
// destroyed components are passed over. A component without type info cannot match.
Component* Engine::find_first_of(const TypeInfo& type) {
    for (Component* c : scene_components()) {
        if (!c->game_object().active_in_hierarchy() || c->is_destroyed()) continue;
        for (const TypeInfo* t = c->type_info(); t;
             t = t->base_type ? Registry::instance().find(*t->base_type) : nullptr)
            if (t == &type) return c;
    }
    return nullptr;
}

GameObject* Engine::find_object(std::string_view path) {
    if (GameObject* g = keep_alive_->find(path)) return g;
    return active_ ? active_->find(path) : nullptr;
}

// --- frame ------------------------------------------------------------------------------

void Engine::run_for(double seconds, double dt) {
    // Counts unscaled time, so a time scale of 0 does not stall the loop; dt must be above zero
    // for it to end. The slack stops rounding from adding a step: one second in steps of 0.1 takes
    // ten, not eleven.
    const double end = time_.unscaled_now + seconds - kTimeEpsilon;
    while (time_.unscaled_now < end) step(dt);
}

void Engine::step(double dt) {
    dt = std::clamp(dt, 0.0, time_.max_delta);
    ++time_.frame;
    time_.unscaled_delta = dt;
    time_.unscaled_now += dt;
    time_.delta = dt * time_.scale;
    time_.now += time_.delta;
    // Moves a fifth of the way to the new delta each frame: from 0.020, a frame of 0.030 gives
    // 0.022. The first frame has no past to blend with and seeds the value.
    time_.smooth_delta = time_.frame == 1 ? time_.delta : time_.smooth_delta + (time_.delta - time_.smooth_delta) * 0.2;

    // 1. A load asked for last frame happens first, so this frame runs the new scene.
    if (pending_load_) perform_load();

    // 2. Input before anything reads it; UI events fire here in the order they happened.
    input_->begin_frame();
    for (size_t i = 0; i < subsystem_order_.size(); ++i) subsystem_order_[i]->input_phase();

    // 3. Starts: a component switched on by this frame's input starts in this frame.
    run_starts();

    // 4. Physics in fixed steps of game time; a time scale of 0 runs none.
    run_physics();

    // 5. Frame hooks, with the (possibly zero) scaled delta.
    {
        auto list = started_snapshot(Component::kFrameHook);
        for (Component* c : *list)
            if (c->runs()) c->on_frame();
    }

    // 6. Timers: delayed calls, then routines, in scaled game time.
    run_invokes();
    run_routines();

    // 7. Late hooks see everything that moved this frame (cameras).
    {
        auto list = started_snapshot(Component::kLateFrameHook);
        for (Component* c : *list)
            if (c->runs()) c->on_late_frame();
    }
    for (size_t i = 0; i < subsystem_order_.size(); ++i) subsystem_order_[i]->late_phase();

    // 8. Draw (window mode only).
    for (size_t i = 0; i < subsystem_order_.size(); ++i) subsystem_order_[i]->draw_phase();

    // 9. Destruction last, so nothing this frame met a half-removed object.
    sweep_destroyed();
    input_->end_frame();
}

// The flag keeps a component that is switched off and on again before its start from being queued
// twice.
void Engine::queue_start(Component& c) {
    if (c.started_ || c.start_queued_) return;
    c.start_queued_ = true;
    start_queue_.push_back(&c);
}

// Repeats until the queue is empty, so a component enabled by another's on_start also starts in
// this frame. The batch holds Refs because an on_start may free a component that comes later in
// it.
void Engine::run_starts() {
    while (!start_queue_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.reserve(start_queue_.size());
        for (Component* c : start_queue_) batch.emplace_back(c);
        start_queue_.clear();
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the tests below, so a component disabled while it waited is dropped
            // here and can be queued again when it is next enabled.
            c->start_queued_ = false;
            if (c->started_ || c->destroyed_ || !c->live_) continue;
            c->started_ = true;
            started_dirty_ = true;
            c->on_start();
        }
    }
}

// Carries leftover time between frames. With a step of 0.02, a frame of 0.05 runs two steps and
// keeps 0.01; the next frame of 0.05 then has 0.06 and runs three.
void Engine::run_physics() {
    physics_accumulator_ += time_.delta;
    const double step = time_.fixed_delta;
    if (step <= 0) return;
    while (physics_accumulator_ + kTimeEpsilon >= step) {
        physics_accumulator_ -= step;
        const double saved = time_.delta;
        // Hooks read the step length from time().delta, so the frame's own delta is set aside and
        // put back after each step.
        time_.delta = step;
        time_.in_physics = true;
        {
            auto list = started_snapshot(Component::kPhysicsHook);
            for (Component* c : *list)
                if (c->runs()) c->on_physics_step();
        }
        for (size_t i = 0; i < subsystem_order_.size(); ++i) subsystem_order_[i]->physics_step(step);
        time_.in_physics = false;
        time_.delta = saved;
    }
    // The slack can grant a step that was up to 1e-7 short, which leaves a tiny negative
    // remainder.
    if (physics_accumulator_ < 0) physics_accumulator_ = 0;
}

// --- delayed calls ----------------------------------------------------------------------

void Engine::add_invoke(Component& owner, double seconds, std::function<void()> fn) {
    // The frame number keeps a call from running in the frame that asked for it, even with a delay
    // of zero. The life token tells later whether the owner pointer may still be followed.
    invokes_.push_back(Invoke{time_.now + seconds, invoke_seq_++, time_.frame, &owner,
                              owner.life_token(), std::move(fn)});
}

void Engine::cancel_invokes(Component& owner) {
    std::erase_if(invokes_, [&](const Invoke& i) { return i.owner == &owner; });
}

// Due calls are moved out before the first one runs, because a call may add or cancel others and
// change invokes_. They run by due time, then in the order they were added.
void Engine::run_invokes() {
    if (invokes_.empty()) return;
    std::vector<Invoke> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->frame < time_.frame && it->due <= time_.now + kTimeEpsilon) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(),
              [](const Invoke& a, const Invoke& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // The token comes first: once the owner has been freed, its destroyed_ flag must not be read.
    for (auto& inv : due)
        if (inv.token->alive && !inv.owner->destroyed_) inv.fn();
}

// --- routines ---------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    // Rethrown only to learn its type and message. Nothing escapes, so one failing routine does
    // not end the frame, and resume() then frees it.
    try {
        throw;
    } catch (std::exception& e) {
        log_error(std::string("routine: stopped by an exception: ") + e.what());
    } catch (...) {
        log_error("routine: stopped by an exception");
    }
    if (state) state->stopped = true;
}

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* st = h.promise().state;
    Engine& e = Engine::current();
    st->wait = WaitKind::Seconds;
    st->wake_at = e.time().now + seconds;
    st->waited_in_frame = e.time().frame;
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* st = h.promise().state;
    st->wait = WaitKind::Frame;
    st->waited_in_frame = Engine::current().time().frame;
}

void UntilDoneAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* st = h.promise().state;
    st->wait = WaitKind::Pollable;
    st->pollable = pollable;
    st->waited_in_frame = Engine::current().time().frame;
}

void Engine::start_routine(Component& owner, Routine routine) {
    if (!owner.owner_ || !owner.owner_->active_in_hierarchy() || owner.destroyed_) {
        log_error("routine: cannot start a routine on inactive object '" +
                  (owner.owner_ ? owner.owner_->name : std::string("?")) + "'");
        return;  // the Routine's destructor frees the frame
    }
    Routine::Handle handle = routine.release();
    if (!handle) return;
    RoutineState* st = routine_pool_.take();
    st->handle = handle;
    st->owner = &owner;
    st->owner_token = owner.life_token();
    st->handle.promise().state = st;
    st->seq = next_routine_seq_++;
    // The record enters both lists before it first runs, since the routine may finish, start
    // others or stop its owner's routines before its first wait.
    st->owner_index = owner.routines_.size();
    owner.routines_.push_back(st);
    routines_.push_back(st);
    resume(*st);
}

#if defined(__SANITIZE_ADDRESS__)
#define SKYRUN_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYRUN_ADDRESS_CHECKED 1
#endif
#endif

RoutineState* Engine::RoutinePool::take() {
#ifdef SKYRUN_ADDRESS_CHECKED
    // One allocation per record lets the address checker catch use after release, which a pool
    // that reuses memory would hide.
    return new RoutineState();
#else
    if (free_.empty()) {
        constexpr size_t kBlock = 256;
        blocks_.push_back(std::make_unique<RoutineState[]>(kBlock));
        free_.reserve(blocks_.size() * kBlock);  // so handing records back never allocates
        RoutineState* b = blocks_.back().get();
        // Taken from the back: in address order, so records started together lie together.
        for (size_t i = kBlock; i-- > 0;) free_.push_back(b + i);
    }
    RoutineState* st = free_.back();
    free_.pop_back();
    return st;
#endif
}

void Engine::RoutinePool::give(RoutineState* st) {
#ifdef SKYRUN_ADDRESS_CHECKED
    delete st;
#else
    *st = RoutineState();  // lets go of its owner's token and what it waited on
    free_.push_back(st);
#endif
}

// Runs the routine to its next wait or its end. A routine may start another, so calls nest and
// resuming_ is saved and restored. One that gets itself stopped is only flagged while running,
// because its frame is in use; finish() destroys it here once control has returned.
void Engine::resume(RoutineState& st) {
    st.wait = WaitKind::None;
    st.pollable.reset();
    RoutineState* saved = resuming_;
    resuming_ = &st;
    st.running = true;
    st.handle.resume();
    st.running = false;
    resuming_ = saved;
    if (st.handle.done()) st.stopped = true;
    if (st.stopped) finish(st);
}

// Out of its owner's list (in constant time; the list's order does not matter).
void Engine::leave_owner(RoutineState& st) {
    if (!st.owner_token->alive) return;
    std::vector<RoutineState*>& list = st.owner->routines_;
    if (st.owner_index >= list.size() || list[st.owner_index] != &st) return;
    // The last entry fills the gap. Removing A from [A, B, C] gives [C, B], and C's owner_index
    // becomes 0. If the record is itself the last, it is written onto itself and popped.
    RoutineState* last = list.back();
    list[st.owner_index] = last;
    last->owner_index = st.owner_index;
    list.pop_back();
}

// Destroys the frame but leaves the record in routines_, since run_routines may be walking that
// list. The emptied handle tells it that the record can go back to the pool.
void Engine::finish(RoutineState& st) {
    if (st.handle && !st.running) {
        st.handle.destroy();
        st.handle = {};
        leave_owner(st);
    }
}

void Engine::stop_routines_of(Component& owner) {
    if (owner.routines_.empty()) return;
    if (owner.routines_.size() == 1) {  // the usual case: nothing to order, nothing to copy
        RoutineState* st = owner.routines_.front();
        if (!st->stopped && st->handle) {
            st->stopped = true;
            finish(*st);
        }
        return;
    }
    // In the order they were started, as they always stopped.
    std::vector<RoutineState*> list = owner.routines_;
    std::sort(list.begin(), list.end(), [](const RoutineState* a, const RoutineState* b) { return a->seq < b->seq; });
    for (RoutineState* st : list) {
        if (st->stopped || !st->handle) continue;
        st->stopped = true;
        finish(*st);
    }
}

// The count is fixed at the start: routines started during the pass have already run to their
// first wait and are not visited. Access is by index because starting one may reallocate the
// vector, and records are removed only after the loop so that positions hold.
void Engine::run_routines() {
    const size_t n = routines_.size();
    const double now = time_.now;
    const long long frame = time_.frame;
    for (size_t i = 0; i < n; ++i) {
        RoutineState* st = routines_[i];
        if (st->stopped || !st->handle || st->running) continue;
        if (st->waited_in_frame >= frame) continue;
        bool ready = false;
        switch (st->wait) {
            case WaitKind::Seconds: ready = now + kTimeEpsilon >= st->wake_at; break;
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Pollable: ready = !st->pollable || st->pollable->is_done(); break;
            case WaitKind::None: ready = false; break;
        }
        if (ready) resume(*st);
    }
    std::erase_if(routines_, [this](RoutineState* st) {
        if (st->handle) return false;
        routine_pool_.give(st);
        return true;
    });
}

// --- destruction ------------------------------------------------------------------------

void Engine::mark_tree(GameObject& go) {
    // The flags make runs() false, so the tree gets no further frame hooks though its memory stays
    // until the sweep. Marking a tree again is harmless and catches whatever was added since.
    go.destroyed_ = true;
    for (auto& c : go.components_) {
        c->destroyed_ = true;
        stop_routines_of(*c);
    }
    for (auto& ch : go.children_) mark_tree(*ch);
}

// Only the top of the tree is queued; its descendants are flagged and go with it. A child marked
// earlier has its own entry ahead of this one.
void Engine::mark_for_destroy(GameObject& go) {
    if (go.destroyed_) return;
    mark_tree(go);
    destroy_objects_.emplace_back(&go);
}

void Engine::mark_for_destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    stop_routines_of(c);
    destroy_components_.emplace_back(&c);
}

// Hooks come in matching pairs: on_disable goes only to a component whose on_enable ran,
// on_destroy only to one whose on_create ran. live_ is cleared first so that on_disable cannot be
// delivered twice.
void Engine::run_destroy_hooks(GameObject& go) {
    if (go.swept_) return;  // its hooks ran earlier in this sweep
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        stop_routines_of(*c);
        if (c->live_) {
            c->live_ = false;
            c->on_disable();
        }
        if (c->created_) c->on_destroy();
    }
    for (size_t i = 0; i < go.children_.size(); ++i) run_destroy_hooks(*go.children_[i]);
}

void Engine::destroy_now(GameObject& go) {
    // A hook may destroy this same object; the Ref then turns null and nothing of it may be
    // touched.
    Ref<GameObject> keep(&go);
    mark_tree(go);
    run_destroy_hooks(go);
    if (!keep) return;
    cancel_invokes_below(go);
    std::unique_ptr<GameObject> owned;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &go) {
                owned = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (go.parent_)
        take(go.parent_->children_);
    else if (go.scene_)
        take(go.scene_->roots_);
    // The object is already out of its list but not yet freed, which purge_dead needs because it
    // reads flags through raw pointers. Only then is the memory released.
    hierarchy_changed();
    purge_dead();
    owned.reset();
}

// Expects a component that is already marked, since purge_dead drops only start queue entries
// whose destroyed_ flag is set.
void Engine::destroy_component_now(Component& c) {
    Ref<Component> keep(&c);
    stop_routines_of(c);
    if (c.live_) {
        c.live_ = false;
        c.on_disable();
    }
    if (c.created_) c.on_destroy();
    if (!keep) return;
    cancel_invokes(c);
    GameObject* owner = c.owner_;
    auto& list = owner->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            hierarchy_changed();
            purge_dead();
            owned.reset();
            break;
        }
}

void Engine::cancel_invokes_below(GameObject& go) {
    std::erase_if(invokes_, [&](const Invoke& i) {
        return i.token->alive && i.owner->owner_ && i.owner->owner_->is_descendant_of(go);
    });
}

void Engine::purge_dead() {
    // Called before marked objects are freed: nothing may keep a raw pointer to them.
    std::erase_if(start_queue_, [](Component* c) { return c->destroyed_; });
    // The token is tested before the owner, whose memory may already be gone.
    std::erase_if(invokes_, [](const Invoke& i) { return !i.token->alive || i.owner->destroyed_; });
}

void Engine::sweep_destroyed() {
    if (destroy_objects_.empty() && destroy_components_.empty()) return;
    // Taking both lists leaves empty ones behind, so whatever the hooks mark during this sweep
    // waits for the next.
    auto objects = std::move(destroy_objects_);
    auto comps = std::move(destroy_components_);
    destroy_objects_.clear();
    destroy_components_.clear();
    for (auto& c : comps)
        if (Component* p = c.get()) destroy_component_now(*p);

    // Hooks first, object by object in order, each tree once (an object whose ancestor went
    // before it has had its hooks already). The swept ones stay in their lists, marked, until
    // every hook has run; then each list loses them in one pass, so unloading a scene of
    // 100,000 roots does not shift the rest of the list once per root.
    std::vector<Ref<GameObject>> swept;
    swept.reserve(objects.size());
    for (auto& r : objects) {
        GameObject* go = r.get();
        if (!go || go->swept_) continue;
        // Roots queued by unload_active arrive unmarked and get their flags here.
        mark_tree(*go);
        run_destroy_hooks(*go);
        if (!r) continue;  // a hook took it already
        go->swept_ = true;
        swept.push_back(r);
    }
    if (swept.empty()) return;
    using List = std::vector<std::unique_ptr<GameObject>>;
    std::vector<List*> lists;  // in the order the sweep first meets them
    std::vector<Scene*> scenes;  // whose roots are among them
    std::unordered_set<List*> seen;
    for (auto& r : swept) {
        GameObject* go = r.get();
        // A hook of a later tree may have freed this one since it was added to swept.
        if (!go) continue;
        mark_tree(*go);  // whatever a hook added to a dying tree dies with it
        List* list = go->parent_ ? &go->parent_->children_ : go->scene_ ? &go->scene_->roots_ : nullptr;
        if (list && seen.insert(list).second) {
            lists.push_back(list);
            if (!go->parent_) scenes.push_back(go->scene_);
        }
    }
    // Holds the removed objects until the end. Some of the lists belong to objects being swept
    // themselves, and stay valid only while those objects live.
    std::vector<std::unique_ptr<GameObject>> owned;
    owned.reserve(swept.size());
    for (auto* list : lists) {
        // Stable: the survivors keep their order.
        auto keep = list->begin();
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->swept_)
                owned.push_back(std::move(*it));
            else
                *keep++ = std::move(*it);
        }
        list->erase(keep, list->end());
    }
    // A scene left with no roots holds nothing: its id table goes whole, rather than with one
    // lookup per object freed below (a scene unload).
    for (Scene* scene : scenes)
        if (scene->roots_.empty()) scene->ids_ = {};
    hierarchy_changed();
    purge_dead();  // nothing may keep a raw pointer into what goes now
    owned.clear();
}

}  // namespace engine
