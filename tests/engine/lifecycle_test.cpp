/*
 * Checks the order in which the engine calls component hooks, and what ends or outlives what when
 * objects are switched off, destroyed or left behind by a scene load. Recorder and Timed write
 * short texts such as "a:frame" to a shared log; a test builds a scene, moves the engine on with
 * frame or run, and compares the log. clear_log marks the start of the stretch that is compared,
 * so entries from setting up don't count. Many tests run one frame before that, to have the start
 * hooks behind them.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "recorder.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;
using skyrun_test::Recorder;

namespace {

// Routines and delayed calls announce themselves in the log too.
class Timed : public Component {
public:
    void on_start() override {}
    // Both parameters are taken by value because the routine lives on after the call that made it.
    // A reference to a temporary string would dangle by the time the wait is over.
    Routine Blink(double seconds, std::string tag) {
        log(tag + ":before");
        co_await wait_seconds(seconds);
        log(tag + ":after");
    }
    // Has no end of its own: it logs one tick a frame until something outside stops it.
    Routine EveryFrame() {
        for (;;) {
            log("tick");
            co_await next_frame();
        }
    }
    void Ping() { log("ping"); }
};

// Keeps the matches in log order; rfind at position 0 tests for the start of the text, so a prefix
// in the middle doesn't count.
std::vector<std::string> only(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& t : all)
        if (t.rfind(prefix, 0) == 0) out.push_back(t);
    return out;
}

// Hooks that come from a class between the script and Component still count as its own.
class FrameHookOnly : public Component {
public:
    std::string label = "f";
    void on_frame() override { log(label + ":frame"); }
};
class InheritsFrameHook : public FrameHookOnly {};
class PhysicsAndLate : public Component {
public:
    void on_physics_step() override { log("p:physics"); }
    void on_late_frame() override { log("p:late"); }
};

// The hooks are worked out at compile time from what a class overrides. Component's own empty
// hooks count for nothing, while an override inherited from a class in between does count.
static_assert(hooks_of<Component>() == 0);
static_assert(hooks_of<InheritsFrameHook>() == Component::kFrameHook);
static_assert(hooks_of<PhysicsAndLate>() == (Component::kPhysicsHook | Component::kLateFrameHook));

// Ties the class to the type name that scene JSON uses and makes label settable there; the
// "Loaded" object below is built through it.
SKYRUN_COMPONENT_AS(InheritsFrameHook, "InheritsFrameHook") { t.field("label", &InheritsFrameHook::label); }

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, EachHookReachesTheClassesThatHaveIt_BuiltFromTheSceneOrAdded) {
    add_scene_json("A", R"({"objects": [
        {"name": "Loaded", "components": [{"type": "InheritsFrameHook", "fields": {"label": "loaded"}}]}]})");
    load("A");
    scene().create_object("Added").add_component<InheritsFrameHook>().label = "added";
    scene().create_object("Other").add_component<PhysicsAndLate>();
    // Added as a plain Component pointer the class is unknown: every hook is called.
    scene().find("Other")->add_component(std::make_unique<FrameHookOnly>(), nullptr);
    // Built from the scene, it joins only the frame pass, like one added by its class.
    EXPECT_EQ(scene().find("Loaded")->get_component<InheritsFrameHook>()->hooks(), Component::kFrameHook);
    EXPECT_EQ(scene().find("Added")->get_component<InheritsFrameHook>()->hooks(), Component::kFrameHook);
    clear_log();
    frame(0.02);
    // f is called for every hook, but its class overrides just the frame hook and the others are
    // empty, so it adds a single entry. Within the frame pass the order is that of joining.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"p:physics", "loaded:frame", "added:frame", "f:frame", "p:late"}));
}

TEST_F(LifecycleTest, OneFrameRunsThePhasesInOrder) {
    add_scene_json("A", R"({"objects": [
        {"name": "One", "components": [{"type": "Recorder", "fields": {"label": "a"}}]},
        {"name": "Two", "components": [{"type": "Recorder", "fields": {"label": "b"}}]}]})");
    load("A");
    // Created and enabled at load in file order, before any frame.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    clear_log();
    // 0.02 s is one physics step exactly.
    frame(0.02);
    // A phase finishes for all objects before the next one begins. Both have started before the
    // first physics step, so a's physics hook can count on b being set up.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"a:start", "b:start", "a:physics", "b:physics",
                                                     "a:frame", "b:frame", "a:late", "b:late"}));
    clear_log();
    // Half a step: no physics this frame, the rest as before; start runs once only.
    frame(0.01);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, RoutinesAndDelayedCallsRunBetweenFrameAndLateHooks) {
    auto& go = scene().create_object("T");
    go.add_component<Recorder>().label = "r";
    auto& t = go.add_component<Timed>();
    frame();
    clear_log();
    t.start_routine(t.EveryFrame());  // runs at once up to its first wait
    // A delay of 0 doesn't call Ping on the spot. It waits for the next frame's pass, which is why
    // the log holds nothing but the tick here.
    t.invoke(0.0, &Timed::Ping);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"tick"}));
    clear_log();
    frame();
    // Delayed calls come before waiting routines, and both come after the frame hooks and before
    // the late ones.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"r:physics", "r:frame", "ping", "tick", "r:late"}));
}

TEST_F(LifecycleTest, TimeScaleZeroHaltsPhysicsWaitsAndDelayedCallsButNotFrames) {
    auto& go = scene().create_object("T");
    go.add_component<Recorder>();
    auto& t = go.add_component<Timed>();
    frame();
    t.start_routine(t.Blink(0.5, "w"));
    t.invoke(0.5, &Timed::Ping);
    set_time_scale(0);
    clear_log();
    // Frames go by real time, so 2 s still make 120 of them at 60 a second, while game time stands
    // still.
    run(2.0);
    auto texts = log_texts();
    EXPECT_EQ(only(texts, "r:physics").size(), 0u);
    EXPECT_EQ(only(texts, "r:frame").size(), 120u);
    EXPECT_FALSE(logged("w:after"));
    EXPECT_FALSE(logged("ping"));
    EXPECT_DOUBLE_EQ(time().delta, 0.0);
    set_time_scale(1);
    // The wait and the delayed call counted nothing during the halt, so the full 0.5 s was still
    // ahead of them and passes here.
    run(0.5);
    EXPECT_TRUE(logged("w:after"));
    EXPECT_TRUE(logged("ping"));
}

TEST_F(LifecycleTest, WaitsCountScaledGameTime) {
    auto& t = scene().create_object("T").add_component<Timed>();
    frame();
    // At half speed 1.9 s are 0.95 s of game time, just short of the wait of 1. The 0.15 s that
    // follow bring it to 1.025.
    set_time_scale(0.5);
    t.start_routine(t.Blink(1.0, "w"));
    run(1.9);
    EXPECT_FALSE(logged("w:after"));
    run(0.15);
    EXPECT_TRUE(logged("w:after"));
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAtFiftyPerSecond) {
    auto& go = scene().create_object("T");
    auto& r = go.add_component<Recorder>();
    r.label = "p";
    frame();
    clear_log();
    run(2.0);
    EXPECT_EQ(only(log_texts(), "p:physics").size(), 100u);
    clear_log();
    set_time_scale(0.25);
    // 2 s at a scale of 0.25 are 0.5 s of game time, which is 25 steps of 0.02 s. Slowing time
    // makes steps rarer and not shorter.
    run(2.0);
    EXPECT_EQ(only(log_texts(), "p:physics").size(), 25u);
}

TEST_F(LifecycleTest, RoutineEndsWhenItsObjectOrAnAncestorIsDeactivated) {
    for (bool deactivate_parent : {false, true}) {
        clear_log();
        auto& parent = scene().create_object("P");
        auto& child = scene().create_object("C", &parent);
        auto& t = child.add_component<Timed>();
        frame();
        t.start_routine(t.Blink(1.0, "w"));
        // Stops half-way through the wait of 1 s. The 2 s run afterwards would be ample for the
        // routine to finish if it had lived on or been resumed.
        run(0.5);
        (deactivate_parent ? parent : child).set_active(false);
        (deactivate_parent ? parent : child).set_active(true);  // back on: the routine stays ended
        run(2.0);
        EXPECT_TRUE(logged("w:before"));
        EXPECT_FALSE(logged("w:after")) << "deactivating the " << (deactivate_parent ? "parent" : "object");
        // Both rounds share one engine and the same names, so the pair is destroyed, and a frame
        // run to remove it, before the next round makes its own.
        destroy(parent);
        frame();
    }
}

// Routines that ended hand their place to the next ones started: more of them than fill one
// block, ended by deactivation and by finishing. Each new one must run its own course.
TEST_F(LifecycleTest, RoutinesStartedAfterOthersEndedRunTheirOwnCourse) {
    auto& a = scene().create_object("A");
    auto& ta = a.add_component<Timed>();
    auto& b = scene().create_object("B");
    auto& tb = b.add_component<Timed>();
    frame();
    // Even numbers wait 0.1 s and odd ones 5 s, so after the run of 0.5 s exactly 150 have
    // finished and 150 are still waiting when the object is switched off.
    for (int i = 0; i < 300; ++i) ta.start_routine(ta.Blink(i % 2 ? 5.0 : 0.1, "old"));
    run(0.5);  // half of them finished
    a.set_active(false);  // the rest stopped
    frame();
    for (int i = 0; i < 400; ++i) tb.start_routine(tb.Blink(0.5, "new"));
    a.set_active(true);
    a.set_active(false);  // its old routines are gone: this touches none of the new ones
    run(1.0);
    EXPECT_EQ(count_logged("old:after"), 150);
    EXPECT_EQ(count_logged("new:before"), 400);
    EXPECT_EQ(count_logged("new:after"), 400);
}

TEST_F(LifecycleTest, RoutineSurvivesDisablingItsComponent) {
    auto& t = scene().create_object("T").add_component<Timed>();
    frame();
    t.start_routine(t.Blink(0.5, "w"));
    // Disabling the component is weaker than deactivating its object: the routine belongs to the
    // active state of the object and runs to its end.
    t.set_enabled(false);
    run(1.0);
    EXPECT_TRUE(logged("w:after"));
}

TEST_F(LifecycleTest, DelayedCallSurvivesDeactivationButNotDestruction) {
    auto& a = scene().create_object("A");
    auto& ta = a.add_component<Timed>();
    frame();
    // A delayed call is tied to the life of its component and not to its being active, so this one
    // still comes due while the object is off.
    ta.invoke(1.0, &Timed::Ping);
    a.set_active(false);
    run(1.5);
    EXPECT_EQ(count_logged("ping"), 1);

    auto& b = scene().create_object("B");
    auto& tb = b.add_component<Timed>();
    frame();
    tb.invoke(1.0, &Timed::Ping);
    destroy(b);
    run(1.5);
    // Still the one ping from the first object: the call waiting on b went away with it.
    EXPECT_EQ(count_logged("ping"), 1);
}

TEST_F(LifecycleTest, StartingARoutineOnAnInactiveObjectIsRefused) {
    auto& go = scene().create_object("T");
    auto& t = go.add_component<Timed>();
    go.set_active(false);
    t.start_routine(t.Blink(0.1, "w"));
    run(0.5);
    // Refused means that not even the part before the first wait runs; on an active object that
    // part would have run inside start_routine.
    EXPECT_FALSE(logged("w:before"));
    auto entries = debug_log().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries.back().error);
}

TEST_F(LifecycleTest, InactiveAtLoadCreatesOnFirstActivationAndStartsNextFrame) {
    add_scene_json("A", R"({"objects": [
        {"name": "Hidden", "active": false,
         "components": [{"type": "Recorder", "fields": {"label": "h", "log_frames": false}}]},
        {"name": "Switch", "components": [{"type": "Recorder", "fields": {"label": "s", "log_frames": false}}]}]})");
    load("A");
    // Several frames pass to show that the create hook is held back for as long as the object is
    // inactive, and not just put off by a frame.
    frames(3);
    EXPECT_FALSE(logged("h:create"));
    clear_log();
    // Activated between frames (as by a hook of the previous frame).
    obj("Hidden").set_active(true);
    // Create and enable run inside set_active itself, before it returns. Start is left to the next
    // frame.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"h:create", "h:enable"}));
    clear_log();
    frame();
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"h:start"}));
}

TEST_F(LifecycleTest, ComponentSwitchedOnByAFrameHookStartsTheNextFrameBeforeItsFirstFrameHook) {
    class Enabler : public Component {
    public:
        Ref<GameObject> target;
        void on_frame() override {
            // A Ref tests false when its target is unset or gone, so it is checked before use. The
            // second check keeps this to one activation.
            if (target && !target->active_self()) target->set_active(true);
        }
    };
    auto& hidden = scene().create_object("H");
    // Switched off before the component is added, so its create hook waits for the activation and
    // shows up in the log after the clear.
    hidden.set_active(false);
    hidden.add_component<Recorder>().label = "h";
    scene().create_object("E").add_component<Enabler>().target = &hidden;
    clear_log();
    // Two frames of 0.005 s stay below the 0.02 s of a physics step, so no physics entry gets in
    // among the expected ones.
    frame(0.005);
    // The late pass of this frame still lies ahead when the object comes on, yet it passes the new
    // component by, because that one has not started.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"h:create", "h:enable"}));
    clear_log();
    frame(0.005);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"h:start", "h:frame", "h:late"}));
}

TEST_F(LifecycleTest, RefsReadEmptyOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    auto& parent = scene().create_object("P");
    auto& child = scene().create_object("C", &parent);
    auto& comp = child.add_component<Recorder>();
    Ref<GameObject> rp = &parent, rc = &child;
    Ref<Recorder> rcomp = &comp;
    frame();
    destroy(parent);
    EXPECT_TRUE(rp);  // still there until the frame ends
    EXPECT_EQ(find_first<Recorder>(), nullptr);  // but no longer found
    frame();
    EXPECT_FALSE(rp);
    // The child goes with its parent, and the component with the child, so all three refs read
    // empty after one destroy.
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rcomp);
    EXPECT_EQ(rcomp.get(), nullptr);
    EXPECT_TRUE(logged("r:destroy"));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto& go = scene().create_object("G");
    auto& a = go.add_component<Recorder>();
    Ref<Recorder> ra = &a;
    frame();
    destroy(a);
    frame();
    // The component is gone after that frame and the plain reference to it is dead; the Ref can
    // still be asked.
    EXPECT_FALSE(ra);
    EXPECT_NE(find("G"), nullptr);
    EXPECT_EQ(go.get_component<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, SceneLoadHappensNextFrameKeepAliveSurvivesAndTheCallerFinishes) {
    class Loader : public Component {
    public:
        void Go() {
            // The component making this call sits in the scene that is to be replaced. If the load
            // happened right here, the next line would run in a destroyed object, so it is put off
            // to the next frame.
            load_scene("B");
            log("after request");  // the rest of the operation still runs
        }
    };
    add_scene_code("A", [](Scene& s) {
        s.create_object("Plain").add_component<Loader>();
        auto& keep = s.create_object("Keeper");
        keep.add_component<Recorder>().label = "k";
    });
    add_scene_json("B", R"({"objects": [{"name": "InB", "components": [{"type": "Recorder", "fields": {"label": "b", "log_frames": false}}]}]})");
    load("A");
    frame();
    Ref<GameObject> keeper = find("Keeper");
    Ref<GameObject> plain = find("Plain");
    // Done before the load is carried out, since the objects still in scene A go away with it, as
    // Plain does.
    keep_alive(*keeper);
    clear_log();
    find_first<Loader>()->Go();
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"after request"}));
    EXPECT_EQ(eng().active_scene().name(), "A");
    EXPECT_TRUE(plain);
    frame();
    EXPECT_EQ(eng().active_scene().name(), "B");
    EXPECT_FALSE(plain);
    EXPECT_TRUE(keeper);
    EXPECT_NE(find("InB"), nullptr);
    EXPECT_FALSE(logged("k:destroy"));
    EXPECT_TRUE(logged("b:start"));  // the new scene starts in the frame that loaded it
}

TEST_F(LifecycleTest, ARootKeptAliveByItsCreateHookDoesNotHideTheNextRoot) {
    class KeepSelf : public Component {
    public:
        // This moves the object to another scene while the roots of its own are being walked. A
        // walk by plain index would then step over the root that slid into its place, here Next.
        void on_create() override { keep_alive(game_object()); }
    };
    add_scene_code("A", [](Scene& s) {
        s.create_object("Facade").add_component<KeepSelf>();
        s.create_object("Next").add_component<Recorder>().label = "n";
    });
    load("A");
    EXPECT_TRUE(logged("n:create"));
    EXPECT_EQ(obj("Facade").scene(), &eng().keep_alive_scene());
}

TEST_F(LifecycleTest, LoadByIndexAndUnknownScenes) {
    add_scene_json("Zero", R"({"objects": [{"name": "Z"}]})");
    add_scene_json("One", R"({"objects": [{"name": "O"}]})");
    load("Zero");
    // Scenes are numbered from 0 in the order they were added, so 1 is the second one.
    EXPECT_TRUE(load_scene(1));
    frame();
    EXPECT_EQ(eng().active_scene().name(), "One");
    EXPECT_EQ(eng().active_scene().build_index(), 1);
    EXPECT_FALSE(load_scene("Nowhere"));
    EXPECT_FALSE(load_scene(7));
    // A frame is run after the refused requests because a load takes effect in the next frame; a
    // request left pending by mistake would show here.
    frame();
    EXPECT_EQ(eng().active_scene().name(), "One");
}

TEST_F(LifecycleTest, FindFirstSkipsInactiveObjectsAndFollowsSceneOrder) {
    auto& a = scene().create_object("A");
    a.add_component<Recorder>().label = "a";
    auto& b = scene().create_object("B");
    b.add_component<Recorder>().label = "b";
    EXPECT_EQ(find_first<Recorder>()->label, "a");
    a.set_active(false);
    EXPECT_EQ(find_first<Recorder>()->label, "b");
    // find_all leaves out inactive objects too.
    EXPECT_EQ(find_all<Recorder>().size(), 1u);
}

TEST_F(LifecycleTest, DisableAndEnableHooksFollowTheHierarchy) {
    auto& p = scene().create_object("P");
    auto& c = scene().create_object("C", &p);
    c.add_component<Recorder>().label = "c";
    frame();
    clear_log();
    p.set_active(false);
    c.set_active(false);  // already inactive in the hierarchy: nothing more
    p.set_active(true);   // child still inactive itself
    c.set_active(true);
    // Four switches give two entries: the hooks follow a change of the state that results from the
    // object and its parents together, not each call of set_active.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"c:disable", "c:enable"}));
}

}  // namespace
