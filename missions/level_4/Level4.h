// Level_4::Level4: set-up of level 4. Starts the 200 s countdown one second in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Level_4 {

class Level4 : public engine::Component {
public:
    static engine::Ref<Level4> instance;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_4
