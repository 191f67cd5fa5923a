// Ponit: a marker with one flag, cleared when it starts.
#pragma once

#include "engine/core/component.h"

class Ponit : public engine::Component {
public:
    bool Assigned = false;

    void on_start() override;
};
