// Test screen: the way to the "Demo" scene, and a button for placement 2.
#pragma once

#include "engine/core/component.h"

class ShowFb : public engine::Component {
public:
    void Demo();  // loads "Demo"
    void Show();  // placement 2: nothing unless a third placement exists
};
