/*
 * Turns trigger contacts into one sound per visit by keeping a list of the things inside and which
 * of their colliders are in. An enter adds to the list and plays only for a new thing; an exit
 * takes its collider off and drops a thing left with none.
 */
#include "engine/audio/trigger_sound.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

SKYRUN_COMPONENT(TriggerSound) {
    t.field("clip", &TriggerSound::clip);
    t.field("tag", &TriggerSound::tag);
    t.field("volume", &TriggerSound::volume);
    t.field("source", &TriggerSound::source);
}

namespace {

// What enters: a car with several colliders is one thing.
GameObject& thing_of(Collider& c) {
    if (Rigidbody* rb = c.attached_rigidbody()) return rb->game_object();
    return c.game_object();
}

}  // namespace

void TriggerSound::on_create() {
    if (!source) source = &game_object().add_component<AudioSource>();
}

void TriggerSound::on_disable() { inside_.clear(); }

bool TriggerSound::matches(Collider& other) const {
    return !tag.empty() && (other.game_object().tag == tag || thing_of(other).tag == tag);
}

void TriggerSound::forget_gone() {
    // Dead colliders go first, so that the next pass can drop a thing that lost its last one.
    for (Inside& in : inside_) std::erase_if(in.colliders, [](const Ref<Collider>& c) { return !c; });
    std::erase_if(inside_, [](const Inside& in) { return !in.thing || in.colliders.empty(); });
}

TriggerSound::Inside* TriggerSound::find_inside(const GameObject& thing) {
    for (Inside& in : inside_)
        if (in.thing.get() == &thing) return &in;
    return nullptr;
}

void TriggerSound::on_trigger_enter(Collider& other) {
    if (!matches(other)) return;
    // Done before the lookup, so a thing whose colliders were all destroyed counts as new and
    // sounds again.
    forget_gone();
    GameObject& thing = thing_of(other);
    if (Inside* in = find_inside(thing)) {
        in->colliders.emplace_back(&other);
        return;
    }
    inside_.push_back({&thing, {Ref<Collider>(&other)}});
    play();
}

void TriggerSound::on_trigger_exit(Collider& other) {
    // The tag is not checked here, so a thing retagged while inside is still taken off.
    if (Inside* in = find_inside(thing_of(other))) {
        auto it = std::find(in->colliders.begin(), in->colliders.end(), &other);
        if (it != in->colliders.end()) in->colliders.erase(it);
    }
    forget_gone();
}

void TriggerSound::play() {
    AudioSource* s = source.get();
    if (!s || clip.empty()) return;
    play_once(*s, clip, volume);
    ++plays_;
}

}  // namespace engine
