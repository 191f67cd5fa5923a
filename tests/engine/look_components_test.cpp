/*
 * Checks that the look and on-screen control components take their values from scene JSON, that a
 * mesh's matrix combines transform, offset and size in the right order, and that bad field values
 * are refused. The first two tests add a JSON scene under a name, load it through the engine
 * fixture and read components back from the named objects. The refusal test calls the loader
 * directly and inspects the error text it fills in.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/look/environment.h"
#include "engine/look/mesh_renderer.h"
#include "engine/input/on_screen_controls.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

class LookComponentsTest : public EngineTest {};

TEST_F(LookComponentsTest, SceneFieldsAreRead) {
    add_scene_json("S", R"({"objects": [
      {"name": "Env", "components": [{"type": "Environment", "fields": {
         "sky_color": [0.1, 0.2, 0.3], "fog_color": [0.4, 0.5, 0.6, 1], "fog_start": 10, "fog_end": 20,
         "light_direction": [0, -1, 0], "light_color": [1, 1, 0.9], "ambient": [0.2, 0.2, 0.25]}}]},
      {"name": "Plane", "position": [1, 2, 3], "components": [{"type": "MeshRenderer", "fields": {
         "shape": "aeroplane", "color": [1, 0, 0], "size": [2, 2, 2], "offset": [0, 1, 0], "unlit": true}}]},
      {"name": "Water", "components": [{"type": "MeshRenderer", "fields": {"shape": "plane", "color": [0, 0.3, 0.6, 0.8]}}]},
      {"name": "Stick", "components": [{"type": "OnScreenStick", "fields": {"horizontal_axis": "Mouse X", "dead_zone": 0.2,
         "knob_size": 0.5, "color": [1, 1, 1]}}]},
      {"name": "Brake", "components": [{"type": "OnScreenButton", "fields": {"button": "Space", "label": "UP"}}]}]})");
    load("S");
    Environment* env = Environment::active();
    // An ASSERT stops the test here, since the lines below dereference env.
    ASSERT_NE(env, nullptr);
    // A colour given as three numbers gets alpha 1, so [0.1, 0.2, 0.3] reads back as (0.1, 0.2,
    // 0.3, 1).
    EXPECT_EQ(env->sky_color, vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(env->fog_color, vec4(0.4f, 0.5f, 0.6f, 1));
    EXPECT_FLOAT_EQ(env->fog_end, 20);
    const MeshRenderer* plane = obj("Plane").get_component<MeshRenderer>();
    EXPECT_EQ(plane->shape, "aeroplane");
    EXPECT_EQ(plane->color, vec4(1, 0, 0, 1));
    EXPECT_TRUE(plane->unlit);
    EXPECT_FLOAT_EQ(obj("Water").get_component<MeshRenderer>()->color.w, 0.8f);
    EXPECT_EQ(obj("Stick").get_component<OnScreenStick>()->horizontal_axis, "Mouse X");
    // The scene sets only horizontal_axis on the stick, so this is the default surviving a partly
    // filled field list.
    EXPECT_EQ(obj("Stick").get_component<OnScreenStick>()->vertical_axis, "Vertical");
    EXPECT_EQ(obj("Brake").get_component<OnScreenButton>()->button, "Space");
}

TEST_F(LookComponentsTest, ModelMatrixIsTransformThenOffsetThenSize) {
    add_scene_json("S", R"({"objects": [
      {"name": "Car", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "car", "size": [1, 3, 1], "offset": [0, 0, 1]}}]}]})");
    load("S");
    const glm::mat4 m = obj("Car").get_component<MeshRenderer>()->model_matrix();
    // The offset is along the object's own forward (turned right: world +x), scaled by 2.
    const vec3 origin = vec3(m * vec4(0, 0, 0, 1));
    // The local offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the 90 degree yaw to (2,
    // 0, 0), then moved by the position: 10 + 2 = 12.
    EXPECT_NEAR(origin.x, 12, 1e-4f);
    EXPECT_NEAR(origin.z, 0, 1e-4f);
    // Size stretches the shape's own up by 3 on top of the object's 2.
    EXPECT_NEAR(glm::length(vec3(m[1])), 6, 1e-4f);
    // Size is 1 along x, so only the object's scale of 2 is left in this column.
    EXPECT_NEAR(glm::length(vec3(m[0])), 2, 1e-4f);
}

TEST_F(LookComponentsTest, UnknownShapesAndBadColoursAreRefused) {
    const struct {
        const char* fields;
        // A fragment that must appear somewhere in the error, not the whole text.
        const char* message;
    } table[] = {
        {R"({"shape": "spaceship"})", "unknown shape \"spaceship\" (one of: box, plane, sphere"},
        {R"({"color": [1, 0]})", "expected a colour [r, g, b] or [r, g, b, a]"},
        {R"({"color": "red"})", "expected a colour"},
        {R"({"size": 2})", "expected an array of 3 numbers"},
    };
    for (auto& row : table) {
        // Each row gets its own scene and error string, so a message from one row cannot satisfy
        // the next.
        Scene s("Bad", 0);
        std::string err;
        const std::string text = std::string(R"({"objects": [{"name": "X", "components": [{"type": "MeshRenderer", "fields": )") +
                                 row.fields + "}]}]}";
        // The second argument is only the name to report; the text itself comes from memory, and
        // the last check expects that name in the message.
        EXPECT_FALSE(SceneLoader::load_text(text, "bad.json", s, err)) << row.fields;
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
        EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    }
}

TEST(MeshShapes, EveryDocumentedShapeIsKnown) {
    for (const char* s : {"box", "plane", "sphere", "cylinder", "capsule", "cone", "torus", "wheel", "aeroplane",
                          "helicopter", "car", "car_body", "truck", "truck_body", "yacht", "diver", "person", "tree",
                          "building", "rock", "balloon", "runway", "checkpoint"})
        EXPECT_TRUE(is_mesh_shape(s)) << s;
    // Shape names are case sensitive: "box" is known and "Box" is not.
    EXPECT_FALSE(is_mesh_shape("Box"));
    EXPECT_FALSE(is_mesh_shape(""));
}

}  // namespace
