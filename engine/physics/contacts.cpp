// The contacts room of the physics world: the pairs of colliders touching after each step,
// and the trigger and collision hooks sent to both objects (and to their bodies' objects)
// as pairs begin, stay and end.
#include "engine/physics/contacts.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {

// A solid pair counts as touching within this gap; triggers need a real overlap.
constexpr float kTouchSolid = 0.01f;
// Distances are compared with "at or above means apart", so a trigger pair at exactly 0 is not
// touching, while a solid pair 0.005 apart is.
constexpr float kTouchTrigger = 0.0f;

// A character is not dynamic here, so its solid contact with a static collider or a kinematic body
// sends no collision hooks.
bool is_dynamic(const ObjTag* t) { return t && t->type == ObjTag::Body && !t->body->applied_kinematic; }
// Kinematic bodies, body triggers and characters all count as moving, which is enough for a
// trigger pair to report.
bool is_moving(const ObjTag* t) { return t && t->type != ObjTag::Static; }

// Velocity of the body's material at world point `p`: linear velocity plus spin cross lever arm.
// Spinning at (0, 2, 0), a point 3 along x from the body's position adds (0, 0, -6). `pre` picks
// the values saved before the step, because the solver has already changed the current ones by the
// time contacts are read.
vec3 velocity_at(const ColliderRec* c, const BodyRec* b, const vec3& p, bool pre) {
    if (b) {
        const vec3 v = pre ? b->pre_velocity : b->comp->velocity();
        const vec3 w = pre ? b->pre_angular : b->comp->angular_velocity();
        return v + glm::cross(w, p - b->comp->transform().position());
    }
    if (c->comp->kind() == ColliderKind::Character) return static_cast<CharacterController*>(c->comp)->velocity();
    return vec3(0.0f);
}

enum class EventKind { Exit, Enter, Stay };
// Holds Refs rather than record pointers, since hooks run for earlier events may destroy what a
// later one names.
struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider> a, b;
    Ref<GameObject> body_a, body_b;
    Collision for_a, for_b;  // solid begin / end data
};

// Builds the contact as `self` sees it; `self_is_body0` says which side of the manifold is its
// own, and so which points and normal sign to use.
Collision collision_for(const ColliderRec* self, const ColliderRec* other, const btPersistentManifold* m,
                        bool self_is_body0) {
    Collision c;
    c.collider = other->comp;
    c.game_object = &other->comp->game_object();
    c.rigidbody = other->body ? other->body->comp : nullptr;
    vec3 where = self->comp->transform().position();
    if (m) {
        // The starting 0 is never compared against: the first accepted point always replaces it.
        // Otherwise a contact whose points are all slightly apart, say 0.004, would get no normal.
        btScalar deepest = 0;
        for (int i = 0; i < m->getNumContacts(); ++i) {
            const btManifoldPoint& pt = m->getContactPoint(i);
            if (pt.getDistance() >= kTouchSolid) continue;
            c.contact_points.push_back(to_glm(self_is_body0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()));
            // Bullet's normal points from B towards A; the deepest point's stands for the pair.
            if (c.contact_points.size() == 1 || pt.getDistance() < deepest) {
                deepest = pt.getDistance();
                c.normal = to_glm(self_is_body0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            }
        }
        if (!c.contact_points.empty()) where = c.contact_points.front();
    }
    // Other minus own, so approach is positive along the normal: falling at 5 onto still ground
    // gives (0, 5, 0) against a normal of (0, 1, 0), an impact speed of 5.
    c.relative_velocity = velocity_at(other, other->body, where, true) - velocity_at(self, self->body, where, true);
    return c;
}

Collision ended_collision(Collider* other) {
    Collision c;
    c.collider = other;
    c.game_object = &other->game_object();
    c.rigidbody = other->attached_rigidbody();
    return c;
}

// Calls the hook on each running component of the collider's object, then of its body's object.
void deliver(const Ref<Collider>& self, const Ref<GameObject>& body_obj, const Ref<Collider>& other,
                    const Event& e, Collision& data) {
    Collider* me = self.get();
    if (!me || !other) return;
    GameObject* objects[2] = {&me->game_object(), body_obj.get()};
    // A collider sitting on its body's own object would otherwise be told twice.
    if (objects[1] == objects[0]) objects[1] = nullptr;
    for (GameObject* go : objects) {
        if (!go) continue;
        // Iterates over a copy of Refs, because a hook may add or remove components and invalidate
        // the live list. Components added meanwhile miss this event.
        std::vector<Ref<Component>> list;
        list.reserve(go->components().size());
        for (auto& c : go->components()) list.emplace_back(c.get());
        for (auto& r : list) {
            Component* c = r.get();
            // Looked up again for each component, as the previous hook may have destroyed either
            // one.
            Collider* o = other.get();
            if (!c || !o || !c->runs()) continue;
            if (e.trigger) {
                switch (e.kind) {
                    case EventKind::Enter: c->on_trigger_enter(*o); break;
                    case EventKind::Stay: c->on_trigger_stay(*o); break;
                    case EventKind::Exit: c->on_trigger_exit(*o); break;
                }
            } else if (e.kind == EventKind::Enter) {
                c->on_collision_begin(data);
            } else if (e.kind == EventKind::Exit) {
                c->on_collision_end(data);
            }
        }
    }
}

}  // namespace

void Contacts::find_touching(btCollisionDispatcher& dispatcher, const std::vector<std::unique_ptr<BodyRec>>& bodies) {
    touching.clear();
    for (auto& b : bodies) b->in_contact = false;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool solid = o0->hasContactResponse() && o1->hasContactResponse();
        int best = 0;
        float mind = m->getContactPoint(0).getDistance();
        for (int j = 1; j < np; ++j)
            if (m->getContactPoint(j).getDistance() < mind) {
                mind = m->getContactPoint(j).getDistance();
                best = j;
            }
        if (mind >= (solid ? kTouchSolid : kTouchTrigger)) continue;
        auto* t0 = static_cast<const ObjTag*>(o0->getUserPointer());
        auto* t1 = static_cast<const ObjTag*>(o1->getUserPointer());
        if (solid) {
            // Marked before the filters below, so a body counts as in contact even when its pair
            // is not reported.
            if (t0 && t0->type == ObjTag::Body) t0->body->in_contact = true;
            if (t1 && t1->type == ObjTag::Body) t1->body->in_contact = true;
        }
        const btManifoldPoint& pt = m->getContactPoint(best);
        // The deepest point's shape index picks the compound child, so one manifold yields at most
        // one pair of colliders.
        ColliderRec* c0 = collider_of(t0, pt.m_index0);
        ColliderRec* c1 = collider_of(t1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        const bool trigger = c0->comp->is_trigger || c1->comp->is_trigger;
        if (trigger ? !(is_moving(t0) || is_moving(t1)) : !(is_dynamic(t0) || is_dynamic(t1))) continue;
        if (dead(c0->comp) || dead(c1->comp)) continue;
        // The lower id goes first, so a pair has the same key whichever order Bullet lists it in:
        // ids 9 and 4 become (4, 9) with `a_is_body0` false.
        const bool swap = c1->id < c0->id;
        touching.push_back(Touch{swap ? c1->id : c0->id, swap ? c0->id : c1->id, swap ? c1 : c0, swap ? c0 : c1,
                                 trigger, m, !swap});
    }
    // Both the removal of duplicates below and the merge in dispatch() rely on this order.
    std::sort(touching.begin(), touching.end(),
              [](const Touch& x, const Touch& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
                   touching.end());
}

void Contacts::dispatch() {
    std::vector<Pair> next;
    next.reserve(touching.size());
    std::vector<Event> events;
    size_t i = 0, j = 0;
    auto key_less = [](std::uint64_t a1, std::uint64_t b1, std::uint64_t a2, std::uint64_t b2) {
        return a1 != a2 ? a1 < a2 : b1 < b2;
    };
    auto ended = [&](Pair& p) {
        Collider* a = p.ca.get();
        Collider* b = p.cb.get();
        if (dead(a) || dead(b)) return;  // destroyed: its contacts end silently
        Event e{EventKind::Exit, p.trigger, p.ca, p.cb, p.body_a, p.body_b, {}, {}};
        if (!p.trigger) {
            e.for_a = ended_collision(b);
            e.for_b = ended_collision(a);
        }
        events.push_back(std::move(e));
    };
    // Merges two lists sorted by the same key. With (1,2), (3,4) before and (1,2), (2,5) now,
    // (1,2) continues, (2,5) enters and (3,4) ends.
    while (i < pairs.size() || j < touching.size()) {
        if (j == touching.size() ||
            (i < pairs.size() && key_less(pairs[i].a, pairs[i].b, touching[j].a, touching[j].b))) {
            ended(pairs[i++]);
        } else if (i == pairs.size() || key_less(touching[j].a, touching[j].b, pairs[i].a, pairs[i].b)) {
            const Touch& t = touching[j++];
            Pair p;
            p.a = t.a, p.b = t.b;
            p.ca = t.ra->comp, p.cb = t.rb->comp;
            // The body's object is remembered so that the exit can still reach it once the
            // collider's record is no longer at hand.
            if (t.ra->body) p.body_a = &t.ra->body->comp->game_object();
            if (t.rb->body) p.body_b = &t.rb->body->comp->game_object();
            p.trigger = t.trigger;
            Event e{EventKind::Enter, p.trigger, p.ca, p.cb, p.body_a, p.body_b, {}, {}};
            if (!p.trigger) {
                e.for_a = collision_for(t.ra, t.rb, t.manifold, t.a_is_body0);
                e.for_b = collision_for(t.rb, t.ra, t.manifold, !t.a_is_body0);
            }
            events.push_back(std::move(e));
            if (p.trigger) events.push_back(Event{EventKind::Stay, true, p.ca, p.cb, p.body_a, p.body_b, {}, {}});
            next.push_back(std::move(p));
        } else {
            // Continuing solid contacts send nothing. The Refs are copied here before the pair is
            // moved below.
            if (pairs[i].trigger)
                events.push_back(Event{EventKind::Stay, true, pairs[i].ca, pairs[i].cb, pairs[i].body_a,
                                       pairs[i].body_b, {}, {}});
            // The old pair is carried over, keeping the trigger flag and body objects noted when
            // it entered.
            next.push_back(std::move(pairs[i]));
            ++i, ++j;
        }
    }
    // The pair list is complete before the first hook runs, so nothing a script does can disturb
    // the merge.
    pairs = std::move(next);
    // Exits first, then enters (each followed by its first stay), then the stays.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        // The sort is stable, so events of equal rank stay in order of collider ids.
        auto rank = [](const Event& e) { return e.kind == EventKind::Exit ? 0 : e.kind == EventKind::Enter ? 1 : 2; };
        return rank(x) < rank(y);
    });
    for (Event& e : events) {
        deliver(e.a, e.body_a, e.b, e, e.for_a);
        deliver(e.b, e.body_b, e.a, e, e.for_b);
    }
}

}  // namespace engine::physics_detail
