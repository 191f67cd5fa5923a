// Level_2::Level2: set-up of level 2. Starts the 200 s countdown one second in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Level_2 {

class Level2 : public engine::Component {
public:
    static engine::Ref<Level2> instance;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_2
