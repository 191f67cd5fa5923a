// animateRateUs: slides its own element's x to 158 over 4 s once, when it is first shown.
#pragma once

#include "engine/core/component.h"

class animateRateUs : public engine::Component {
public:
    void on_start() override;
};
