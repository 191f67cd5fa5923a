/*
 * Types a text out letter by letter, then hides the panel around it. On start the Text component's
 * content becomes the message and is cleared, and a routine adds it back piece by piece with a
 * pause after each.
 */
#include "frontend/AutoType.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

SKYRUN_COMPONENT(AutoType) {
    t.field("letterPause", &AutoType::letterPause);
    t.field("sound", &AutoType::sound);
    t.field("message", &AutoType::message);
}

namespace {

// Bytes in the UTF-8 sequence that starts with `lead`, so a letter is never shown half-made.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void AutoType::on_start() {
    txtStory = get_component<engine::Text>();
    if (txtStory) {
        message = txtStory->text;
        txtStory->text.clear();
    }
    start_routine(TypeText());
}

engine::Routine AutoType::TypeText() {
    for (size_t i = 0; i < message.size();) {
        // The lead byte gives the length: 0xC3 starts a two-byte letter. The cap keeps a sequence
        // cut off at the end of the message within bounds.
        const size_t n = std::min(sequence_length(static_cast<unsigned char>(message[i])), message.size() - i);
        if (txtStory) txtStory->text += message.substr(i, n);
        i += n;
        co_await engine::next_frame();
        co_await engine::wait_seconds(letterPause);
    }
    // The full text stays up for five seconds before the parent object is switched off.
    co_await engine::wait_seconds(5);
    if (engine::GameObject* panel = game_object().parent()) panel->set_active(false);
}
