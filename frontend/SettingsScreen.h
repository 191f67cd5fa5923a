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
//   SliderMoved(i)      0 master, 1 music, 2 effects volume, 3 key ramp rise, 4 fall,
//                       5 stick dead zone, 6 stick sensitivity, 7 stick response curve,
//                       8 the ghost's opacity
//   Toggle(i)           0 fullscreen, 1 vsync, 2 pause when unfocused, 3 the prompts' device
//                       (Auto, Keyboard, Gamepad in turn), 4 invert pitch and 5 self-levelling
//                       of the chosen kind (aircraft only; hidden otherwise), 6 the ghost
//                       (Off, My best, Autopilot, Faster of the two in turn), 7 the
//                       frame-rate cap (No cap, 30, 60, 120 fps in turn)
//   ChooseKind(i)       lists the keys of control_kinds()[i]
//   Rebind(i)           the next key pressed becomes action i's first key (of the chosen kind)
//   RebindSecond(i)     ... its second key; the other key stays as it is
//   RebindPad(i)        the next pad button, or stick or trigger pushed past half way,
//                       becomes action i's pad input in place of the one shown
//                       Esc (and pad B or Start) cancels; a key or pad input that already does
//                       something for that kind is refused with a message, never taken from
//                       the other action; A, B and Start are the menus' and are refused too
//
// Every change goes through engine::apply_settings at once. An action's keys are read from
// the effective table of its kind: the keys whose targets hold the action's target, and the
// key of that name when the target is a key's own button ("Space" for the throttle). A key
// slot moved writes the kind's own table only: the new key gets [target], the slot's old key
// loses the target (an emptied list, or an old key that held it as its own button, becomes
// []). The two slots show the action's keys in the order the player put them this visit,
// else in known_key_names() order (Open starts a visit). An action's pad inputs (pad_inputs_of) are read the same
// way from the pad tables; the one shown is the first. Moving it off a whole stick axis
// that also serves the opposite action keeps that half for it ("lefty" becomes "+lefty").
#pragma once

#include <map>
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
    // SliderMoved's order: master, music, effects, ramp rise, ramp fall, dead zone, stick
    // sensitivity, response curve; each with its value label.
    std::vector<engine::Ref<engine::Slider>> sliders;
    std::vector<engine::Ref<engine::Text>> sliderValues;
    // Toggle's order: fullscreen, vsync, pause when unfocused (each showing ON / OFF), prompts
    // (Auto, Keyboard or Gamepad), invert pitch and self-levelling (each "<what>: ON" / "OFF").
    std::vector<engine::Ref<engine::Button>> toggles;
    std::vector<engine::Ref<engine::Button>> kindButtons;  // control_kinds() order
    // One line per action (Rebind's order): a "Name" Text and the Buttons "Key1", "Key2" and
    // "Pad", each with its label; lines the chosen kind does not need are hidden.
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
    // The pad inputs that drive `target` while `kind` is driven: stick and trigger halves
    // first ("-lefty", "+righttrigger"), then buttons ("x", "dpup"), each in its known order.
    static std::vector<std::string> pad_inputs_of(const engine::Bindings& b, std::string_view kind,
                                                  const engine::BindingTarget& target);
    // The same by the action's name ("Yaw left") for `kind`, as prompts want them; empty for
    // an action the kind does not have.
    static std::vector<std::string> keys_for_action(const engine::Bindings& b, std::string_view kind,
                                                    std::string_view action);
    static std::vector<std::string> pad_inputs_for_action(const engine::Bindings& b, std::string_view kind,
                                                          std::string_view action);
    // A pad input as the screen names it: "-lefty" "LS up", "+righttrigger" "RT", "x" "X".
    static std::string pad_input_label(std::string_view input);

    void Open();
    void Back();
    void Reset();
    void SliderMoved(int which);
    void Toggle(int which);
    void ChooseKind(int index);
    void Rebind(int action);
    void RebindSecond(int action);
    void RebindPad(int action);

    const std::string& kind() const { return kind_; }
    bool waiting_for_key() const { return capturing_ >= 0; }
    // The keys as the two slots of action i show them (one or none when fewer are bound).
    std::vector<std::string> key_slots(int action) const;
    // The pad input action i shows: the one the player put there this visit while it still
    // drives it, else the first of pad_inputs_of; "" when none does.
    std::string pad_slot(int action) const;

    void on_destroy() override;
    // The window's own key (F11) changes Fullscreen while the screen may be open: it follows.
    void on_frame() override;

private:
    void fill();
    void show_keys();
    void show_status(const std::string& text);
    void show_back();
    void capture(int action, int slot);
    void key_pressed(int action, int slot, const std::string& key);
    void pad_pressed(int action, const std::string& input);
    void show_flags();
    std::string slot_id(int action) const;
    void stop_capture();
    void close();
    void set_unsaved(std::optional<std::string> text);

    std::string kind_ = "aeroplane";
    int capturing_ = -1;           // the action waiting for its key
    bool shown_fullscreen_ = false;  // what the Fullscreen toggle reads
    int capture_slot_ = 0;         // 0 first key, 1 second, 2 pad
    std::map<std::string, std::vector<std::string>> slots_;  // "kind/action": keys as put
    std::map<std::string, std::string> pad_slots_;            // "kind/action": the pad input put
    std::string opened_;           // the settings as Open found them (settings_to_json_text)
    std::optional<std::string> unsaved_;  // what a failed save tried to write
    std::vector<std::pair<engine::Sprite, engine::vec4>> kind_looks_;  // the kind buttons as authored
};
