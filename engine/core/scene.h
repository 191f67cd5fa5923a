// A scene: a named tree of objects, built from a scene file or in code.
//
// The engine keeps one active scene and one keep-alive scene that holds the objects
// marked to survive loads. Scene order (the order hooks run in) is depth first through
// the keep-alive scene, then the active scene, roots in file order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }

    // A new active object (a root when `parent` is null). In an awake scene its
    // components run their create hooks as they are added.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);

    // Object by path of names from a root, "Canvas/pnGameOver".
    GameObject* find(std::string_view path) const;
    // Object by its scene-file id, from a table the objects keep up to date (ids set with
    // GameObject::set_id), so a lookup costs the same in a scene of any size.
    GameObject* find_by_id(std::string_view id) const;

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Hooks fire only once the scene is awake (after it has been fully built).
    bool awake() const { return awake_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class SceneLoader;

    void add_id(GameObject& go);
    void remove_id(GameObject& go);

    std::string name_;
    int build_index_;
    // Before roots_: objects leave this table as they are destroyed.
    std::unordered_multimap<std::string, GameObject*> ids_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool awake_ = false;
};

}  // namespace engine
