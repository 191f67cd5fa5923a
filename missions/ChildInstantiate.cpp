/*
 * Counts the children at start and passes the number to a routine that wakes one per step. Without
 * a Parent the count is 0 and the loop never runs.
 */
#include "missions/ChildInstantiate.h"

#include "engine/core/registry.h"

void ChildInstantiate::on_start() {
    NoOfChilds = Parent ? static_cast<int>(Parent->child_count()) : 0;
    start_routine(ActivateCitizens(NoOfChilds));
}

engine::Routine ChildInstantiate::ActivateCitizens(int noOfBikes) {
    for (int i = 0; i < noOfBikes; ++i) {
        // A child removed meanwhile is simply not there to wake.
        if (Parent)
            if (engine::GameObject* citizen = Parent->child(static_cast<size_t>(i))) citizen->set_active(true);
        // With a wait of 2, the second child follows 2 s after the first and the third after 4 s.
        co_await engine::wait_seconds(InstantiateWait);
    }
}

SKYRUN_COMPONENT(ChildInstantiate) {
    t.field("Parent", &ChildInstantiate::Parent);
    t.field("NoOfChilds", &ChildInstantiate::NoOfChilds);
    t.field("InstantiateWait", &ChildInstantiate::InstantiateWait);
}
