// Scene names and fields of the physics components.
#include "engine/core/registry.h"
#include "engine/physics/physics.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {

// A number (the flag bits), a name, or a list of names.
RigidbodyConstraints read_constraints(const json& v) {
    // Only JSON integers take this branch: 3.0 is stored as a float, so it falls through to the
    // error at the end.
    if (v.is_number_integer()) {
        const long long n = v.get<long long>();
        // The sign is tested first because the mask test works on the unsigned value. FreezeAll
        // serves as the mask of permitted bits, so a number with even one bit outside it is
        // refused rather than trimmed.
        if (n < 0 || (static_cast<unsigned long long>(n) & ~static_cast<unsigned long long>(RigidbodyConstraints::FreezeAll)))
            throw_field_error("constraint bits out of range: " + std::to_string(n));
        return static_cast<RigidbodyConstraints>(n);
    }
    // Shared by the single name and the list. A list may hold names only: a number inside it is
    // refused, although a bare number is accepted above.
    auto one = [](const json& s) {
        if (!s.is_string()) throw_field_error("expected a constraint name, found " + json_type_name(s));
        auto c = constraints_from_name(s.get<std::string>());
        if (!c)
            throw_field_error("unknown constraint \"" + s.get<std::string>() +
                              "\" (None, FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
                              "FreezeRotation, FreezeAll)");
        return *c;
    };
    if (v.is_string()) return one(v);
    if (v.is_array()) {
        // Starting from None makes an empty list mean no constraints. One bad entry throws out of
        // the loop, so no partial set is returned.
        RigidbodyConstraints c = RigidbodyConstraints::None;
        for (const auto& e : v) c = c | one(e);
        return c;
    }
    throw_field_error("expected constraint names or a number, found " + json_type_name(v));
}

// &Collider::center is a pointer to a member of Collider, whichever collider C is, so each is cast
// to the C:: form that matches the builder's type.
template <class C>
void collider_fields(TypeBuilder<C>& t) {
    t.template field<bool>("is_trigger", static_cast<bool C::*>(&Collider::is_trigger));
    t.template field<vec3>("center", static_cast<vec3 C::*>(&Collider::center));
}

// A million tonnes, and a drag that stops anything within a microsecond: beyond either a body
// means nothing a scene could want.
constexpr float kMaxBodyMass = 1e9f;
// The drag model in forces.cpp divides velocity by 1 + drag * dt, so with a 0.02 s step this limit
// leaves 1/20001 of the speed.
constexpr float kMaxBodyDrag = 1e6f;

// A float field of a body that only means something from 0 to `most`: past that the
// solver's sums overflow a float and the body's pose turns NaN.
void bounded(TypeBuilder<Rigidbody>& t, const char* name, float Rigidbody::*member, float most, const char* unit) {
    // The lambda keeps `unit` as a bare pointer, so pass a string literal or other text that
    // outlives the registration.
    t.field_fn(name, [member, most, unit](Rigidbody& rb, const json& v, LoadContext& ctx) {
        float x = 0;
        Codec<float>::read(v, x, ctx);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too; 0
        // and `most` themselves pass.
        if (!(x >= 0 && x <= most)) {
            char limit[32];
            // %g keeps the limit short: 1e9 prints as 1e+09. The unit brings its own leading
            // space.
            std::snprintf(limit, sizeof limit, "%g", static_cast<double>(most));
            throw_field_error("expected from 0 to " + std::string(limit) + unit + ", found " + v.dump());
        }
        // Reached only by a value in range, so a refused one leaves the member as it was.
        rb.*member = x;
    });
}

}  // namespace

SKYRUN_COMPONENT(Rigidbody) {
    // A mass of 0 is accepted here; Forces::push raises it to 1e-7 before dividing by it.
    bounded(t, "mass", &Rigidbody::mass, kMaxBodyMass, " kg");
    bounded(t, "drag", &Rigidbody::drag, kMaxBodyDrag, "");
    bounded(t, "angular_drag", &Rigidbody::angular_drag, kMaxBodyDrag, "");
    t.field("use_gravity", &Rigidbody::use_gravity);
    t.field("is_kinematic", &Rigidbody::is_kinematic);
    t.field_fn("constraints", [](Rigidbody& rb, const json& v, LoadContext&) { rb.set_constraints(read_constraints(v)); });
    // The vector is read in full before the setter runs, so if the read throws, the body's
    // velocity is not touched.
    t.field_fn("velocity", [](Rigidbody& rb, const json& v, LoadContext& ctx) {
        vec3 x;
        Codec<vec3>::read(v, x, ctx);
        rb.set_velocity(x);
    });
    t.field_fn("angular_velocity", [](Rigidbody& rb, const json& v, LoadContext& ctx) {
        vec3 x;
        Codec<vec3>::read(v, x, ctx);
        rb.set_angular_velocity(x);
    });
}

SKYRUN_COMPONENT(BoxCollider) {
    collider_fields(t);
    t.field("size", &BoxCollider::size);
}

SKYRUN_COMPONENT(SphereCollider) {
    collider_fields(t);
    t.field("radius", &SphereCollider::radius);
}

SKYRUN_COMPONENT(CapsuleCollider) {
    collider_fields(t);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    // Read into a local and checked first: -1 or 3 throws, and the capsule keeps the direction it
    // had.
    t.field_fn("direction", [](CapsuleCollider& c, const json& v, LoadContext& ctx) {
        int d = 1;
        Codec<int>::read(v, d, ctx);
        if (d < 0 || d > 2) throw_field_error("capsule direction must be 0 (x), 1 (y) or 2 (z), found " + std::to_string(d));
        c.direction = d;
    });
}

SKYRUN_COMPONENT(PlaneCollider) { collider_fields(t); }

SKYRUN_COMPONENT(MeshCollider) {
    collider_fields(t);
    t.field("vertices", &MeshCollider::vertices);
    t.field("indices", &MeshCollider::indices);
    // The match is exact and case-sensitive, so "Box" is refused.
    t.field_fn("shape", [](MeshCollider& m, const json& v, LoadContext& ctx) {
        Codec<std::string>::read(v, m.shape, ctx);
        if (!m.shape.empty() && m.shape != "box" && m.shape != "plane")
            throw_field_error("unknown mesh shape \"" + m.shape + "\" (box or plane)");
    });
}

// Wheels do not go through collider_fields: they register a center of their own and offer no
// is_trigger.
SKYRUN_COMPONENT(WheelCollider) {
    t.field("center", &WheelCollider::center);
    t.field("radius", &WheelCollider::radius);
    t.field("suspension_distance", &WheelCollider::suspension_distance);
    t.field("suspension_spring", &WheelCollider::suspension_spring);
    t.field("suspension_damper", &WheelCollider::suspension_damper);
    t.field("friction", &WheelCollider::friction);
    t.field("roll_influence", &WheelCollider::roll_influence);
    t.field("motor_torque", &WheelCollider::motor_torque);
    t.field("brake_torque", &WheelCollider::brake_torque);
    t.field("steer_angle", &WheelCollider::steer_angle);
}

// Of the two fields in collider_fields only center is offered, with the same cast; is_trigger is
// not a scene field of a character.
SKYRUN_COMPONENT(CharacterController) {
    t.template field<vec3>("center", static_cast<vec3 CharacterController::*>(&Collider::center));
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("slope_limit", &CharacterController::slope_limit);
    t.field("step_offset", &CharacterController::step_offset);
    t.field("skin_width", &CharacterController::skin_width);
}

}  // namespace engine
