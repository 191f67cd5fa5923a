// Level_3::Level3: set-up of level 3. Starts the 200 s countdown one second in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Level_3 {

class Level3 : public engine::Component {
public:
    static engine::Ref<Level3> instance;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_3
