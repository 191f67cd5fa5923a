// animate: slides its own element's x to -175 over 1 s once, when it is first shown.
#pragma once

#include "engine/core/component.h"

class animate : public engine::Component {
public:
    void on_start() override;
};
