// DontDestroyOnLoad: keeps its object through scene loads. One flag serves every object
// that carries the script, so only the first object ever to carry it survives; any later
// one (a copy made by going back to its scene, or another object altogether) is destroyed
// as soon as it is created.
#pragma once

#include "engine/core/component.h"

class DontDestroyOnLoad : public engine::Component {
public:
    static bool created;  // an object carrying the script has been kept

    void on_create() override;
};
