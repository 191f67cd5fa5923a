/*
 * Activates one wired object and deactivates the other once, at start; a reference left unwired is
 * skipped, so either can stay empty.
 */
#include "vehicles/ControllerSwitching.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(ControllerSwitching) {
    t.field("usableControlls", &ControllerSwitching::usableControlls);
    t.field("unUsableControlls", &ControllerSwitching::unUsableControlls);
}

void ControllerSwitching::on_start() {
    if (usableControlls) usableControlls->set_active(true);
    if (unUsableControlls) unUsableControlls->set_active(false);
}
