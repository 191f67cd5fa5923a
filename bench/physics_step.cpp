// One physics step of a busy scene (200 rigid bodies resting on the ground, 50 trigger
// volumes over some of them, 4 cars driving circles), stepped through our physics layer
// and, in the same program, the same bodies in a bare Bullet world. Prints both and the
// ratio: what the layer (scene sync, drag, write-back, contact reports) adds.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"

namespace {

constexpr int kBodies = 200;
constexpr int kTriggers = 50;
constexpr int kVehicles = 4;
constexpr float kDt = 0.02f;
// 150 steps of 0.02 s give the bodies 3 s to settle before anything is timed.
constexpr int kWarmUp = 150;

// Body i: a 0.8 box or a 0.4 sphere, on a 20 x 10 grid two units apart, resting on y = 0.
engine::vec3 body_position(int i) { return {float(i % 20) * 2 - 19, 0.4f, float(i / 20) * 2 - 9}; }
// Every fourth body gets a trigger, so kTriggers * 4 may not exceed kBodies if each is to sit on
// one: the last, 49, is on body 196. These indices are even, so the triggers are all over boxes.
engine::vec3 trigger_position(int i) { return body_position(i * 4); }
// One car to each corner at 60 units out, well clear of the grid, which spans -19 to 19 in x and
// -9 to 9 in z.
engine::vec3 car_position(int i) { return {i % 2 ? 60.0f : -60.0f, 0.6f, i / 2 ? 60.0f : -60.0f}; }
// The first two wheels are the front pair. Both scenes rely on this order when they steer wheels
// below 2 and drive the rest.
const engine::vec3 kWheelPos[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

// --- through our layer --------------------------------------------------------------------

struct LayerScene {
    // Owns the whole scene; `world` only points into it and is of no use once the engine is gone.
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
    engine::PhysicsWorld* world = nullptr;

    LayerScene() {
        using namespace engine;
        Scene& s = eng->active_scene();
        auto& ground = s.create_object("Ground");
        ground.transform().set_position({0, -0.5f, 0});
        // Sizes here are full extents: 1 high and centred at -0.5 puts the top face at y = 0.
        ground.add_component<BoxCollider>().size = {400, 1, 400};
        for (int i = 0; i < kBodies; ++i) {
            auto& go = s.create_object("Body" + std::to_string(i));
            go.transform().set_position(body_position(i));
            go.add_component<Rigidbody>();
            // Odd bodies are spheres and even ones boxes. The bare scene splits them the same way,
            // and the two must stay alike for the ratio to mean anything.
            if (i % 2)
                go.add_component<SphereCollider>().radius = 0.4f;
            else
                go.add_component<BoxCollider>().size = vec3(0.8f);
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto& go = s.create_object("Trigger" + std::to_string(i));
            go.transform().set_position(trigger_position(i));
            auto& b = go.add_component<BoxCollider>();
            // Reaches 0.75 from the centre, while the next body's near side is 1.6 away, so a
            // trigger covers just its own body on the grid.
            b.size = vec3(1.5f);
            b.is_trigger = true;
        }
        for (int i = 0; i < kVehicles; ++i) {
            auto& car = s.create_object("Car" + std::to_string(i));
            car.transform().set_position(car_position(i));
            car.add_component<Rigidbody>().mass = 1200;
            // The collider sits on a child, 0.3 above the car's origin; the bare scene builds the
            // same offset with a compound shape.
            auto& hull = s.create_object("Hull", &car);
            hull.transform().set_local_position({0, 0.3f, 0});
            hull.add_component<BoxCollider>().size = {1.8f, 0.6f, 4};
            for (int w = 0; w < 4; ++w) {
                auto& wo = s.create_object("Wheel" + std::to_string(w), &car);
                wo.transform().set_local_position(kWheelPos[w]);
                auto& wc = wo.add_component<WheelCollider>();
                wc.radius = 0.35f;
                if (w < 2) wc.steer_angle = 15;
                else wc.motor_torque = 300;
            }
        }
        world = &eng->subsystem<PhysicsWorld>();
        // Steps the physics world directly rather than the whole engine, as the timed loop does,
        // so the measured call is the physics step alone.
        for (int i = 0; i < kWarmUp; ++i) world->physics_step(kDt);
    }
};

void BM_PhysicsStep_OurLayer(benchmark::State& state) {
    LayerScene scene;
    // Expects 204 bodies and 4 vehicles. A scene that came out otherwise reports an error instead
    // of a time that could not be compared.
    if (scene.world->body_count() != kBodies + kVehicles || scene.world->vehicle_count() != kVehicles)
        state.SkipWithError("scene not built as expected");
    for (auto _ : state) scene.world->physics_step(kDt);
    state.counters["bodies"] = scene.world->body_count();
    state.counters["objects"] = scene.world->object_count();
}
BENCHMARK(BM_PhysicsStep_OurLayer)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// --- the same bodies in bare Bullet ---------------------------------------------------------

struct BareScene {
    // Declaration order matters: the world keeps pointers to the four parts above it, so they must
    // be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Owns rigid bodies and trigger zones alike; the world holds bare pointers to them. Declared
    // after the world, these go first, which is why the destructor takes them out of it
    // beforehand.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    btRaycastVehicle::btVehicleTuning tuning;

    // A mass of 0 makes a static body, which needs no inertia. The scene keeps ownership and the
    // returned pointer is borrowed.
    btRigidBody* add_body(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Bullet multiplies the friction of the two bodies in contact, so the square root on each
        // gives 0.6 between them.
        body->setFriction(std::sqrt(0.6f));
        // Resting bodies would otherwise fall asleep and drop out of the work being timed.
        if (mass > 0) body->setActivationState(DISABLE_DEACTIVATION);
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }

    // Keeps the shape alive for the scene's lifetime and returns it by its own type, so one shape
    // can serve many bodies. The pointer stays good as the vector grows, since only the owners
    // move.
    template <class S, class... A>
    S* shape(A&&... a) {
        shapes.push_back(std::make_unique<S>(std::forward<A>(a)...));
        return static_cast<S*>(shapes.back().get());
    }

    BareScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet boxes take half extents, so this is the 400 x 1 x 400 ground of the layer scene.
        add_body(shape<btBoxShape>(btVector3(200, 0.5f, 200)), 0, btVector3(0, -0.5f, 0));
        auto* box = shape<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f));
        box->setMargin(0.04f);
        auto* ball = shape<btSphereShape>(0.4f);
        for (int i = 0; i < kBodies; ++i) {
            const engine::vec3 p = body_position(i);
            add_body(i % 2 ? static_cast<btCollisionShape*>(ball) : box, 1, btVector3(p.x, p.y, p.z));
        }
        auto* zone = shape<btBoxShape>(btVector3(0.75f, 0.75f, 0.75f));
        for (int i = 0; i < kTriggers; ++i) {
            const engine::vec3 p = trigger_position(i);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(zone);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Overlaps are still found, but nothing is pushed out of the zone.
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // In the static group and masked against it, the zones pair with moving bodies but not
            // with the ground or with each other.
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(o));
        }
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        auto* hull = shape<btBoxShape>(btVector3(0.9f, 0.3f, 2));
        for (int i = 0; i < kVehicles; ++i) {
            auto* chassis_shape = shape<btCompoundShape>();
            chassis_shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), hull);
            const engine::vec3 p = car_position(i);
            btRigidBody* chassis = add_body(chassis_shape, 1200, btVector3(p.x, p.y, p.z));
            auto v = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
            // Axis indices for right, up and forward: x, y and z.
            v->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const engine::vec3 c = kWheelPos[w];
                btWheelInfo& wi = v->addWheel(btVector3(c.x, c.y, c.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f,
                                              0.35f, tuning, w < 2);
                // Bullet scales suspension forces by the chassis mass, so the spring and damper
                // values are divided by it first: 35000 / 1200 is about 29.2, and 4500 / 1200 is
                // 3.75.
                wi.m_suspensionStiffness = 35000.0f / 1200;
                wi.m_wheelsDampingCompression = wi.m_wheelsDampingRelaxation = 4500.0f / 1200;
                // In centimetres, so 0.3 m, the same as the rest length given to addWheel.
                wi.m_maxSuspensionTravelCm = 30;
                wi.m_frictionSlip = 1.5f;
                wi.m_rollInfluence = 0.1f;
                wi.m_maxSuspensionForce = 1e9f;
                // Bullet wants radians, about 0.262 here, and a force at the rim instead of a
                // torque: 300 over a radius of 0.35 is about 857.
                if (w < 2) wi.m_steering = 15 * 3.14159265f / 180;
                else wi.m_engineForce = 300 / 0.35f;
            }
            // As an action the vehicle is updated within each world step, so the timed loop needs
            // no call of its own for it.
            world.addAction(v.get());
            vehicles.push_back(std::move(v));
        }
        // With 0 substeps Bullet takes one step of exactly kDt, with no time accumulated or
        // interpolated, which matches one physics_step of the layer.
        for (int i = 0; i < kWarmUp; ++i) world.stepSimulation(kDt, 0, kDt);
    }

    ~BareScene() {
        // Vehicles leave before the bodies, because each refers to its chassis. The upcast then
        // tells rigid bodies from plain trigger objects, which are removed by a different call.
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& o : objects) {
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
        }
    }
};

void BM_PhysicsStep_BareBullet(benchmark::State& state) {
    BareScene scene;
    for (auto _ : state) scene.world.stepSimulation(kDt, 0, kDt);
    // Comes to 255: the ground, 200 bodies, 50 zones and 4 chassis.
    state.counters["objects"] = scene.world.getNumCollisionObjects();
}
BENCHMARK(BM_PhysicsStep_BareBullet)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Keeps the times so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // CPU time per iteration in the benchmark's own unit. Both use microseconds, and the ratio and
    // the printed "us" depend on that.
    std::map<std::string, double> times;
    // Names whose time is already a median, so that a later single run cannot overwrite it.
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // CPU time: steadier than wall time on a shared machine. With repetitions the
            // median stands for the benchmark.
            const std::string name = r.benchmark_name();
            // The library appends settings to the name, such as "/min_time:1.000"; cutting at the
            // first slash leaves the function name that main looks up.
            const std::string key = name.substr(0, name.find('/'));
            if (r.run_type == Run::RT_Iteration && !medians.count(key))
                times[key] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[key] = r.GetAdjustedCPUTime(), medians.insert(key);
        }
        // Passes the runs on, or the usual table would not be printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.times.find("BM_PhysicsStep_OurLayer");
    const auto bare = reporter.times.find("BM_PhysicsStep_BareBullet");
    // Prints nothing unless both benchmarks ran, so a filter that picks one just leaves the line
    // out; the last test avoids dividing by zero. With 120 us against 100 us the ratio is 1.2 and
    // the layer adds 20 %.
    if (ours != reporter.times.end() && bare != reporter.times.end() && bare->second > 0) {
        const double ratio = ours->second / bare->second;
        std::printf("physics step (CPU time): our layer %.1f us, bare Bullet %.1f us, ratio %.3f (layer adds %.1f %%; target < 25 %%)\n",
                    ours->second, bare->second, ratio, (ratio - 1) * 100);
    }
    return 0;
}
