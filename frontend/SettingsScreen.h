// SettingsScreen: the settings panel, opened from the main menu and from the pause panel.
// It sits on its own canvas above the screen it was opened from; every control is a Button
// or a Slider, so keys, a game pad and the mouse all work it (the panel's FocusGroup).
//
//   Open()              fills the controls from engine::live_settings() and shows `panel`,
//                       hiding `hideOnOpen` (the main menu) while it is up
//   Back()              saves when anything differs from what Open() found, then closes;
//                       a save that fails shows its reason on `status` and stays open, its
//                       `backButton` now reading "Close unsaved": pressed again with nothing
//                       more changed, it closes (the changes hold for this run). Headless
//                       runs have no settings file (live_settings_path() ""): nothing is written
//   Reset()             every setting back to engine::Settings{}
//   SliderMoved(i)      0 master, 1 music, 2 effects volume, 3 key ramp rise, 4 fall
//   Toggle(i)           0 fullscreen, 1 vsync, 2 pause when unfocused, 3 the prompts' device
//                       (Auto, Keyboard, Gamepad in turn)
//   ChooseKind(i)       lists the keys of control_kinds()[i]
//   Rebind(i)           the next key pressed becomes the key of action i of the chosen kind
//                       (Esc cancels); a key that already does something for that kind is
//                       refused with a message, never taken from the other action
//
// Every change goes through engine::apply_settings at once. An action's keys are read from
// the effective table of its kind: the keys whose targets hold the action's target, and the
// key of that name when the target is a key's own button ("Space" for the throttle). Moving
// an action writes the kind's own table only: the new key gets [target], every old key loses
// the target (an emptied list, or an old key that held it as its own button, becomes []).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/input/bindings.h"

namespace engine {
class Button;
class Slider;
class Text;
}  // namespace engine

class SettingsScreen : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;       // shown by Open, hidden by Back
    engine::Ref<engine::GameObject> hideOnOpen;  // the screen under it, when it should go (or null)
    // SliderMoved's order: master, music, effects, ramp rise, ramp fall; each with its value label.
    std::vector<engine::Ref<engine::Slider>> sliders;
    std::vector<engine::Ref<engine::Text>> sliderValues;
    // Toggle's order: fullscreen, vsync, pause when unfocused (each shows ON / OFF), prompts
    // (shows Auto, Keyboard or Gamepad).
    std::vector<engine::Ref<engine::Button>> toggles;
    std::vector<engine::Ref<engine::Button>> kindButtons;  // control_kinds() order
    // One Button per action line (Rebind's order), with a "Name" and a "Keys" Text under it;
    // lines the chosen kind does not need are hidden.
    std::vector<engine::Ref<engine::GameObject>> actionRows;
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Button> backButton;  // its label tells when Back closes without saving

    struct Action {
        std::string_view name;    // "Throttle up"
        std::string_view target;  // as bindings.h writes it: "Space", "+Mouse Y"
    };
    // The actions the player can move to other keys, per vehicle kind.
    static const std::vector<Action>& actions_of(std::string_view kind);
    // The keys (known_key_names() order) that drive `target` while `kind` is driven.
    static std::vector<std::string> keys_of(const engine::Bindings& b, std::string_view kind,
                                            const engine::BindingTarget& target);

    void Open();
    void Back();
    void Reset();
    void SliderMoved(int which);
    void Toggle(int which);
    void ChooseKind(int index);
    void Rebind(int action);

    const std::string& kind() const { return kind_; }
    bool waiting_for_key() const { return capturing_ >= 0; }

    void on_destroy() override;
    // The window's own key (F11) changes Fullscreen while the screen may be open: it follows.
    void on_frame() override;

private:
    void fill();
    void show_keys();
    void show_status(const std::string& text);
    void show_back();
    void key_pressed(int action, const std::string& key);
    void stop_capture();
    void close();
    void set_unsaved(std::optional<std::string> text);

    std::string kind_ = "aeroplane";
    int capturing_ = -1;           // the action waiting for its key
    bool shown_fullscreen_ = false;  // what the Fullscreen toggle reads
    std::string opened_;           // the settings as Open found them (settings_to_json_text)
    std::optional<std::string> unsaved_;  // what a failed save tried to write
    std::vector<std::pair<engine::Sprite, engine::vec4>> kind_looks_;  // the kind buttons as authored
};
