// TriggerSound: a one-shot when something tagged comes into a trigger: ring and checkpoint
// chimes, a passenger's pick-up.
//
//   clip     the sound ("ring_chime", "checkpoint_chime", "pickup", ...)
//   tag      what sets it off: the tag of the entering collider's object, or of the rigid
//            body that collider belongs to (a car's body carries "Player"; its parts need not)
//   volume   0..1
//   source   the source to play on; empty: one of its own, added when it is created
//
// It hears this object's trigger contacts either way round: on a trigger (a checkpoint, a
// passenger) with tag "Player", or on a vehicle with the tag of the triggers it goes
// through ("Ring"). Use the vehicle for things that are switched off as they are touched:
// a source on an object switched off falls silent at once.
//
// One sound per entry: a thing is the entering collider's rigid body (or its object when it
// has none); more of its colliders coming in add nothing, and it sounds again only after all
// of them have left. Everything counted as inside is forgotten when this object is switched
// off, as its contacts end then.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;
class Collider;

class TriggerSound : public Component {
public:
    AudioClip clip;
    std::string tag;
    float volume = 1;
    Ref<AudioSource> source;

    // Sounds made so far (once per entry).
    int plays() const { return plays_; }

    void on_create() override;
    void on_disable() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;

private:
    // A thing inside, with those of its colliders that are in (weak: a destroyed collider
    // leaves without an exit).
    struct Inside {
        Ref<GameObject> thing;
        std::vector<Ref<Collider>> colliders;
    };
    bool matches(Collider& other) const;
    Inside* find_inside(const GameObject& thing);
    void forget_gone();
    void play();

    std::vector<Inside> inside_;
    int plays_ = 0;
};

}  // namespace engine
