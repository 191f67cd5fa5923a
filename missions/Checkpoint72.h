// Checkpoint72: level 7's second checkpoint. From a score of 100 it takes itself off the
// route and opens the landing goal; passing it takes its own mini-map marker off at once
// and shows its message for 8 s. Below 100 (the score as copied in the previous frame) it
// shows the get-more-points message for 5 s and changes nothing else. Every qualifying
// entry repeats the steps.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class Checkpoint72 : public engine::Component {
public:
    static constexpr int kScoreNeeded = 100;

    engine::Ref<engine::GameObject> finishingpoint;  // the level's landing goal
    engine::Ref<engine::GameObject> Checkpoint2;  // the route's second checkpoint
    engine::Ref<engine::GameObject> Getmorepointtext;  // message shown for 5 s when the score is too low
    engine::Ref<engine::GameObject> checkpoint2Text;  // message shown for 8 s when passed
    std::string othertag = "Plane";  // tag of the object it lets through
    static int score;  // the aeroplane's score as copied in the last frame

    engine::Routine Checkpoint1Display();
    engine::Routine Getmorepointdisplay();

    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(engine::Collider& other) override;
};
