// The player's devices, keyboard and game controllers, turned into the game's input: one
// path for a real window and for the headless runner's key steps, so what the tests press
// is what a player presses.
//
//   key_down(name) / key_up(name)   a physical key by its settings name ("Left", "Space",
//                                   "Return", "Escape", "Left Shift"); unknown names do nothing
//   set_pads(states)                every game controller's buttons and axes this frame
//   set_view_size(window)           the window the UI is laid out on (1280x720 headless)
//   focus_lost(pause) / focus_regained()   the window's focus (pauses the game if asked);
//                                   once it is back, the next key, click or pad button
//                                   resumes the game and does nothing else
//   pointer_down/move/up(id, p)     the mouse or a finger on the UI, in window pixels
//                                   (ui_pointer.h); cancel_pointers() lets all go unclicked
//   capture_next_key(fn)            the next key that goes down goes to `fn` and nowhere
//                                   else (rebinding: "press a key"); cancel_capture()
//   capture_next_pad(fn)            the same for a pad button, stick or trigger half
//   input_phase()                   each frame, in this order: a pad capture takes its
//                                   answer; a full-screen overlay takes
//                                   every key (Esc / pad B closes it once it may close); the
//                                   UI focus takes navigation (ui_focus.h) and shortcuts;
//                                   every other held key and pad input goes through the
//                                   bindings of what the player drives now (control_kind)
//                                   into the mixer, with the keyboard ramp (the pad's sticks
//                                   through the player's feel, pitch inverted where set);
//                                   self-levelling pushes the aeroplane's roll axis when
//                                   nothing else does; then the mixer (where the window has
//                                   also put the on-screen controls) writes engine().input()
//
// Keys and pad buttons as UI actions: arrows and the d-pad (and the left stick flicked
// past half way) move, Tab / Shift+Tab go round, Return, Keypad Enter and pad A press,
// Escape, pad B and pad Start go back; Space presses on groups that allow it. Pad Start and
// B count as Escape, pad A as Return for shortcuts.
//
// The kind: the first of these whose component is active in the loaded scenes:
// AeroplaneUserControl4Axis (aeroplane), HeliTouchController (helicopter), DiverController1
// (diver), CarController (car); "" when none is (the menus).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/recording.h"
#include "engine/input/bindings.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_pointer.h"

namespace engine {

// The device the player last pressed with. A key, a pad button, a trigger or stick pushed
// past half way, the mouse or a finger going down: moving the mouse alone changes nothing.
enum class PlayerDevice { Keyboard, Gamepad, Pointer };
// What the prompts name: the device in use, or one the player fixed in Settings.
enum class PromptChoice { Auto, Keyboard, Gamepad };
const char* prompt_choice_name(PromptChoice c);   // "auto", "keyboard", "gamepad"

struct PadState {
    std::map<std::string, bool, std::less<>> buttons;   // "a", "dpup", "start" ...
    std::map<std::string, float, std::less<>> axes;     // "leftx" ... -1..1 (y grows downwards); triggers 0..1
};

class PlayerDevices : public Subsystem {
public:
    void set_bindings(const Bindings& b);
    const Bindings& bindings() const { return bindings_; }
    // Counts set_bindings calls: a prompt made from the bindings is stale once this moves.
    unsigned bindings_generation() const { return bindings_generation_; }

    void key_down(std::string_view key_name);
    void key_up(std::string_view key_name);
    bool key_held(std::string_view key_name) const;
    // Lets go of every key (the window lost focus); the releases count in the next frame.
    void release_all_keys();
    // The window lost the player's focus: every key lets go and, with `pause_game`, the game
    // pauses (time scale 0, sound paused). When the focus is back (focus_regained) it stays
    // paused until the player presses a key, clicks or presses a pad button; that press only
    // resumes. resume_after_focus() resumes at once (the window going, pausing switched off).
    void focus_lost(bool pause_game);
    void focus_regained();
    void resume_after_focus();
    bool paused_by_focus() const { return paused_by_focus_; }
    // Paused by a focus loss, the focus back, the next press to resume.
    bool waiting_to_resume() const { return paused_by_focus_ && focus_back_; }

    void pointer_down(int id, vec2 p);
    void pointer_move(int id, vec2 p);
    void pointer_up(int id, vec2 p);
    void cancel_pointers();
    const UiPointers& pointers() const { return pointers_; }

    void set_pads(std::vector<PadState> pads);
    void set_view_size(vec2 window);
    vec2 view_size() const { return window_; }

    void capture_next_key(std::function<void(const std::string& key_name)> fn) { capture_ = std::move(fn); }
    void cancel_capture() { capture_ = nullptr; }
    bool capturing() const { return static_cast<bool>(capture_); }
    // Rebinding a pad input ("press a button or move a stick"): the next pad button that goes
    // down, or stick or trigger pushed past half way from rest, goes to `fn` as "y",
    // "-righty" or "+lefttrigger" and nowhere else (nor while it stays held).
    void capture_next_pad(std::function<void(const std::string& input)> fn) { pad_capture_ = std::move(fn); }
    void cancel_pad_capture() { pad_capture_ = nullptr; }
    bool capturing_pad() const { return static_cast<bool>(pad_capture_); }

    // The aeroplane being flown tells its bank every physics step (radians, in the sense of
    // the roll axis) and the bank its stick asks for at full travel, for self-levelling:
    // while that is on and nothing pushes the roll axis ("Mouse X"), the keyboard pushes it
    // against the bank, as a player's hand on the keys would.
    void report_bank(float bank, float full_bank);
    // Assists act for the player's hands only: the autopilot flies with them off.
    void set_assists(bool on) { assists_ = on; }
    bool assists() const { return assists_; }

    // The window draws the highlight each frame: it asks the focus to follow every frame.
    void set_follow_focus(bool on) { follow_focus_ = on; }
    // The focus as the screen stands now.
    UiFocus& current_focus() {
        focus_.refresh(window_);
        return focus_;
    }
    UiFocus& focus() { return focus_; }
    const UiFocus& focus() const { return focus_; }
    InputMixer& mixer() { return mixer_; }
    // What the player drove in the last input phase ("" in the menus).
    const std::string& control_kind() const { return kind_; }
    static std::string find_control_kind();
    // find_control_kind() for the late frame, where every prompt asks: the scene is walked
    // once a frame however many ask.
    const std::string& late_control_kind();

    // The device of the last press; Keyboard until anything is pressed.
    PlayerDevice last_device() const { return last_device_; }
    // Prompts name keys or pad buttons: the choice when fixed, else the last device (the
    // mouse and fingers count as the keyboard: they come with one on a desktop).
    void set_prompt_choice(PromptChoice c) { prompt_choice_ = c; }
    PromptChoice prompt_choice() const { return prompt_choice_; }
    bool prompts_for_pad() const {
        if (prompt_choice_ != PromptChoice::Auto) return prompt_choice_ == PromptChoice::Gamepad;
        return last_device_ == PlayerDevice::Gamepad;
    }
    // The on-screen controls show while the last press was the mouse's or a finger's; a key
    // or pad press hides them (on_screen_controls.h).
    bool touch_controls_shown() const { return last_device_ == PlayerDevice::Pointer; }
    // Prompts name places on the screen ("the lever, bottom left") rather than keys: the
    // on-screen controls are up and no device is fixed for the prompts.
    bool prompts_for_pointer() const {
        return prompt_choice_ == PromptChoice::Auto && last_device_ == PlayerDevice::Pointer;
    }

    void input_phase() override;

private:
    void ui_actions();
    void feed_keys();
    void feed_pads();
    void capture_pad();
    void self_level();

    Bindings bindings_ = default_bindings();
    InputMixer mixer_;
    UiFocus focus_;
    UiPointers pointers_;
    vec2 window_{1280, 720};
    std::string kind_;
    bool follow_focus_ = false;
    std::set<std::string> held_;                 // canonical key names
    std::vector<std::string> went_down_;         // since the last input phase, in order
    std::set<std::string> tapped_;               // went down (and maybe up) since then
    std::set<std::string> swallowed_;            // used by the UI when they went down: not fed while held
    std::vector<PadState> pads_;
    std::vector<PadState> last_pads_;
    std::vector<std::set<std::string>> stick_flicked_;  // per pad: "left"/"right"/"up"/"down" held past half
    std::function<void(const std::string&)> capture_;
    std::function<void(const std::string&)> pad_capture_;
    std::set<std::string> pad_swallowed_;        // pad inputs a capture took: not fed while held
    bool assists_ = true;
    bool bank_reported_ = false;
    float bank_ = 0, bank_rate_ = 0, full_bank_ = 1;
    long long bank_frame_ = 0;
    bool paused_by_focus_ = false;
    bool focus_back_ = false;
    PlayerDevice last_device_ = PlayerDevice::Keyboard;
    long long late_kind_frame_ = -1;
    std::string late_kind_;
    PromptChoice prompt_choice_ = PromptChoice::Auto;
    unsigned bindings_generation_ = 0;
    double saved_scale_ = 1;
    bool saved_audio_paused_ = false;
};

// The pads as a recording holds them: a = each pad's held buttons ("a,start"), b = the names
// of its axes off rest ("leftx,triggerleft"), pads apart by ';'; numbers = those axes' values.
InputEvent pads_event(const std::vector<PadState>& pads);
bool pads_from_event(const InputEvent& e, std::vector<PadState>& out);

// The current engine's devices, made on first use (after the subsystems made before it).
PlayerDevices& player_devices();

}  // namespace engine
