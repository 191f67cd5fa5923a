// Level_6::Level6: set-up of level 6. Starts the 200 s countdown one second in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Level_6 {

class Level6 : public engine::Component {
public:
    static engine::Ref<Level6> instance;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_6
