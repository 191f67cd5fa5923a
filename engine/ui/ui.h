// The UI widgets, as data and behaviour; the window runtime draws them.
//
//   Canvas, CanvasGroup, RectTransform, Text, Image, RawImage (+ Texture), Slider,
//   Scrollbar, Button                         one header each, all included here
//   press_button(path)                        click a button by object path, as a player would
//   ui_set_value(path, v)                     set a slider or scrollbar by object path
//
// Paths go through engine().find_object: the keep-alive scene first, then the active one.
#pragma once

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/focus_group.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace engine {

// Clicks the Button on the object at `path` (on_click only). False, with the reason in
// `error` when given, if there is no such object, it has no Button, or the button does not
// accept input (see Button::accepts_input).
bool press_button(const std::string& path, std::string* error = nullptr);

// Sets the value of the Slider (or else the Scrollbar) on the object at `path` through its
// setter, so change events fire. False, with the reason, if there is no such object, it
// has neither widget, or the widget does not accept input.
bool ui_set_value(const std::string& path, float value, std::string* error = nullptr);

}  // namespace engine
