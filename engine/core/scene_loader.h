// Scene files: JSON trees of objects.
//
//   {"objects": [
//     {"name": "Canvas", "id": "ui", "tag": "Untagged", "layer": 5, "active": true,
//      "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//      "components": [{"type": "GameManager", "enabled": true, "fields": {"time": 200}}],
//      "children": [ ... ]}]}
//
// An entry {"include": "GamePlay/level_03.json"} in any objects or children list stands for
// the objects of that file ({"objects": [...]}, a path inside the scene's folder); references
// in it resolve against the whole scene, so "./Child" keeps an included file self-contained.
//
// A bad file (malformed JSON, unknown key, type or field, wrong value, dangling reference)
// is refused whole: the scene is left empty and the message names the file, the place in
// it and the fault. Nothing half-built runs, since hooks fire only when the scene awakens.
//
// Limits, each refused with its own message: a file of 8 MiB, JSON nested 256 deep, objects
// nested 256 deep (includes counted in), 200,000 objects and 4,096 include entries per scene,
// includes 8 files deep. Whole numbers are checked in 64 bits against their field's type and
// floats must be finite and fit a float, so nothing wraps or overflows on the way in.
#pragma once

#include <string>

#include "engine/core/scene.h"

namespace engine {

class SceneLoader {
public:
    static bool load_file(const std::string& path, Scene& scene, std::string& error);
    // `label` names the source in messages (a file name, or "<test>").
    static bool load_text(const std::string& text, const std::string& label, Scene& scene,
                          std::string& error);
    // The same, with includes read from `base_dir`.
    static bool load_text_in(const std::string& text, const std::string& label, const std::string& base_dir,
                             Scene& scene, std::string& error);
};

}  // namespace engine
