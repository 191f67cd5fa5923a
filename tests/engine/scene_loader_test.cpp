/*
 * Feeds scene JSON to SceneLoader, as text and as files, and checks both outcomes. A good scene
 * must come out as objects and components with their fields wired; a bad one must be refused with
 * an error that names the file, the place in it and the fault. The first fixture loads from
 * strings or through the engine by scene name, the second writes files into a temporary folder to
 * test includes. Wired, a component registered here with a field of each kind the tests need, is
 * what most field cases aim at, while Recorder logs the calls its event makes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/scene_loader.h"
#include "recorder.h"
#include "support/engine_fixture.h"
#include "support/process.h"

using namespace engine;
using skyrun_test::EngineTest;
using skyrun_test::Recorder;

namespace {

// The values have a gap on purpose of the checks: "Light" must load as 5, so a loader that stored
// the position in the name list would give 1 and fail.
enum class Shade { Dark = 0, Light = 5 };

// Entry type of Wired::spots. A key left out of an entry keeps the default given here, so {"x": 4}
// loads with an empty label.
struct Spot {
    int x = 0;
    std::string label;
};

class Wired : public Component {
public:
    // In JSON a reference is either a path string such as "Canvas/pnGameOver" or an object such as
    // {"id": "rec"}.
    Ref<GameObject> panel;
    Ref<Recorder> recorder;
    // A null entry in the JSON list stays as an empty Ref, so positions in the list are kept.
    std::vector<Ref<GameObject>> levels;
    vec3 offset{0.0f};
    Shade shade = Shade::Dark;
    // The default differs from the 2 that the wiring test loads, so a field that was skipped would
    // show.
    float speed = 1;
    std::vector<Spot> spots;
    Event on_go;
};

}  // namespace

// The number beside each name has to match the enum above. An unknown name is refused with these
// names listed, as the "bad enum" case expects.
SKYRUN_ENUM(Shade, {"Dark", 0}, {"Light", 5})
SKYRUN_RECORD(Spot) {
    t.field("x", &Spot::x);
    t.field("label", &Spot::label);
}
// The string is what scene files write as the component's "type", and the field names below are
// their JSON keys. Error messages quote both, so renaming one means changing the JSON and the
// expected messages in the tests.
SKYRUN_COMPONENT_AS(Wired, "Wired") {
    t.field("panel", &Wired::panel);
    t.field("recorder", &Wired::recorder);
    t.field("levels", &Wired::levels);
    t.field("offset", &Wired::offset);
    t.field("shade", &Wired::shade);
    t.field("speed", &Wired::speed);
    t.field("spots", &Wired::spots);
    t.field("on_go", &Wired::on_go);
}

namespace {

class SceneLoaderTest : public EngineTest {
protected:
    // Loads `objects_json` as the objects list of a scene; returns the error ("" when fine).
    std::string try_load(const std::string& objects_json) {
        // A new scene for each call, so objects from an earlier case can't affect the check on
        // roots below.
        Scene s("T", 0);
        std::string err;
        // The wrapper makes the list the value of "objects", which is why the expected places
        // start at /objects/0. The file name given here is the prefix expected on each message.
        const bool ok = SceneLoader::load_text("{\"objects\": " + objects_json + "}", "fixture.json", s, err);
        // An empty return stands for accepted. A refusal that left err empty would look the same,
        // so callers must treat an empty result as a failure.
        if (ok) return "";
        EXPECT_TRUE(s.roots().empty()) << "a refused scene keeps nothing";
        return err;
    }
};

TEST_F(SceneLoaderTest, WiresFieldsReferencesListsEnumsRecordsAndEvents) {
    // The Recorder reference by id points at "Canvas", which has no Recorder: refused.
    Scene probe("P", 0);
    std::string err;
    EXPECT_FALSE(SceneLoader::load_text(R"({"objects": [{"name": "C", "id": "ui"},
        {"name": "B", "components": [{"type": "Wired", "fields": {"recorder": {"id": "ui"}}}]}]})",
                                        "probe.json", probe, err));
    EXPECT_NE(err.find("no component"), std::string::npos) << err;

    // One scene with a case of each kind: panel is found by path although its object is inactive,
    // recorder by id, levels holds two paths and a null, and the second spot leaves out its label.
    // The two event calls differ in that only PokeWith carries an argument.
    add_scene_json("S", R"({"objects": [
      {"name": "Canvas", "children": [{"name": "pnGameOver", "active": false},
         {"name": "Rec", "id": "rec", "components": [{"type": "Recorder", "fields": {"label": "x"}}]}]},
      {"name": "L1"}, {"name": "L2", "tag": "Player", "layer": 8,
       "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
      {"name": "Brain", "components": [{"type": "Wired", "fields": {
         "panel": "Canvas/pnGameOver", "recorder": {"id": "rec"},
         "levels": ["L1", "L2", null], "offset": [1, 0, -1], "shade": "Light", "speed": 2,
         "spots": [{"x": 3, "label": "a"}, {"x": 4}],
         "on_go": [{"target": "Canvas/Rec", "component": "Recorder", "call": "PokeWith", "arg": 7},
                   {"target": "Canvas/Rec", "component": "Recorder", "call": "Poke"}]}}]}]})");
    load("S");
    Wired* w = find_first<Wired>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->panel.get(), find("Canvas/pnGameOver"));
    EXPECT_FALSE(w->panel->active_self());
    EXPECT_EQ(w->recorder.get(), find("Canvas/Rec")->get_component<Recorder>());
    // The null counts as an entry: three in the file, three in the vector, the last one empty.
    ASSERT_EQ(w->levels.size(), 3u);
    EXPECT_EQ(w->levels[1].get(), find("L2"));
    EXPECT_FALSE(w->levels[2]);
    EXPECT_EQ(w->shade, Shade::Light);
    EXPECT_FLOAT_EQ(w->speed, 2.0f);
    ASSERT_EQ(w->spots.size(), 2u);
    EXPECT_EQ(w->spots[0].label, "a");
    EXPECT_EQ(w->spots[1].x, 4);
    GameObject& l2 = obj("L2");
    EXPECT_EQ(l2.tag, "Player");
    EXPECT_EQ(l2.layer, 8);
    // A 90 degree turn about y must make forward point along +x. The distance to the unit vector
    // is compared with a small tolerance because the rotation is computed in floats, and it also
    // shows that the scale of 2 doesn't stretch forward.
    EXPECT_NEAR(glm::length(l2.transform().forward() - vec3(1, 0, 0)), 0.0f, 1e-5f);
    // Drops whatever was logged while loading, so the comparison below sees only what the event
    // does.
    clear_log();
    w->on_go.fire();
    // The calls run in the order of the JSON list. The "x" is the label loaded into the Recorder,
    // and 7 is the "arg" of the first call.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"x:poke 7", "x:poke"}));
}

// One refused scene: objects is the bare list that try_load wraps, and name only labels a failure.
struct BadCase {
    const char* name;
    const char* objects;
    const char* place;   // must appear in the message
    const char* fault;   // must appear in the message
};

TEST_F(SceneLoaderTest, RefusesBadFilesWholeNamingFilePlaceAndFault) {
    // Places count from zero, so levels[1] is the second entry; in that case "A" resolves to the
    // object itself and only the id is at fault. The event cases use the target "." for the object
    // that holds the component, which is why a Recorder sits beside Wired there. For a duplicate
    // id the second object is the one blamed.
    const BadCase cases[] = {
        {"unknown type", R"([{"name": "A", "components": [{"type": "Nope"}]}])", "/objects/0/components/0/type", "unknown component type \"Nope\""},
        {"unknown field", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"speeed": 1}}]}])", "/objects/0/components/0/fields/speeed", "no field \"speeed\""},
        {"wrong type", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"speed": "fast"}}]}])", "fields/speed", "expected a number"},
        {"bad enum", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"shade": "Grey"}}]}])", "fields/shade", "Dark, Light"},
        {"dangling path", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"panel": "Canvas/Missing"}}]}])", "fields/panel", "no object at path \"Canvas/Missing\""},
        {"dangling id", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"levels": ["A", {"id": "zz"}]}}]}])", "fields/levels[1]", "no object with id \"zz\""},
        {"bad list item", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"offset": [1, 2]}}]}])", "fields/offset", "array of 3 numbers"},
        {"unknown object key", R"([{"name": "A", "colour": 3}])", "/objects/0/colour", "unknown key"},
        {"missing name", R"([{"children": []}])", "/objects/0", "needs a \"name\""},
        {"deep child", R"([{"name": "A", "children": [{"name": "B", "layer": 40}]}])", "/objects/0/children/0/layer", "0 to 31"},
        {"event op", R"([{"name": "A", "components": [{"type": "Recorder"}, {"type": "Wired", "fields": {"on_go": [{"target": ".", "component": "Recorder", "call": "Nope"}]}}]}])", "fields/on_go[0]", "no bindable operation \"Nope\""},
        {"event arg", R"([{"name": "A", "components": [{"type": "Recorder"}, {"type": "Wired", "fields": {"on_go": [{"target": ".", "component": "Recorder", "call": "Poke", "arg": 1}]}}]}])", "fields/on_go[0]", "takes no argument"},
        {"event missing arg", R"([{"name": "A", "components": [{"type": "Recorder"}, {"type": "Wired", "fields": {"on_go": [{"target": ".", "component": "Recorder", "call": "PokeWith"}]}}]}])", "fields/on_go[0]", "takes a whole-number argument"},
        {"record field", R"([{"name": "A", "components": [{"type": "Wired", "fields": {"spots": [{"y": 1}]}}]}])", "fields/spots[0]/y", "unknown field \"y\""},
        {"duplicate id", R"([{"name": "A", "id": "x"}, {"name": "B", "id": "x"}])", "/objects/1/id", "used twice"},
    };
    for (const auto& c : cases) {
        const std::string err = try_load(c.objects);
        // An accepted scene ends the whole test here, as the checks below would have no message to
        // look at.
        ASSERT_FALSE(err.empty()) << c.name << ": was accepted";
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with check.
        EXPECT_EQ(err.rfind("fixture.json: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.place), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << c.name << ": " << err;
    }
}

TEST_F(SceneLoaderTest, MalformedJsonNamesTheLine) {
    Scene s("T", 0);
    std::string err;
    EXPECT_FALSE(SceneLoader::load_text("{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "bad.json", s, err));
    EXPECT_NE(err.find("bad.json: line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("malformed JSON"), std::string::npos) << err;
}

TEST_F(SceneLoaderTest, RefusedSceneRunsNoHooksAndTheCurrentSceneStays) {
    add_scene_json("Good", R"({"objects": [{"name": "G"}]})");
    // Works on a copy of the build order that already holds "Good", then hands it back with "Bad"
    // added, so both names can be loaded.
    auto order = eng().build_order();
    order.push_back(SceneSource{"Bad", "/nonexistent/Bad.json", nullptr});
    eng().set_build_order(order);
    load("Good");
    // The request itself succeeds because the name is in the build order. That the file can't be
    // read shows only in the log, checked after a frame has run.
    ASSERT_TRUE(load_scene("Bad"));
    frame();
    EXPECT_EQ(eng().active_scene().name(), "Good");
    auto entries = debug_log().entries();
    ASSERT_FALSE(entries.empty());
    // The error has to be the last entry, so anything logged after the refusal would break this
    // check.
    EXPECT_TRUE(entries.back().error);
    EXPECT_NE(entries.back().text.find("/nonexistent/Bad.json: cannot be read"), std::string::npos);
}

}  // namespace

namespace {

class SceneIncludeTest : public EngineTest {
protected:
    // Must be declared before dir: members are initialised in declaration order, and dir's
    // initialiser reads temp.path.
    skyrun_test::TempDir temp{"includes"};  // removed with the test
    std::string dir = make_dir(temp.path);
    // Creates the parts folder up front, because opening an output file doesn't create missing
    // folders. Returning the path lets it serve as the initialiser of dir.
    static std::string make_dir(const std::string& d) {
        std::filesystem::create_directories(d + "/parts");
        return d;
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a load reads it. Writing the same name again replaces the old content.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel) << text; }
    // Returns "" on success and the error otherwise, like try_load, but keeps the scene with the
    // caller for inspection.
    std::string load_main(Scene& s) {
        std::string err;
        return SceneLoader::load_file(dir + "/Main.json", s, err) ? "" : err;
    }
};

TEST_F(SceneIncludeTest, IncludedObjectsTakeTheirPlaceAndReferencesCrossFiles) {
    write("Main.json", R"({"objects": [{"name": "Levels", "children": [
        {"include": "parts/one.json"}, {"name": "Two"}]},
      {"name": "Brain", "components": [{"type": "Wired", "fields": {"panel": "Levels/One/Inner", "levels": ["Levels/One", "Levels/Two"]}}]}]})");
    // The nested include is again written as "parts/inner.json", though this file already lies in
    // parts: include paths start at the main scene's folder, not at the including file's.
    write("parts/one.json", R"({"objects": [{"name": "One", "children": [{"include": "parts/inner.json"}]}]})");
    // The "." here means the object that holds the component, so the panel must end up pointing at
    // Inner wherever the include is placed.
    write("parts/inner.json", R"({"objects": [{"name": "Inner", "components": [{"type": "Wired", "fields": {"panel": "."}}]}]})");
    Scene s("Main", 0);
    ASSERT_EQ(load_main(s), "");
    GameObject* levels = s.find("Levels");
    ASSERT_NE(levels, nullptr);
    // The include entry is replaced by what it brings in and leaves no object of its own: One and
    // Two make two children.
    ASSERT_EQ(levels->child_count(), 2u);
    EXPECT_EQ(levels->child(0)->name, "One");  // in the include's place, before "Two"
    GameObject* inner = s.find("Levels/One/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->get_component<Wired>()->panel.get(), inner);
}

// Places inside an included file are counted from that file's own root, so the first object in the
// part is /objects/0 whatever its position in the main scene.
TEST_F(SceneIncludeTest, FaultsNameTheIncludedFile) {
    struct Case {
        const char* name;
        const char* part;
        const char* expect;
    } cases[] = {
        {"bad field", R"({"objects": [{"name": "P", "components": [{"type": "Wired", "fields": {"speed": "x"}}]}]})",
         "parts/p.json: at /objects/0/components/0/fields/speed"},
        {"dangling", R"({"objects": [{"name": "P", "components": [{"type": "Wired", "fields": {"panel": "Nowhere"}}]}]})",
         "parts/p.json: at /objects/0/components/0/fields/panel: no object at path"},
        {"malformed", "{\"objects\": [\n{\"name\": }]}", "parts/p.json: at /: line 2"},
        {"self include", R"({"objects": [{"include": "parts/p.json"}]})", "includes itself"},
        {"outside", R"({"objects": [{"include": "../secret.json"}]})", "inside the scenes folder"},
    };
    // Main stays the same for all the cases; only the part it includes is rewritten in the loop.
    write("Main.json", R"({"objects": [{"include": "parts/p.json"}]})");
    for (const auto& c : cases) {
        write("parts/p.json", c.part);
        Scene s("Main", 0);
        const std::string err = load_main(s);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(s.roots().empty()) << c.name;
    }
    // With no included file to point into, the blame goes to the including file, at its include
    // key.
    write("Main.json", R"({"objects": [{"include": "parts/missing.json"}]})");
    Scene s("Main", 0);
    // The second load_main runs only if the check fails, since the streamed message is evaluated
    // just then.
    EXPECT_NE(load_main(s).find("Main.json: at /objects/0/include: cannot read"), std::string::npos) << load_main(s);
}

}  // namespace
