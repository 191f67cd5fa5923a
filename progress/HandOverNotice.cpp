/*
 * Watches the followed vehicle every frame and, when it changes, shows a short notice naming the
 * new one. NoticeFor() picks the words, Show() fills the box and sets the time to hide it, and
 * on_frame() closes it again. `current` and `carsTaken` carry what was seen before.
 */
#include "progress/HandOverNotice.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "progress/SceneSteps.h"
#include "vehicles/FollowedVehicle.h"

SKYRUN_COMPONENT(HandOverNotice) {
    t.field("box", &HandOverNotice::box);
    t.field("label", &HandOverNotice::label);
    t.field("seconds", &HandOverNotice::seconds);
}

namespace {

const char* const kOrdinals[] = {"first", "second", "third", "fourth", "fifth"};

}  // namespace

void HandOverNotice::on_start() { HideObject(box); }

std::string HandOverNotice::NoticeFor(const engine::GameObject& vehicle) {
    switch (KindOf(vehicle)) {
        case VehicleKind::Aeroplane: return "Take the aeroplane";
        case VehicleKind::Helicopter: return "Take the helicopter";
        case VehicleKind::Truck: return "Take the truck";
        case VehicleKind::Diver: return "Take the diver";
        case VehicleKind::Car: {
            // A car's number is its place in the order cars were first followed, so going back to
            // a car repeats its old number. The sixth car has index 5, past the five ordinals, and
            // becomes "the next car".
            auto at = std::find(carsTaken.begin(), carsTaken.end(), &vehicle);
            if (at == carsTaken.end()) at = carsTaken.insert(carsTaken.end(), &vehicle);
            const size_t n = static_cast<size_t>(at - carsTaken.begin());
            if (n < std::size(kOrdinals)) return std::string("Take the ") + kOrdinals[n] + " car";
            return "Take the next car";
        }
        case VehicleKind::Other: break;
    }
    return "Take the next vehicle";
}

void HandOverNotice::Show(const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
    ShowObject(box);
    // A notice that replaces another gets its full time.
    hideAt = engine::time().now + seconds;
}

void HandOverNotice::on_frame() {
    // A negative hideAt means no notice is waiting to close.
    if (hideAt >= 0 && engine::time().now >= hideAt) {
        HideObject(box);
        hideAt = -1;
    }
    // An end view follows nothing: the last vehicle stays the current one.
    const engine::GameObject* vehicle = FollowedVehicle();
    if (!vehicle || vehicle == current) return;
    const bool first = current == nullptr;
    current = vehicle;
    // The starting vehicle gets no notice, but if it is a car it takes "first", so the next new
    // car is announced as "second".
    const std::string text = NoticeFor(*vehicle);  // counts a first car too
    if (!first) Show(text);
}
