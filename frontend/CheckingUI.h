// CheckingUI: a panel switcher with a loading bar. Loading() swaps the first panel for the
// loading panel and fills the bar by 0.01 each physics step; once full, the loading panel
// gives way to the levels panel, and it keeps doing so every step after.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine

class CheckingUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> start;       // first panel
    engine::Ref<engine::GameObject> load;        // shown while the bar fills
    engine::Ref<engine::GameObject> Levels;      // shown once the bar is full
    engine::Ref<engine::Slider> loadingBar;      // not used
    engine::Ref<engine::Image> loading;          // the bar; fill amount 0..1

    void Loading();
    void menu();

    void on_start() override;
    void on_physics_step() override;

private:
    engine::Routine Wait();
};
