// Level_5::Level5: set-up of level 5. Starts the 200 s countdown one second in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Level_5 {

class Level5 : public engine::Component {
public:
    static engine::Ref<Level5> instance;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_5
