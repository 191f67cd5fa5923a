/*
 * Lets code operate widgets by object path. Both entry points resolve the path through object_at,
 * look for the widget, make sure it takes input and then act. A failure at any step leaves a
 * reason and returns false.
 */
#include "engine/ui/ui.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

// Returns false so that a caller can report and leave in one statement. error may be null, and it
// is left untouched on success.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

GameObject* object_at(const std::string& path, std::string* error) {
    if (!Engine::exists()) {
        fail(error, "no engine is running");
        return nullptr;
    }
    GameObject* go = engine().find_object(path);
    if (!go) fail(error, "no object at path \"" + path + "\"");
    return go;
}

}  // namespace

bool press_button(const std::string& path, std::string* error) {
    GameObject* go = object_at(path, error);
    if (!go) return false;
    Button* b = go->get_component<Button>();
    if (!b) return fail(error, "object \"" + path + "\" has no Button");
    // click makes the input check itself, so its false result is the refusal.
    if (!b->click()) return fail(error, "button \"" + path + "\" is not interactable or not active");
    return true;
}

bool ui_set_value(const std::string& path, float value, std::string* error) {
    GameObject* go = object_at(path, error);
    if (!go) return false;
    // A Slider wins when the object has both; if it refuses input, the Scrollbar is not tried.
    if (Slider* s = go->get_component<Slider>()) {
        // Checked here because set_value does not ask accepts_input. A value out of range is
        // clamped and still counts as success.
        if (!s->accepts_input()) return fail(error, "slider \"" + path + "\" is not interactable or not active");
        s->set_value(value);
        return true;
    }
    if (Scrollbar* s = go->get_component<Scrollbar>()) {
        if (!s->accepts_input())
            return fail(error, "scrollbar \"" + path + "\" is not interactable or not active");
        s->set_value(value);
        return true;
    }
    return fail(error, "object \"" + path + "\" has no Slider or Scrollbar");
}

}  // namespace engine
