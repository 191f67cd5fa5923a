// The physics world: keeps Bullet's world in step with the scene's physics components.
//
// Each fixed step: bring the Bullet world up to date (new or removed components, shapes,
// teleports, field changes), apply the gathered forces, step Bullet once, then write poses
// and velocities back (with our drag model and constraints), and send contact hooks. A body
// that has come to rest on its wheels or on what it touches is held still, its velocity
// exactly zero, until something moves it (forces.cpp). The other rooms: world_impl.h.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/forces.h"
#include "engine/physics/shapes.h"
#include "engine/physics/wheels.h"
#include "engine/physics/world_impl.h"

namespace engine {

using namespace physics_detail;

// One instance shared by the whole program, created on the first call. sync_poses compares its
// gravity with the last one used, so a change takes effect at the next sync.
PhysicsSettings& physics_settings() {
    static PhysicsSettings settings;
    return settings;
}

// --- the world --------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    // The last argument asks for the call before Bullet moves anything, which the drag model
    // needs. `this` comes back as the world's user info, and pre_tick casts it to Impl.
    world.setInternalTickCallback(&Forces::pre_tick, this, true);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getSolverInfo().m_numIterations = 10;
    // Only what is awake has its bounds redone each step; a level's buildings and props do
    // not move unless their transform does, and the sync sees to those.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() { clear_all(); }

// Takes the objects out of Bullet while they still exist, then cuts the link from each component
// that is still alive. With rec_ null, a later remove() from such a component returns at once
// instead of following a freed record.
void PhysicsWorld::Impl::clear_all() {
    for (auto& b : bodies) {
        detach_body(*b);
        if (Rigidbody* rb = b->ref.get()) rb->rec_ = nullptr;
    }
    for (auto& c : colliders) {
        // Only objects that stand alone are taken out here; colliders that belong to a body are
        // skipped.
        if (c->object && !c->body) world.removeCollisionObject(c->object.get());
        c->object.reset();
        if (Collider* cc = c->ref.get()) cc->rec_ = nullptr;
    }
    for (auto& w : wheels)
        if (WheelCollider* wc = w->ref.get()) wc->rec_ = nullptr;
    // The vehicle refers to its body and the body to its compound shape, so they go in that order.
    for (auto& b : bodies) {
        b->vehicle.reset();
        b->body.reset();
        b->compound.reset();
    }
    wheels.clear();
    colliders.clear();
    bodies.clear();
}

// Decides which body each collider and wheel belongs to, then rebuilds the bodies and vehicles
// whose members changed. Cheap when `dirty` is not set: then only the sweep runs.
void PhysicsWorld::Impl::sync_structure() {
    // Runs before the dirty test, because remove(Collider&) only marks a record, and the loops
    // below read each record's component.
    sweep_removed_colliders();
    if (!dirty) return;
    dirty = false;
    std::unordered_map<const GameObject*, BodyRec*> by_obj;
    by_obj.reserve(bodies.size());
    for (auto& b : bodies) by_obj[&b->comp->game_object()] = b.get();
    // Finds the nearest body, starting with the object itself. For Car/Door/Handle with a
    // Rigidbody on Car, a collider on Handle joins Car; give Door its own Rigidbody and it joins
    // Door.
    auto owner_of = [&](const GameObject* go) -> BodyRec* {
        for (; go; go = go->parent())
            if (auto it = by_obj.find(go); it != by_obj.end()) return it->second;
        return nullptr;
    };
    for (auto& up : colliders) {
        ColliderRec& r = *up;
        r.parent = r.comp->game_object().parent();
        const ColliderKind kind = r.comp->kind();
        // A character never joins a body, even when a parent has one, so it is handled before any
        // owner is looked up.
        if (kind == ColliderKind::Character) {
            if (!r.attached || r.rebuild) {
                detach_collider(r);
                attach_static(r);
            }
            continue;
        }
        BodyRec* want = owner_of(&r.comp->game_object());
        if (want && kind == ColliderKind::Plane) {
            warn_once(r, "plane collider on '" + r.comp->game_object().path() +
                             "' is infinite and stays static under a rigid body");
            // With no owner, the plane goes on through the static path below.
            want = nullptr;
        }
        if (want && kind == ColliderKind::Mesh) {
            warn_once(r, "mesh collider on '" + r.comp->game_object().path() +
                             "' is static only; it is ignored under the rigid body on '" +
                             want->comp->game_object().path() + "'");
            if (r.attached) detach_collider(r);
            // Counted as attached but ignored: it has been dealt with, has no body, and sync_poses
            // passes over it.
            r.attached = true;
            r.ignored = true;
            r.rebuild = false;
            r.body = nullptr;
            continue;
        }
        if (r.attached && r.body == want && !r.rebuild && !(r.ignored && kind != ColliderKind::Mesh)) continue;
        detach_collider(r);
        if (want) {
            r.body = want;
            r.attached = true;
            r.ignored = false;
            (r.comp->is_trigger ? want->triggers : want->solids).push_back(&r);
            // Only flagged here; the body is rebuilt once in the last loop, after all its
            // colliders have been assigned, however many changed.
            want->rebuild = true;
        } else {
            attach_static(r);
        }
    }
    for (auto& up : wheels) {
        WheelRec& w = *up;
        w.parent = w.comp->game_object().parent();
        BodyRec* want = owner_of(&w.comp->game_object());
        if (w.body == want) continue;
        // The old body must forget the wheel and rebuild its vehicle, or it would keep a pointer
        // to a wheel that now belongs elsewhere.
        if (w.body) {
            std::erase(w.body->wheels, &w);
            w.body->vehicle_dirty = true;
        }
        w.body = want;
        w.index = -1;
        if (want) {
            want->wheels.push_back(&w);
            want->vehicle_dirty = true;
            want->vehicle.reset();
        }
    }
    for (auto& b : bodies) {
        if (b->rebuild) {
            // Keep the members in the order their components were added.
            auto order = [](ColliderRec* x, ColliderRec* y) { return x->id < y->id; };
            // Colliders arrive here in the order they were attached, so one that left and came
            // back would otherwise end up last.
            std::sort(b->solids.begin(), b->solids.end(), order);
            std::sort(b->triggers.begin(), b->triggers.end(), order);
            rebuild_body(*b);
        }
        if (b->vehicle_dirty) {
            // By the order they were added, never by address: the solver applies the wheels'
            // impulses in this order, and where the heap put them must not change a run.
            std::sort(b->wheels.begin(), b->wheels.end(), [](WheelRec* x, WheelRec* y) {
                return x->index != y->index ? x->index < y->index : x->id < y->id;
            });
            rebuild_vehicle(world, *b);
        }
    }
}

// Carries changes made by scripts into Bullet. Structure comes first, then a walk that finds moved
// or reshaped colliders, a second structure pass if the walk found something to rebuild, and last
// the bodies' own settings, poses and velocities.
void PhysicsWorld::Impl::sync_poses() {
    sweep_removed_colliders();
    const vec3 g = physics_settings().gravity;
    const bool gravity_changed = g != gravity;
    gravity = g;
    // Wheels have no stamp check like the colliders below, so a changed parent is looked for
    // directly.
    for (auto& up : wheels)
        if (up->comp->game_object().parent() != up->parent) dirty = true;
    if (dirty) sync_structure();
    // One walk over the colliders. A collider whose transform kept its stamp since it was
    // last found unchanged has neither moved nor changed parents; one that changed parents
    // may belong to another body now, and goes to the rebuild below with the rest.
    for (auto& up : colliders) {
        ColliderRec& r = *up;
        const GameObject& go = r.comp->game_object();
        const unsigned long long stamp = go.transform().stamp();
        const bool still = stamp == r.seen_stamp;
        // Two cases need a new owner search: the direct parent changed, or an object higher up was
        // moved so that the collider no longer sits below its body.
        if (!still && (go.parent() != r.parent || (r.body && &go != &r.body->comp->game_object() &&
                                                   !go.is_descendant_of(r.body->comp->game_object())))) {
            r.rebuild = true;
            if (r.body) r.body->rebuild = true;
            dirty = true;
            continue;
        }
        if (!r.attached || r.ignored) continue;
        // The shape's own values (size, radius, centre) have no change signal: always looked
        // at. Its world scale cannot have changed while the transform kept its stamp.
        if ((still ? make_key(*r.comp, vec3(r.key.v[0], r.key.v[1], r.key.v[2])) : make_key(*r.comp)) != r.key) {
            r.rebuild = true;
            dirty = true;
            if (r.body) r.body->rebuild = true;
            // Forgetting the stamp makes the next sync examine this collider in full instead of
            // taking it as unmoved.
            r.seen_stamp = 0;
            continue;
        }
        if (still) continue;
        r.seen_stamp = stamp;
        if (r.body) {
            // Its place is built into the body, so a shift relative to the body means rebuilding
            // the body, not moving a separate object.
            if (relative_version(*r.comp, r.body->comp->game_object()) != r.version) {
                r.body->rebuild = true;
                dirty = true;
                r.seen_stamp = 0;
            }
        } else if (r.object) {
            const unsigned long long v = go.transform().version();
            if (v != r.version) {
                r.version = v;
                r.object->setWorldTransform(collider_pose(*r.comp));
                // Bounds are not refreshed for everything each step (see the constructor), so
                // without this the broadphase would still see the object at its old place.
                world.updateSingleAabb(r.object.get());
                // A resting vehicle reuses its last look at the ground while nothing fixed has
                // changed, so it has to learn of this move.
                fixed_changed(*r.object);
            }
        }
    }
    if (dirty) {
        for (auto& b : bodies)
            for (ColliderRec* c : b->solids)
                if (c->rebuild) b->rebuild = true;
        sync_structure();
    }
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.in_world) continue;
        Rigidbody& rb = *b.comp;
        // Switching between kinematic and dynamic takes a full rebuild, and the smaller updates
        // below are skipped for this pass.
        if (rb.is_kinematic != b.applied_kinematic) {
            rebuild_body(b);
            if (b.vehicle_dirty) rebuild_vehicle(world, b);
            continue;
        }
        // A changed mass, gravity or constraint also ends rest, since pre_tick would otherwise go
        // on holding the body at zero velocity.
        if (!b.applied_kinematic && rb.mass != b.applied_mass) apply_mass(b), b.resting = false;
        if (gravity_changed || rb.use_gravity != b.applied_gravity) apply_gravity(b), b.resting = false;
        if (rb.constraints() != b.applied_constraints) apply_factors(b), b.resting = false;
        // write_back stores the version after its own writes, so a difference here means something
        // else moved the transform, and the Bullet body has to jump to it.
        if (rb.transform().version() != b.version) teleport_body(b);
        if (b.applied_kinematic) {
            if (rb.has_move_target_) {
                const btTransform tf = pose(rb.move_target_pos_, rb.move_target_rot_);
                // Bullet gets the target before the step; the transform itself follows in
                // write_back, which also clears the request.
                b.body->setWorldTransform(tf);
                world.updateSingleAabb(b.body.get());
                place_triggers(b, tf, true);
            }
        } else {
            // Between steps the component's velocities are the ones that count, so a script's
            // change reaches Bullet here.
            b.body->setLinearVelocity(to_bt(rb.velocity_));
            b.body->setAngularVelocity(to_bt(rb.angular_velocity_));
        }
    }
}

// One fixed step, whose order matters: sync, gather pushes, step Bullet, find contacts, write
// back, send hooks.
void PhysicsWorld::Impl::step(float dt) {
    sync_structure();
    sync_poses();
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.in_world) continue;
        Rigidbody& rb = *b.comp;
        // Kept because the step overwrites the velocities: collision_for needs the approach speed,
        // and update_rest measures how much the speed changed.
        b.pre_velocity = rb.velocity_;
        b.pre_angular = rb.angular_velocity_;
        if (b.applied_kinematic) continue;
        Forces::push(b, dt, gravity);
        place_triggers(b, b.body->getWorldTransform(), false);
        if (b.vehicle) apply_wheels(b, dt);
    }
    // Kinematic bodies left the loop above before their wheels were applied, so they get them
    // here.
    for (auto& up : bodies)
        if (up->in_world && up->applied_kinematic && up->vehicle) apply_wheels(*up, dt);

    // With zero substeps Bullet takes one step of exactly dt, without splitting or interpolation:
    // dt = 0.02 gives one tick of 0.02.
    world.stepSimulation(dt, 0, dt);
    ++steps;

    // Must come before write_back, whose free-flight correction and rest test read in_contact.
    // Hooks go last, so scripts see the poses and velocities of this step.
    contacts.find_touching(dispatcher, bodies);
    write_back(dt);
    contacts.dispatch();
}

void PhysicsWorld::Impl::write_back(float dt) {
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.in_world) continue;
        Rigidbody& rb = *b.comp;
        Transform& t = rb.transform();
        // Forces::push has already used these; clearing them makes each push last one step.
        // Kinematic bodies drop theirs unused.
        rb.force_ = rb.acceleration_ = rb.torque_ = rb.angular_acceleration_ = vec3(0.0f);
        if (b.vehicle) read_wheels(b, dt);
        if (b.applied_kinematic) {
            rb.velocity_ = to_glm(b.body->getLinearVelocity());
            rb.angular_velocity_ = to_glm(b.body->getAngularVelocity());
            if (rb.has_move_target_) {
                rb.has_move_target_ = false;
                t.set_position(rb.move_target_pos_);
                t.set_rotation(rb.move_target_rot_);
                // Recording the version after our own write keeps the next sync from taking it for
                // a teleport.
                b.version = t.version();
            }
            continue;
        }
        btTransform tf = b.body->getWorldTransform();
        // Corrects tf before the position is read from it. Falling from rest at 10 m/s² with dt =
        // 0.02, Bullet moves the body 0.004 down; giving back 0.002 leaves the exact 0.002.
        Forces::free_flight(b, tf, dt);
        const vec3 lin = linear_mask(rb.constraints());
        const vec3 ang = angular_mask(rb.constraints());
        rb.velocity_ = to_glm(b.body->getLinearVelocity()) * lin;
        rb.angular_velocity_ = to_glm(b.body->getAngularVelocity()) * ang;
        // Needs the new velocities set just above, and may replace them with zero.
        Forces::update_rest(b);
        const vec3 p = to_glm(tf.getOrigin());
        const quat q = glm::normalize(to_glm(tf.getRotation()));
        // Writing only real changes leaves the transform of a body at rest untouched, so its
        // colliders can pass the cheap stamp test in sync_poses.
        if (p != t.position()) t.set_position(p);
        if (q != t.rotation()) t.set_rotation(q);
        b.version = t.version();
    }
}

// --- PhysicsWorld ----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics_step(double dt) {
    // A zero or negative dt does nothing: gathered pushes stay for the next real step and no hooks
    // are sent.
    if (dt <= 0) return;
    impl_->step(float(dt));
}

// Brings Bullet up to date without advancing time, for callers that need current bodies between
// steps.
void PhysicsWorld::sync() {
    impl_->sync_structure();
    impl_->sync_poses();
}

// Only sets the flag; the work waits for the next sync or step.
void PhysicsWorld::mark_dirty() { impl_->dirty = true; }

// Does not sync, so a Rigidbody added since the last sync is not counted yet.
int PhysicsWorld::body_count() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->in_world ? 1 : 0;
    return n;
}
int PhysicsWorld::object_count() const { return impl_->world.getNumCollisionObjects(); }
int PhysicsWorld::vehicle_count() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->vehicle ? 1 : 0;
    return n;
}
long long PhysicsWorld::steps() const { return impl_->steps; }

std::vector<Rigidbody*> PhysicsWorld::dynamic_bodies() {
    // Syncs first, so bodies added or switched to dynamic since the last step are included.
    sync();
    std::vector<Rigidbody*> out;
    for (auto& b : impl_->bodies)
        if (b->in_world && !b->applied_kinematic)
            if (Rigidbody* rb = b->ref.get()) out.push_back(rb);
    return out;
}

// Being const it does not sync, and so shows the world as of the last one.
std::vector<Rigidbody*> PhysicsWorld::bodies_in_world() const {
    std::vector<Rigidbody*> out;
    out.reserve(impl_->bodies.size());
    for (auto& b : impl_->bodies)
        if (b->in_world)
            if (Rigidbody* rb = b->ref.get()) out.push_back(rb);
    return out;
}

void PhysicsWorld::add(Rigidbody& rb) {
    // Adding twice is harmless: a component that already has a record is left alone. The Bullet
    // side is built at the next sync.
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    rec->comp = &rb;
    rec->ref = &rb;
    rb.rec_ = rec.get();
    impl_->bodies.push_back(std::move(rec));
    impl_->dirty = true;
}

void PhysicsWorld::remove(Rigidbody& rb) {
    BodyRec* r = rb.rec_;
    if (!r) return;
    rb.rec_ = nullptr;
    impl_->detach_body(*r);
    // The colliders outlive the body. Marked as unattached, they get a new owner or become static
    // at the next sync.
    for (ColliderRec* c : r->solids) c->body = nullptr, c->attached = false, c->child_index = -1;
    for (ColliderRec* c : r->triggers) c->body = nullptr, c->attached = false, c->object.reset();
    for (WheelRec* w : r->wheels) w->body = nullptr, w->index = -1;
    r->vehicle.reset();
    r->body.reset();
    r->compound.reset();
    // Frees the record, so this comes after its colliders and wheels have dropped their pointers
    // to it.
    std::erase_if(impl_->bodies, [r](const std::unique_ptr<BodyRec>& b) { return b.get() == r; });
    impl_->dirty = true;
}

void PhysicsWorld::add(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->comp = &c;
    rec->ref = &c;
    // Ids come from one counter shared with wheels. They give contact pairs their sort order and
    // identity, and keep body members in the order they were added.
    rec->id = impl_->next_id++;
    c.rec_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
    impl_->dirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    c.rec_ = nullptr;
    impl_->detach_collider(*r);
    // Unlike bodies and wheels, the record is not erased here, only marked and counted for
    // sweep_removed_colliders, which both sync functions call first.
    r->removed = true;
    ++impl_->removed_colliders;
    impl_->dirty = true;
}

void PhysicsWorld::add(WheelCollider& w) {
    if (w.rec_) return;
    auto rec = std::make_unique<WheelRec>();
    rec->comp = &w;
    rec->ref = &w;
    // Starts at full suspension travel, before any step has measured a length.
    rec->suspension_length = w.suspension_distance;
    rec->id = impl_->next_id++;
    w.rec_ = rec.get();
    impl_->wheels.push_back(std::move(rec));
    impl_->dirty = true;
}

void PhysicsWorld::remove(WheelCollider& w) {
    WheelRec* r = w.rec_;
    if (!r) return;
    w.rec_ = nullptr;
    if (BodyRec* b = r->body) {
        // The vehicle is dropped before its wheel record is freed; the next sync builds a new one
        // from the wheels left.
        b->vehicle.reset();
        std::erase(b->wheels, r);
        b->vehicle_dirty = true;
    }
    std::erase_if(impl_->wheels, [r](const std::unique_ptr<WheelRec>& x) { return x.get() == r; });
    impl_->dirty = true;
}

// Forces a rebuild of the collider, and of the body it rides on, at the next sync, without waiting
// for sync_poses to notice a difference.
void PhysicsWorld::refresh(Collider& c) {
    if (ColliderRec* r = c.rec_) {
        r->rebuild = true;
        if (r->body) r->body->rebuild = true;
    }
    impl_->dirty = true;
}

vec3 PhysicsWorld::inverse_inertia_times(Rigidbody& rb, const vec3& torque) {
    // The body may not be built yet, so a sync gets the chance to create it before its inertia is
    // read.
    if (!rb.rec_ || !rb.rec_->body || !rb.rec_->in_world) sync();
    BodyRec* b = rb.rec_;
    // Without a dynamic body, it uses the inertia of a solid cube with 1 m sides, mass / 6. Mass 2
    // and torque (0, 4, 0) give (0, 12, 0). The lower bound on mass avoids dividing by zero.
    if (!b || !b->body || !b->in_world || b->applied_kinematic) return torque * (6.0f / std::max(rb.mass, 1e-7f));
    return to_glm(b->body->getInvInertiaTensorWorld() * to_bt(torque));
}

}  // namespace engine
