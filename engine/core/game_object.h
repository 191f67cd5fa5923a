// Scene objects and their transforms.
//
// A GameObject has a name, a tag, a layer (0-31), an active flag, a parent and ordered
// children, a transform, and components. It is active in the hierarchy when it and all its
// ancestors are active. Its scene owns it; everything else holds a Ref.
//
//   go.set_active(false)            runs on_disable hooks, ends routines below it
//   go.add_component<T>(...)        runs on_create/on_enable at once on a live object
//   go.get_component<T>()           first component of that type (or derived), or null
//   go.find("Panel/Button")         descendant by path of names
//   destroy(go)                     marked now, removed at the end of the frame
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Scene;
class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& game_object() const { return *owner_; }
    Transform* parent() const;

    // Local values, relative to the parent.
    const vec3& local_position() const { return local_position_; }
    const quat& local_rotation() const { return local_rotation_; }
    const vec3& local_scale() const { return local_scale_; }
    void set_local_position(const vec3& p);
    void set_local_rotation(const quat& q);
    void set_local_scale(const vec3& s);
    vec3 local_euler_angles() const { return quat_to_euler(local_rotation_); }
    void set_local_euler_angles(const vec3& e) { set_local_rotation(euler_to_quat(e)); }

    // World values through the parent chain.
    vec3 position() const;
    quat rotation() const;
    vec3 lossy_scale() const;
    void set_position(const vec3& p);
    void set_rotation(const quat& q);
    vec3 euler_angles() const { return quat_to_euler(rotation()); }
    void set_euler_angles(const vec3& e) { set_rotation(euler_to_quat(e)); }

    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }

    // Rotate by Euler degrees (roll, then pitch, then yaw) in own or world axes.
    void rotate(const vec3& euler_degrees, Space space = Space::Self);
    void rotate(const vec3& axis, float degrees, Space space = Space::Self);
    void translate(const vec3& delta, Space space = Space::Self);
    void look_at(const vec3& world_point, const vec3& up = kUp);

    glm::mat4 local_matrix() const;
    glm::mat4 local_to_world() const;
    glm::mat4 world_to_local() const;
    vec3 transform_point(const vec3& p) const;
    vec3 transform_direction(const vec3& d) const;       // rotation only
    vec3 inverse_transform_point(const vec3& p) const;
    vec3 inverse_transform_direction(const vec3& d) const;

    // Bumped by every write, here or on an ancestor: the sum of the writes along the
    // chain. Physics uses it to notice teleports.
    unsigned long long version() const { return chain_version_; }
    // Changes with every write here or on an ancestor and with every change of parent here
    // or above: while it stays, neither the world pose nor the parent chain has changed.
    unsigned long long stamp() const { return stamp_; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_;
    vec3 local_position_{0.0f};
    quat local_rotation_{1, 0, 0, 0};
    vec3 local_scale_{1.0f};
    unsigned long long version_ = 0;        // writes to this transform
    unsigned long long chain_version_ = 0;  // writes here and on every ancestor
    // World values are read far more often than written: each is kept until a write here
    // or above, or a change of parent, gives this transform a new stamp.
    unsigned long long stamp_ = next_stamp();
    mutable unsigned long long kept_stamp_ = 0;  // the stamp the kept values are for
    mutable glm::mat4 world_{1.0f};
    mutable quat world_rotation_{1, 0, 0, 0};
    mutable vec3 world_scale_{1.0f};
    void touched();
    void keep_world_values() const;
    // After a write here or a new parent: new chain versions and stamps for the subtree.
    void restamp();
    static unsigned long long next_stamp();
};

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    // Scene-file id, for references by id. False (and unchanged) when another object of the
    // same scene already has it; "" clears it.
    const std::string& id() const { return id_; }
    bool set_id(std::string new_id);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);
    bool is_destroyed() const { return destroyed_; }

    GameObject* parent() const { return parent_; }
    GameObject& root();
    // Re-parents; keeps the world pose when `keep_world` (null parent: becomes a root).
    void set_parent(GameObject* new_parent, bool keep_world = true);
    size_t child_count() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    GameObject* find_child(std::string_view child_name) const;
    // Descendant by a path of names separated by '/'.
    GameObject* find(std::string_view path) const;
    // The path of names from the root, "Root/Child".
    std::string path() const;
    bool is_descendant_of(const GameObject& other) const;

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->set_hooks(hooks_of<T>());
        T& ref = *c;
        attach(std::move(c), &typeid(T));
        return ref;
    }
    Component& add_component(std::unique_ptr<Component> c, const std::type_info* type);

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (!c->is_destroyed())
                if (auto* t = component_cast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->is_destroyed())
                if (auto* t = component_cast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive objects only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneLoader;

    GameObject(Scene* scene, std::string object_name);

    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        for (auto* t : get_components<T>()) out.push_back(t);
        for (auto& ch : children_) ch->collect_in_children<T>(out, include_inactive);
    }

    void attach(std::unique_ptr<Component> c, const std::type_info* type);
    void refresh_active(bool parent_active);
    void set_scene_recursive(Scene* s);

    Scene* scene_ = nullptr;
    std::string id_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroyed_ = false;
    bool swept_ = false;  // its destroy hooks have run; it goes when the sweep ends
};

template <class T>
T* Component::get_component() const {
    return owner_->get_component<T>();
}

// Marks an object (and everything below it) or a component for destruction at the end of
// the frame. Hooks stop reaching it at once; Refs read empty once it is gone.
void destroy(GameObject& go);
void destroy(Component& c);

}  // namespace engine
