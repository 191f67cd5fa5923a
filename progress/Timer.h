// Timer: a stand-alone countdown label. Counts down once a second from `timeToStore` and
// stops below 0 without further effect.
//
//   timerFunction()   starts one more count on the same `timer`, beside any still running
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

class Timer : public engine::Component {
public:
    int timer = 0;
    int timeToStore = 0;
    engine::Ref<engine::Text> timeText;
    bool StopCounter = false;
    static engine::Ref<Timer> instance;
    static int a;

    void timerFunction();
    engine::Routine timeCount();

    void on_create() override;
    void on_start() override;
};
