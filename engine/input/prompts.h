// Prompts made from the live bindings: what to press for an action, named as the player's
// keyboard or pad shows it, so a rebinding or a pad in the hand changes every prompt.
//
//   prompt_keys(b, kind, target)         the keys (known_key_names() order) that drive the
//                                        target (a binding target's text: "+Mouse Y", "Space")
//                                        while `kind` is driven, as the devices feed them
//   prompt_pad_inputs(b, kind, target)   the pad buttons and stick directions that do
//   prompt_for(b, kind, target, pad)     their names joined: "W / Up", "Space", "LS up /
//                                        D-pad up"; "(unbound)" when nothing drives it
//   prompt_for_pair(b, kind, a, z, pad)  the two ways of one control: keys in pairs, "W / S
//                                        or Up / Down" (as lists when they do not pair up:
//                                        "I, S / Down"); a pad's stick or d-pad both ways by
//                                        its name alone, "LS or D-pad", the rest "LB / RB"
//   resolve_prompts(text, b, kind, pad)  every "{target}", "{target|target}" (a pair) or
//                                        "{kind:...}" in `text` replaced by the prompt ("Hold
//                                        {Space} to climb", "{aeroplane:-Horizontal|+Horizontal}");
//                                        "{}", "{+}" and a brace left open stay as written
//
//   PromptText   beside a Text: keeps the label made from `text` (or from `pad_text` while
//                the prompts name the pad, for what no binding says, such as the menus'
//                buttons; or from `pointer_text` while the on-screen controls are up and no
//                device is fixed for prompts, where a prompt may point at them on the
//                screen; each only when given) for the live bindings and
//                the device in use; re-made only when one of those changes. `kind` is the
//                vehicle kind its bare tokens mean ("" = the one driven now); with
//                `only_while_driven` the label is empty unless `kind` is driven now.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/bindings.h"

namespace engine {

std::vector<std::string> prompt_keys(const Bindings& b, std::string_view kind, std::string_view target);
std::vector<std::string> prompt_pad_inputs(const Bindings& b, std::string_view kind, std::string_view target);
// "Left Ctrl" and "Right Ctrl" together read "Ctrl"; "Return" reads "Enter", "Escape" "Esc".
std::string key_prompt_name(std::string_view key_name);
std::string prompt_for(const Bindings& b, std::string_view kind, std::string_view target, bool pad);
std::string prompt_for_pair(const Bindings& b, std::string_view kind, std::string_view a, std::string_view z,
                            bool pad);
std::string resolve_prompts(std::string_view text, const Bindings& b, std::string_view kind, bool pad);

class PromptText : public Component {
public:
    std::string text;
    std::string pad_text;
    std::string pointer_text;
    std::string kind;
    bool only_while_driven = false;

    void on_start() override { refresh(false); }
    void on_late_frame() override { refresh(true); }
    // Re-makes the label now if the bindings, the device or the kind driven changed; `late`
    // when asked in the late frame, where the kind driven is found once for every prompt.
    void refresh(bool late);

private:
    bool made_ = false;
    unsigned generation_ = 0;
    bool pad_ = false, pointer_ = false;
    std::string kind_made_;
};

}  // namespace engine
