/*
 * Keeps the object tree and the state derived from it: cached world poses, active flags, the
 * per-scene id index and component life hooks. Transform writes end in restamp(), which renews the
 * stamps of the whole subtree; world reads compare stamps to decide whether kept values still
 * hold. Ownership runs down through unique_ptr lists, from scene to roots to children, so
 * re-parenting moves a pointer between lists. Changes to the active flag, the enabled flag or the
 * component list run create, enable and disable hooks only when the scene is awake and an Engine
 * exists, and the Engine then takes over starts, routines and destruction.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

// --- Transform ------------------------------------------------------------------------

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

// The first stamp is 1, so a kept_stamp_ of 0 matches nothing and the first matrix read has to
// compute. The counter is shared by all transforms, so a stamp is not reused after a move to
// another parent.
unsigned long long Transform::next_stamp() {
    static unsigned long long last = 0;
    return ++last;
}

void Transform::touched() {
    ++version_;
    restamp();
}

// Parents are done before children because each child adds its parent's fresh sum: 2 writes here
// under a parent whose chain is 3 give 5. That sum can fall or repeat after a change of parent,
// which is why the caches compare stamps instead. The cost of a write grows with the size of the
// subtree.
void Transform::restamp() {
    const GameObject* p = owner_->parent_;
    chain_version_ = version_ + (p ? p->transform_.chain_version_ : 0);
    stamp_ = next_stamp();
    for (auto& c : owner_->children_) c->transform_.restamp();
}

void Transform::set_local_position(const vec3& p) {
    local_position_ = p;
    touched();
}
void Transform::set_local_rotation(const quat& q) {
    // Kept at unit length so that repeated products from rotate() don't let rounding errors build
    // up.
    local_rotation_ = glm::normalize(q);
    touched();
}
void Transform::set_local_scale(const vec3& s) {
    local_scale_ = s;
    touched();
}

// Applied to a point, the scale acts first, then the rotation, then the translation.
glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    m = glm::scale(m, local_scale_);
    return m;
}

void Transform::keep_world_values() const {
    // Each multiplied up the chain from this end, as always, so a kept value is the very
    // same float a walk would give.
    glm::mat4 m = local_matrix();
    quat q = local_rotation_;
    vec3 s = local_scale_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) {
        // Ancestors multiply from the left, as each one's matrix acts after those below it.
        // Swapping the operands would apply the chain in the wrong order.
        m = p->transform_.local_matrix() * m;
        q = p->transform_.local_rotation_ * q;
        s *= p->transform_.local_scale_;
    }
    world_ = m;
    world_rotation_ = glm::normalize(q);
    world_scale_ = s;
    kept_stamp_ = stamp_;
}

glm::mat4 Transform::local_to_world() const {
    if (kept_stamp_ != stamp_) keep_world_values();
    return world_;
}

glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

// Goes through the parent's matrix, so an object's own rotation and scale have no part in it. With
// a parent at x = 1 scaled by 2, local x = 3 gives world x = 7. Reading it fills the parent's
// cache, not this one's.
vec3 Transform::position() const {
    if (!owner_->parent_) return local_position_;
    return vec3(owner_->parent_->transform_.local_to_world() * glm::vec4(local_position_, 1.0f));
}

// The rotation or the scale alone is a short walk: kept values serve when they are there,
// and only a matrix read keeps them (a moving collider asks for its scale every step).
quat Transform::rotation() const {
    if (kept_stamp_ == stamp_) return world_rotation_;
    quat q = local_rotation_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) q = p->transform_.local_rotation_ * q;
    return glm::normalize(q);
}

// A per-axis product that ignores the rotations between levels, so it is not an exact description
// of the matrix when a rotated child sits under an unevenly scaled parent.
vec3 Transform::lossy_scale() const {
    if (kept_stamp_ == stamp_) return world_scale_;
    vec3 s = local_scale_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) s *= p->transform_.local_scale_;
    return s;
}

void Transform::set_position(const vec3& p) {
    if (!owner_->parent_) {
        set_local_position(p);
        return;
    }
    // The reverse of position(): with a parent at x = 1 scaled by 2, world x = 7 is stored as
    // local x = 3. The parent's matrix must be invertible, which needs non-zero scales up the
    // chain.
    set_local_position(vec3(owner_->parent_->transform_.world_to_local() * glm::vec4(p, 1.0f)));
}

void Transform::set_rotation(const quat& q) {
    if (!owner_->parent_) {
        set_local_rotation(q);
        return;
    }
    // Takes the parent's share out from the left: under a parent yawed by 90 degrees, a world yaw
    // of 120 is stored as 30.
    set_local_rotation(glm::inverse(owner_->parent_->transform_.rotation()) * q);
}

void Transform::rotate(const vec3& euler_degrees, Space space) {
    const quat r = euler_to_quat(euler_degrees);
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left turns about the world's.
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * r);
    else
        set_rotation(r * rotation());
}

void Transform::rotate(const vec3& axis, float degrees, Space space) {
    // An axis of almost no length has no direction to turn about, so the call does nothing.
    if (glm::length(axis) < 1e-9f) return;
    const quat r = angle_axis(degrees, axis);
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * r);
    else
        set_rotation(r * rotation());
}

void Transform::translate(const vec3& delta, Space space) {
    // The delta is turned into the object's axes but not scaled, so its length is in world units
    // even under a scaled parent.
    if (space == Space::Self)
        set_position(position() + rotation() * delta);
    else
        set_position(position() + delta);
}

void Transform::look_at(const vec3& world_point, const vec3& up) {
    const vec3 d = world_point - position();
    // A target at the object's own position gives no direction to face; the rotation stays as it
    // is.
    if (glm::length(d) < 1e-9f) return;
    set_rotation(look_rotation(d, up));
}

vec3 Transform::transform_point(const vec3& p) const {
    return vec3(local_to_world() * glm::vec4(p, 1.0f));
}
vec3 Transform::transform_direction(const vec3& d) const { return rotation() * d; }
vec3 Transform::inverse_transform_point(const vec3& p) const {
    return vec3(world_to_local() * glm::vec4(p, 1.0f));
}
vec3 Transform::inverse_transform_direction(const vec3& d) const {
    return glm::inverse(rotation()) * d;
}

// --- GameObject -----------------------------------------------------------------------

GameObject::GameObject(Scene* scene, std::string object_name)
    : name(std::move(object_name)), scene_(scene) {}

GameObject::~GameObject() {
    // Children and components go first; each Object's token dies with it.
    children_.clear();
    components_.clear();
    // Without this the id index would keep a pointer to a dead object. The Scene destructor clears
    // its roots in its body, while ids_ still exists, so this call works during teardown too.
    if (scene_ && !id_.empty()) scene_->remove_id(*this);
}

bool GameObject::set_id(std::string new_id) {
    // Setting the same id again must succeed; without this test the object would find its own
    // entry below and be refused.
    if (new_id == id_) return true;
    if (scene_) {
        if (!new_id.empty() && scene_->ids_.count(new_id)) return false;
        // Must come before id_ changes, since remove_id looks the entry up by the current id.
        if (!id_.empty()) scene_->remove_id(*this);
    }
    id_ = std::move(new_id);
    if (scene_ && !id_.empty()) scene_->add_id(*this);
    return true;
}

GameObject& GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

// An object counts as its own descendant here, which also makes set_parent refuse to put an object
// under itself.
bool GameObject::is_descendant_of(const GameObject& other) const {
    for (const GameObject* p = this; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

GameObject* GameObject::find_child(std::string_view child_name) const {
    for (auto& c : children_)
        if (c->name == child_name && !c->destroyed_) return c.get();
    return nullptr;
}

// Each step takes the first live child of that name and does not go back to try a later sibling
// with the same name. An empty path gives this object, and so "A/" gives the same result as "A".
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* g = this;
    while (!path.empty() && g) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        g = g->find_child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(g);
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name + "/" + p;
    return p;
}

void GameObject::set_scene_recursive(Scene* s) {
    if (!id_.empty() && s != scene_) {
        if (scene_) scene_->remove_id(*this);
        if (s) s->add_id(*this);
    }
    scene_ = s;
    for (auto& c : children_) c->set_scene_recursive(s);
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    if (new_parent && new_parent->is_descendant_of(*this)) {
        log_error("scene: cannot parent '" + name + "' under its own descendant");
        return;
    }
    // Read before the move, while the old parent chain still defines the world pose. World scale
    // is not saved: the local scale stays, so the size in the world may change under the new
    // parent.
    const vec3 wp = transform_.position();
    const quat wr = transform_.rotation();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> self;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                // The pointer moves to self before the erase; erasing a list entry that still
                // owned the object would delete it. The siblings keep their order, and the object
                // is added last in its new list.
                self = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (parent_)
        take(parent_->children_);
    else if (scene_)
        take(scene_->roots_);
    if (!self) return;

    parent_ = new_parent;
    if (new_parent) {
        set_scene_recursive(new_parent->scene_);
        new_parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    transform_.restamp();
    if (keep_world) {
        transform_.set_position(wp);
        transform_.set_rotation(wr);
    } else {
        // The local values now mean another world pose, so this counts as a write and version()
        // readers can notice the jump.
        transform_.touched();
    }
    if (Engine::exists()) Engine::current().hierarchy_changed();
    // Comes last because it may run hooks, which then see the final parent, scene and pose. Moving
    // a live object under an inactive parent runs its on_disable here.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    // Nothing changes for the subtree either, so the walk ends: switching on an object below an
    // inactive parent only records active_self_.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    const bool hooks = scene_ && scene_->awake_ && Engine::exists();
    if (hooks) {
        Engine& e = Engine::current();
        if (now) {
            // Walked by index with the size read each time, as a hook may add components and move
            // the vector's storage. One added that way has been through attach() already, and its
            // created_ and live_ flags keep its hooks from running twice.
            for (size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (c->destroyed_) continue;
                if (!c->created_) {
                    c->created_ = true;
                    c->on_create();
                }
                // Tested again after on_create, which may have switched the object off or
                // destroyed the component. live_ is set before on_enable so that a disable from
                // within that hook is paired with on_disable.
                if (active_in_hierarchy_ && c->enabled_ && !c->live_ && !c->destroyed_) {
                    c->live_ = true;
                    c->on_enable();
                    e.queue_start(*c);
                }
            }
        } else {
            for (size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                // Done for disabled components too, since set_enabled(false) by itself leaves
                // routines running.
                e.stop_routines_of(*c);
                if (c->live_) {
                    c->live_ = false;
                    c->on_disable();
                }
            }
        }
    }
    // Reads the member rather than `now`, because a hook above may have switched this object again
    // in the meantime.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_active(active_in_hierarchy_);
}

Component& GameObject::add_component(std::unique_ptr<Component> c, const std::type_info* type) {
    Component& ref = *c;
    attach(std::move(c), type);
    return ref;
}

void GameObject::attach(std::unique_ptr<Component> c, const std::type_info* type) {
    Component* comp = c.get();
    comp->owner_ = this;
    if (!comp->type_ && type) comp->type_ = Registry::instance().find(std::type_index(*type));
    // Made from the registry: its class's hooks, when it is of that very class.
    if (comp->type_ && comp->type_->type == std::type_index(typeid(*comp))) comp->hooks_ = comp->type_->hooks;
    // The component joins the list and the hierarchy is marked changed before any hook runs, so
    // on_create can already find it through its object.
    components_.push_back(std::move(c));
    if (!Engine::exists()) return;
    Engine& e = Engine::current();
    e.hierarchy_changed();
    if (scene_ && scene_->awake_ && active_in_hierarchy_ && !destroyed_) {
        // on_create runs even for a disabled component; on_enable and the queued start wait until
        // it is enabled.
        comp->created_ = true;
        comp->on_create();
        if (comp->enabled_ && active_in_hierarchy_ && !comp->destroyed_ && !comp->live_) {
            comp->live_ = true;
            comp->on_enable();
            e.queue_start(*comp);
        }
    }
}

void destroy(GameObject& go) {
    if (Engine::exists()) Engine::current().mark_for_destroy(go);
}
void destroy(Component& c) {
    if (Engine::exists()) Engine::current().mark_for_destroy(c);
}

// --- Component ------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the scene is awake only the flag is stored, with no hooks run.
    if (!owner_ || !owner_->scene_ || !owner_->scene_->awake_ || !Engine::exists()) return;
    if (on && owner_->active_in_hierarchy_ && !live_ && !destroyed_) {
        // Reached when another component's hook enables this one before refresh_active has got to
        // it.
        if (!created_) {
            created_ = true;
            on_create();
        }
        live_ = true;
        on_enable();
        Engine::current().queue_start(*this);
    } else if (!on && live_) {
        live_ = false;
        on_disable();
    }
}

bool Component::is_active_and_enabled() const {
    return enabled_ && owner_ && owner_->active_in_hierarchy_ && !destroyed_;
}

void Component::invoke_fn(double seconds, std::function<void()> fn) {
    Engine::current().add_invoke(*this, seconds, std::move(fn));
}
void Component::cancel_invokes() { Engine::current().cancel_invokes(*this); }
void Component::start_routine(Routine routine) {
    Engine::current().start_routine(*this, std::move(routine));
}
void Component::stop_all_routines() { Engine::current().stop_routines_of(*this); }

// --- Scene ----------------------------------------------------------------------------

Scene::~Scene() { roots_.clear(); }

GameObject& Scene::create_object(std::string object_name, GameObject* parent) {
    std::unique_ptr<GameObject> go(new GameObject(this, std::move(object_name)));
    GameObject& ref = *go;
    if (parent) {
        ref.parent_ = parent;
        // The parent's scene wins over the one the call was made on, so a child is never in a
        // different scene from its parent.
        ref.scene_ = parent->scene_;
        ref.transform_.restamp();
        parent->children_.push_back(std::move(go));
        // Set directly rather than through refresh_active, as a new object has no components whose
        // hooks could run.
        ref.active_in_hierarchy_ = parent->active_in_hierarchy_ && ref.active_self_;
    } else {
        roots_.push_back(std::move(go));
        ref.active_in_hierarchy_ = ref.active_self_;
    }
    if (Engine::exists()) Engine::current().hierarchy_changed();
    return ref;
}

GameObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != first || r->destroyed_) continue;
        if (slash == std::string_view::npos) return r.get();
        // When this root lacks the rest of the path, the search goes on to later roots of the same
        // name, unlike GameObject::find among siblings.
        if (GameObject* g = r->find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

GameObject* Scene::find_by_id(std::string_view id) const {
    if (id.empty()) return nullptr;
    auto it = ids_.find(std::string(id));
    return it == ids_.end() ? nullptr : it->second;
}

void Scene::add_id(GameObject& go) { ids_.emplace(go.id_, &go); }

// Matches by address as well as id: set_scene_recursive adds ids without a duplicate check, and
// another object's entry under the same id must stay.
void Scene::remove_id(GameObject& go) {
    auto [first, last] = ids_.equal_range(go.id_);
    for (auto it = first; it != last; ++it)
        if (it->second == &go) {
            ids_.erase(it);
            return;
        }
}

}  // namespace engine
