// The bodies room of the physics world: the Bullet objects made for the scene's components.
// A static or trigger collider, or a character's capsule, is a collision object of its own;
// a rigid body is one Bullet body, its solid colliders the children of a compound shape,
// its triggers collision objects that ride along.
#include <algorithm>
#include <cmath>

#include "engine/physics/shapes.h"
#include "engine/physics/wheels.h"  // a body's vehicle goes with it
#include "engine/physics/world_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet multiplies the two frictions of a contact: this gives 0.6 between two defaults.
const float kFriction = std::sqrt(0.6f);

}  // namespace

// Marks the record attached and notes the transform version before trying the shape, so a collider
// whose shape can't be built still counts as attached, only `ignored` and with no object in the
// world.
void PhysicsWorld::Impl::attach_static(ColliderRec& r) {
    r.attached = true;
    r.rebuild = false;
    r.body = nullptr;
    r.version = r.comp->transform().version();
    if (!build_shape(r)) {
        r.ignored = true;
        return;
    }
    r.ignored = false;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setWorldTransform(collider_pose(*r.comp));
    obj->setFriction(kFriction);
    int group = kStatic, mask = kMaskStatic;
    const bool character = r.comp->kind() == ColliderKind::Character;
    // A character takes this branch whatever its `is_trigger` says, so its capsule stays solid to
    // dynamic bodies.
    if (character) {
        obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        obj->setActivationState(DISABLE_DEACTIVATION);
        r.tag = ObjTag{ObjTag::Character, &r, nullptr};
        group = kCharacter;
        mask = kMaskCharacter;
    } else {
        r.tag = ObjTag{ObjTag::Static, &r, nullptr};
        // Asleep, as Bullet keeps its own static bodies: the step leaves its bounds alone,
        // and the sync updates them when the collider moves. It still meets every body.
        obj->setActivationState(ISLAND_SLEEPING);
        if (r.comp->is_trigger) {
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            group = kStaticTrigger;
            mask = kMaskStaticTrigger;
        }
    }
    // Bullet keeps a bare pointer into the record, so the record must not move or die while its
    // object is in the world.
    obj->setUserPointer(&r.tag);
    // A pair forms only if each side's mask holds the other's group. A static collider and a
    // kinematic body never meet: kMaskStatic lacks kKinematic, and kMaskKinematic lacks kStatic.
    world.addCollisionObject(obj.get(), group, mask);
    fixed_changed(*obj);
    r.object = std::move(obj);
}

// Takes a collider out of the world, whatever it was part of.
void PhysicsWorld::Impl::detach_collider(ColliderRec& r) {
    // A part can't leave a body by itself: the whole body leaves the world and is flagged to be
    // built again from the colliders that remain.
    if (r.body) {
        BodyRec& b = *r.body;
        detach_body(b);
        b.compound.reset();
        // The body may still point at the compound just freed, or at this collider's own shape if
        // it was the only one. The empty shape takes its place so no dangling pointer is left.
        if (b.body) b.body->setCollisionShape(&b.empty);
        std::erase(b.solids, &r);
        std::erase(b.triggers, &r);
        b.rebuild = true;
        dirty = true;
    } else if (r.object) {
        world.removeCollisionObject(r.object.get());
        // Needs the object still alive, so it comes before the reset below.
        fixed_changed(*r.object);
    }
    r.object.reset();
    r.body = nullptr;
    r.attached = false;
    r.child_index = -1;
}

// Takes the body and its triggers out of the world but keeps the btRigidBody for reuse. Calling it
// twice does no harm: `in_world` and the null trigger objects make the second call skip what is
// already out.
void PhysicsWorld::Impl::detach_body(BodyRec& b) {
    b.vehicle.reset();
    if (!b.wheels.empty()) b.vehicle_dirty = true;
    for (ColliderRec* t : b.triggers)
        if (t->object) {
            // The world holds a bare pointer, so removal must come before the object is freed.
            world.removeCollisionObject(t->object.get());
            t->object.reset();
        }
    if (b.in_world && b.body) world.removeRigidBody(b.body.get());
    b.in_world = false;
}

btTransform PhysicsWorld::Impl::body_pose(const BodyRec& b) const {
    const Transform& t = b.comp->transform();
    return pose(t.position(), t.rotation());
}

void PhysicsWorld::Impl::apply_factors(BodyRec& b) {
    const RigidbodyConstraints c = b.comp->constraints();
    // Bullet scales the effect of forces and impulses by these factors, axis by axis: with
    // FreezePositionY alone the linear factor is (1, 0, 1), so nothing pushes the body along y.
    b.body->setLinearFactor(to_bt(linear_mask(c)));
    b.body->setAngularFactor(to_bt(angular_mask(c)));
    b.applied_constraints = c;
}

void PhysicsWorld::Impl::apply_gravity(BodyRec& b) {
    b.applied_gravity = b.comp->use_gravity;
    b.applied_g = to_bt(gravity);
    b.body->setGravity(b.comp->use_gravity ? to_bt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::apply_mass(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    // Bullet takes a mass of zero to mean immovable, so a zero or negative mass is raised to a
    // tiny one and the body stays dynamic.
    const btScalar m = std::max(rb.mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = b.body->getCollisionShape();
    // With no solid colliders there is no shape to measure, so the body gets the inertia of a
    // solid unit cube, m/6 about each axis: mass 3 gives 0.5.
    if (shape == &b.empty)
        inertia = btVector3(1, 1, 1) * (m / 6);
    else
        shape->calculateLocalInertia(m, inertia);
    for (int i = 0; i < 3; ++i)
        if (!(inertia[i] > 1e-12f)) inertia[i] = m * 1e-4f;
    b.body->setMassProps(m, inertia);
    b.body->updateInertiaTensor();
    // Keeps the component's value rather than the clamped one, so it can be compared with
    // `rb.mass` directly.
    b.applied_mass = rb.mass;
}

// Builds the body anew from its collider lists. Shape, mass, flags, pose and velocity are all set
// while it is out of the world; the triggers follow once its pose is known.
void PhysicsWorld::Impl::rebuild_body(BodyRec& b) {
    b.resting = false;
    detach_body(b);
    b.compound.reset();
    Rigidbody& rb = *b.comp;
    const GameObject& obj = rb.game_object();

    std::vector<ColliderRec*> live;
    for (ColliderRec* c : b.solids) {
        c->child_index = -1;
        c->version = relative_version(*c->comp, obj);
        if (!build_shape(*c)) continue;
        c->local = local_pose(*c->comp, obj);
        c->rebuild = false;
        live.push_back(c);
    }
    btCollisionShape* shape = &b.empty;
    b.tag = ObjTag{ObjTag::Body, nullptr, &b};
    // A lone solid exactly at the body's origin serves as the shape itself, and the tag names its
    // collider. One solid with an offset, or several, need a compound to hold their local poses.
    if (live.size() == 1 && is_identity(live[0]->local)) {
        shape = live[0]->shape.get();
        b.tag.collider = live[0];
    } else if (!live.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(live.size()));
        for (size_t i = 0; i < live.size(); ++i) {
            // Bullet reports a compound hit by child index and collider_of looks that up in
            // `children`, so both must keep the same order. The compound doesn't own these shapes;
            // the records do.
            b.compound->addChildShape(live[i]->local, live[i]->shape.get());
            live[i]->child_index = int(i);
        }
        shape = b.compound.get();
    }
    b.children = live;

    const bool kin = rb.is_kinematic;
    if (!b.body) {
        // The mass and inertia here are placeholders, replaced just below. With no motion state,
        // poses are passed to Bullet by hand.
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape, btVector3(1, 1, 1));
        b.body = std::make_unique<btRigidBody>(ci);
    } else {
        b.body->setCollisionShape(shape);
    }
    if (kin) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.applied_mass = rb.mass;
    } else {
        apply_mass(b);
    }
    // Must follow the mass: setMassProps with zero marks the body static, and a kinematic body has
    // to lose that mark.
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setFlags(BT_DISABLE_WORLD_GRAVITY);  // also leaves gyroscopic terms off
    b.body->setDamping(0, 0);
    b.body->setFriction(kFriction);
    b.body->setRestitution(0);
    // Bullet's own sleeping is turned off; a body that stands still is handled through `resting`
    // instead.
    b.body->setSleepingThresholds(0, 0);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setUserPointer(&b.tag);
    const btTransform tf = body_pose(b);
    b.body->setCenterOfMassTransform(tf);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and
    // its world pose. Making them equal keeps a rebuild from looking like a sudden move.
    b.body->setInterpolationWorldTransform(tf);
    apply_factors(b);
    apply_gravity(b);
    if (!kin) {
        b.body->setLinearVelocity(to_bt(rb.velocity_));
        b.body->setAngularVelocity(to_bt(rb.angular_velocity_));
    } else {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
    b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
    b.applied_kinematic = kin;
    // Group and mask are fixed on adding, so a switch between kinematic and dynamic has to pass
    // through here. BT_DISABLE_WORLD_GRAVITY must already be set, or adding would overwrite a
    // dynamic body's own gravity.
    world.addRigidBody(b.body.get(), kin ? kKinematic : kDynamic, kin ? kMaskKinematic : kMaskDynamic);
    b.in_world = true;
    b.version = rb.transform().version();

    for (ColliderRec* c : b.triggers) {
        c->version = relative_version(*c->comp, obj);
        c->rebuild = false;
        if (!build_shape(*c)) continue;
        c->local = local_pose(*c->comp, obj);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c->shape.get());
        // Contact response is a flag of the whole object, so a trigger can't be a child of the
        // solid compound: there it would push what it touches.
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        o->setActivationState(DISABLE_DEACTIVATION);
        o->setWorldTransform(tf * c->local);
        c->tag = ObjTag{ObjTag::BodyTrigger, c, &b};
        o->setUserPointer(&c->tag);
        world.addCollisionObject(o.get(), kBodyTrigger, kMaskBodyTrigger);
        c->object = std::move(o);
    }
    b.rebuild = false;
    if (!b.wheels.empty()) b.vehicle_dirty = true;
}

void PhysicsWorld::Impl::teleport_body(BodyRec& b) {
    b.resting = false;
    const btTransform tf = body_pose(b);
    if (b.applied_kinematic) {
        // Leaves the interpolation pose behind on purpose: Bullet reads the gap as motion, so a
        // shift of 0.1 over a 0.02 step gives 5 units per second to push others with. A dynamic
        // body gets both poses and keeps its own velocity.
        b.body->setWorldTransform(tf);
    } else {
        b.body->setCenterOfMassTransform(tf);
        b.body->setInterpolationWorldTransform(tf);
    }
    // Refreshes the bounds now, so queries made before the next step find the body in its new
    // place.
    world.updateSingleAabb(b.body.get());
    place_triggers(b, tf, true);
    b.version = b.comp->transform().version();
}

void PhysicsWorld::Impl::place_triggers(BodyRec& b, const btTransform& tf, bool update_aabb) {
    for (ColliderRec* c : b.triggers)
        if (c->object) {
            // `local` is relative to the body, so the body's pose goes on the left. Triggers whose
            // shape couldn't be built have no object and are skipped.
            c->object->setWorldTransform(tf * c->local);
            if (update_aabb) world.updateSingleAabb(c->object.get());
        }
}

}  // namespace engine
