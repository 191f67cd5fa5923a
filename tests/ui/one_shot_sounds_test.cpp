// One-shot sounds: TriggerSound (chimes and pick-ups as something tagged comes in) and
// ShownSound (stings and cues as an object is shown).
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/shown_sound.h"
#include "engine/audio/trigger_sound.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// The step given to frame() by the tests that put things in place and advance one step at a time.
constexpr double kDt = 0.02;

// Clips are registered before a test loads its scene and cleared after it, so their lengths hold
// for that test alone. The lengths matter: they decide when a one-shot counts as ended.
class TriggerSounds : public EngineTest {
protected:
    void SetUp() override {
        clear_clips();
        register_clip("checkpoint_chime", 1.3);
        register_clip("ring_chime", 0.9);
    }
    void TearDown() override { clear_clips(); }
    // The bodies have gravity off, so after this they travel in a straight line and their position
    // is simply speed times time. The object at the path must have a Rigidbody.
    void move(const std::string& path, const vec3& velocity) {
        obj(path).get_component<Rigidbody>()->set_velocity(velocity);
    }
    TriggerSound& sound(const std::string& path) { return *obj(path).get_component<TriggerSound>(); }
};

// A checkpoint (a trigger) that chimes for the player's car; the car's body carries the
// tag, its two colliders sit on untagged children.
const char* kCheckpoint = R"({"objects": [
    {"name": "Checkpoint", "components": [
        {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [4, 4, 4]}},
        {"type": "TriggerSound", "fields": {"clip": "checkpoint_chime", "tag": "Player", "volume": 0.7}}]},
    {"name": "Car", "tag": "Player", "position": [-8, 0, 0], "components": [
        {"type": "Rigidbody", "fields": {"use_gravity": false}}],
     "children": [
        {"name": "Hull", "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 1]}}]},
        {"name": "Roof", "position": [0, 0.8, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.6, 1]}}]}]},
    {"name": "Crate", "position": [0, 0, -8], "components": [
        {"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "BoxCollider"}]}]})";

// The car starts at x = -8 with its hull reaching 1 ahead, and the trigger spans -2 to 2. At speed
// 5 the front touches after (7 - 2) / 5 = 1.0 s, so the 1.5 s run ends inside. After 2.5 s more
// the car is at x = 12, clear of the trigger, and the 1.3 s chime begun at 1.0 s is over. Driving
// back for 2.0 s ends at x = 2, with the hull across the edge again.
TEST_F(TriggerSounds, OneChimePerEntryOfTheTaggedCarHoweverManyCollidersItHas) {
    add_scene_json("S", kCheckpoint);
    load("S");
    TriggerSound& chime = sound("Checkpoint");
    AudioSource* src = chime.source.get();
    ASSERT_NE(src, nullptr) << "it brings its own source";
    EXPECT_EQ(src->game_object().name, "Checkpoint");

    move("Car", {5, 0, 0});
    run(1.5);  // the front of the car reaches the trigger
    ASSERT_EQ(chime.plays(), 1);
    EXPECT_TRUE(src->is_playing());
    EXPECT_EQ(src->clip.name, "checkpoint_chime");
    EXPECT_FLOAT_EQ(src->volume, 0.7f);
    EXPECT_FALSE(src->loop);
    run(2.5);  // through and out the other side
    EXPECT_EQ(chime.plays(), 1) << "both colliders and every step inside make one entry";
    EXPECT_FALSE(src->is_playing()) << "the one-shot has ended";

    move("Car", {-5, 0, 0});  // back through it: a new entry
    run(2.0);
    EXPECT_EQ(chime.plays(), 2);
}

TEST_F(TriggerSounds, OnlyItsTagSetsItOff) {
    add_scene_json("S", kCheckpoint);
    load("S");
    move("Crate", {0, 0, 5});  // untagged, straight through the checkpoint
    run(3.5);
    // Shows that the crate really went through: from z = -8 at speed 5 it is near 9.5 after 3.5 s.
    // Without this, a crate that never moved would pass the checks below.
    ASSERT_GT(obj("Crate").transform().position().z, 4.0f);
    EXPECT_EQ(sound("Checkpoint").plays(), 0);
    EXPECT_FALSE(sound("Checkpoint").source->is_playing());

    sound("Checkpoint").tag = "";  // no tag: nothing at all
    move("Car", {5, 0, 0});
    // The car ends this run at x = 2 with its hull from 1 to 3, still across the trigger's edge at
    // 2. The tag therefore changes in the middle of a stay, and the next run only takes the car
    // out.
    run(2.0);
    EXPECT_EQ(sound("Checkpoint").plays(), 0);
    sound("Checkpoint").tag = "Player";
    run(2.0);
    EXPECT_EQ(sound("Checkpoint").plays(), 0) << "already inside when the tag changed: no new entry";
}

TEST_F(TriggerSounds, ADestroyedColliderDoesNotKeepItsThingInside) {
    add_scene_json("S", kCheckpoint);
    load("S");
    // Puts the car straight into the trigger, so one step is enough for both of its colliders to
    // make contact.
    obj("Car").transform().set_position({0, 0, 0});
    frame(kDt);
    ASSERT_EQ(sound("Checkpoint").plays(), 1);
    // Hull and roof are both inside at this point. If the roof went on being counted after it was
    // destroyed, the car would still seem to be inside once the hull had left, and its return
    // would not chime.
    destroy(obj("Car/Roof"));  // its contact ends with no exit
    frame(kDt);
    // 10 units each way: the hull ends at 9 to 11, well outside the trigger, then comes back to
    // the centre.
    move("Car", {10, 0, 0});
    run(1.0);  // the hull leaves
    move("Car", {-10, 0, 0});
    run(1.0);  // and comes back
    EXPECT_EQ(sound("Checkpoint").plays(), 2);
}

TEST_F(TriggerSounds, SwitchedOffAndOnWithTheCarInsideCountsAsANewEntry) {
    add_scene_json("S", kCheckpoint);
    load("S");
    obj("Car").transform().set_position({0, 0, 0});
    frame(kDt);
    ASSERT_EQ(sound("Checkpoint").plays(), 1);
    // The car does not move in this test. Switching the checkpoint off is what ends the stay, and
    // the steps on either side let that take effect before the count is read.
    obj("Checkpoint").set_active(false);
    frame(kDt);
    frame(kDt);
    obj("Checkpoint").set_active(true);
    frame(kDt);
    frame(kDt);
    EXPECT_EQ(sound("Checkpoint").plays(), 2);
    EXPECT_TRUE(sound("Checkpoint").source->is_playing());
}

// Takes a ring as the aeroplane does: the ring is switched off on contact.
class TakesRings : public Component {
public:
    // Deactivates the other object from inside the contact callback, so callbacks that run later
    // for the same contact see a ring that is already inactive. The tag check spares the pole.
    void on_trigger_enter(Collider& other) override {
        if (other.game_object().tag == "Ring") other.game_object().set_active(false);
    }
};

TEST_F(TriggerSounds, OnTheVehicleItChimesForRingsThatVanishAsTheyAreTaken) {
    add_scene_json("S", R"({"objects": [
        {"name": "Plane", "tag": "Plane", "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "SphereCollider"},
            {"type": "AudioSource", "fields": {"clip": "engine", "loop": true, "play_on_awake": true}}]},
        {"name": "Ring1", "tag": "Ring", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [3, 3, 0.5]}}]},
        {"name": "Ring2", "tag": "Ring", "position": [0, 0, 10], "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [3, 3, 0.5]}}]},
        {"name": "Pole", "position": [0, 0, 15], "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [3, 3, 0.5]}}]}]})");
    load("S");
    // The ring taker runs first, so the ring is gone before the chime's turn.
    obj("Plane").add_component<TakesRings>();
    auto& chime = obj("Plane").add_component<TriggerSound>();
    // Added in code rather than loaded from a scene, so clip and tag have to be set here, before
    // the plane reaches the first ring.
    chime.clip.name = "ring_chime";
    chime.tag = "Ring";
    AudioSource* engine_src = obj("Plane").get_component<AudioSource>();
    ASSERT_NE(chime.source.get(), engine_src) << "never the engine's source";

    // At speed 10 the plane is at z = 5 after 0.5 s, in the first ring, at z = 10 after 1.0 s, in
    // the second, and at z = 20 at the end, past the pole at 15.
    move("Plane", {0, 0, 10});
    run(0.5);  // into the first ring
    EXPECT_FALSE(active("Ring1"));
    EXPECT_EQ(chime.plays(), 1);
    EXPECT_TRUE(chime.source->is_playing());
    EXPECT_EQ(chime.source->clip.name, "ring_chime");
    run(0.5);
    EXPECT_FALSE(active("Ring2"));
    EXPECT_EQ(chime.plays(), 2);
    run(1.0);  // past the untagged pole
    EXPECT_EQ(chime.plays(), 2);
    // The engine's loop has to come through untouched. Playing the chime on this source would have
    // replaced its clip and its loop setting.
    EXPECT_TRUE(engine_src->is_playing());
    EXPECT_EQ(engine_src->clip.name, "engine");
    EXPECT_TRUE(engine_src->loop);
}

// --- ShownSound ---------------------------------------------------------------------------

class ShownSounds : public EngineTest {
protected:
    // Clips come before the load, because pnGamePlay is active in the scene and plays during it.
    // The three objects cover three cases: hidden with another AudioSource beside it, shown from
    // the start, and hidden with a named source elsewhere.
    void SetUp() override {
        clear_clips();
        register_clip("level_complete", 2.6);
        add_scene_json("S", R"({"objects": [
            {"name": "Canvas", "children": [
                {"name": "pnLevelComplete", "active": false, "components": [
                    {"type": "AudioSource", "fields": {"clip": "button_click"}},
                    {"type": "ShownSound", "fields": {"clip": "level_complete", "volume": 0.8}}]},
                {"name": "pnGamePlay", "components": [
                    {"type": "ShownSound", "fields": {"clip": "handover"}}]},
                {"name": "Cue", "active": false, "components": [
                    {"type": "ShownSound", "fields": {"clip": "handover", "source": "Speaker"}}]}]},
            {"name": "Speaker", "components": [{"type": "AudioSource"}]}]})");
        load("S");
    }
    void TearDown() override { clear_clips(); }
    ShownSound& sound(const std::string& path) { return *obj(path).get_component<ShownSound>(); }
};

TEST_F(ShownSounds, PlaysEachTimeItsObjectIsShownOnItsOwnSource) {
    GameObject& panel = obj("Canvas/pnLevelComplete");
    EXPECT_EQ(obj("Canvas/pnLevelComplete").get_component<AudioSource>()->clip.name, "button_click");
    frames(5);
    ASSERT_EQ(panel.get_components<AudioSource>().size(), 1u) << "nothing made before it is first shown";

    // No frame runs between this and the checks below: the source is made and started within
    // set_active() itself.
    panel.set_active(true);
    ShownSound& sting = sound("Canvas/pnLevelComplete");
    AudioSource* own = sting.source.get();
    ASSERT_NE(own, nullptr);
    // The scene's source comes first in the list, since the sound's own one was added later, when
    // the panel was shown.
    AudioSource* scene_src = panel.get_components<AudioSource>()[0];
    ASSERT_NE(own, scene_src);
    EXPECT_EQ(sting.plays(), 1);
    EXPECT_TRUE(own->is_playing());
    EXPECT_EQ(own->clip.name, "level_complete");
    EXPECT_FLOAT_EQ(own->volume, 0.8f);
    EXPECT_FALSE(scene_src->is_playing());
    EXPECT_EQ(scene_src->clip.name, "button_click") << "the panel's other source is left alone";

    // 30 frames are about half a second of a 2.6 s clip, so the silence checked next comes from
    // hiding the panel and not from the clip running out.
    frames(30);
    panel.set_active(false);
    EXPECT_FALSE(own->is_playing());
    frames(5);
    panel.set_active(true);
    EXPECT_EQ(sting.plays(), 2);
    EXPECT_TRUE(own->is_playing());
    // Exactly zero, because no frame has run since the panel was shown again.
    EXPECT_EQ(own->time(), 0) << "from the top again";
    EXPECT_EQ(panel.get_components<AudioSource>().size(), 2u) << "one source of its own, made once";
}

TEST_F(ShownSounds, ShownAtTheStartPlaysAtOnceAndANamedSourceIsUsed) {
    EXPECT_EQ(sound("Canvas/pnGamePlay").plays(), 1);
    EXPECT_TRUE(sound("Canvas/pnGamePlay").source->is_playing());

    AudioSource* speaker = obj("Speaker").get_component<AudioSource>();
    EXPECT_FALSE(speaker->is_playing());
    // Cue names "Speaker" as its source, so showing it plays through that object's AudioSource,
    // which was silent until now.
    obj("Canvas/Cue").set_active(true);
    EXPECT_TRUE(speaker->is_playing());
    EXPECT_EQ(speaker->clip.name, "handover");
    EXPECT_TRUE(obj("Canvas/Cue").get_components<AudioSource>().empty()) << "no source made when one is named";
}

TEST_F(ShownSounds, TheStingRunsToItsEndWhileTheGameClockIsStopped) {
    obj("Canvas/pnLevelComplete").set_active(true);
    set_time_scale(0);  // as a completed level leaves it
    AudioSource* own = sound("Canvas/pnLevelComplete").source.get();
    // The clip lasts 2.6 s: still sounding at 2.5 s and over at 2.7 s. Both checks are needed,
    // since a sound frozen by the stopped clock would pass the first and fail the second.
    run(2.5);
    EXPECT_TRUE(own->is_playing());
    run(0.2);
    EXPECT_FALSE(own->is_playing());
}

}  // namespace
