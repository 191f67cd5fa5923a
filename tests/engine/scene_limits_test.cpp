/*
 * Gives the scene loader text and files that break one limit at a time, and checks that the
 * refusal names the place and the limit. A component with a field of each number kind is
 * registered with the engine so that its fields can be set from JSON, and small helpers build the
 * scenes and turn a load into an error text that is empty on success. Include limits are tried
 * with files written to a temporary directory. Several limits are paired with a load at or just
 * inside them. The last tests cover id lookup and the order of destroy hooks, where a destroy is
 * only a mark until frame() runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_loader.h"
#include "recorder.h"
#include "support/engine_fixture.h"
#include "support/process.h"

using namespace engine;
using skyrun_test::EngineTest;
using skyrun_test::Recorder;
using skyrun_test::TempDir;
using skyrun_test::write_text;

namespace {

// The one-byte base type sets the range the loader checks, 0 to 255, so 300 is refused for its
// size and not for lacking a name.
enum class Gear : unsigned char { Low = 0, High = 1 };

// One field of each number kind the scene files hold.
class Gauges : public Component {
public:
    int count = 0;
    unsigned char small = 0;
    long long big = 0;
    float speed = 0;
    double far = 0;
    vec3 offset{0.0f};
    // Read either as one number holding the bits or as a list of layer numbers from 0 to 31; the
    // cases below use both forms.
    LayerMask mask;
    Gear gear = Gear::Low;
    // Holds calls with an argument, so the range check on numbers can also be tried inside an
    // event entry.
    Event on_go;
};

}  // namespace

SKYRUN_ENUM(Gear, {"Low", 0}, {"High", 1})
SKYRUN_COMPONENT_AS(Gauges, "Gauges") {
    // These texts are the keys the JSON fixtures use, and the error paths end in them, as in
    // fields/count. Renaming one means changing the cases too.
    t.field("count", &Gauges::count);
    t.field("small", &Gauges::small);
    t.field("big", &Gauges::big);
    t.field("speed", &Gauges::speed);
    t.field("far", &Gauges::far);
    t.field("offset", &Gauges::offset);
    t.field("mask", &Gauges::mask);
    t.field("gear", &Gauges::gear);
    t.field("on_go", &Gauges::on_go);
}

namespace {

// Returns an empty string when the text loads and the loader's message otherwise, so comparing
// with an empty string prints the fault when a test fails. The name fixture.json is what the
// messages begin with.
std::string load_error(const std::string& text, Scene& s) {
    std::string err;
    return SceneLoader::load_text(text, "fixture.json", s, err) ? "" : err;
}

// Takes a whole JSON object of fields. The component is the first on the first object, which gives
// the path /objects/0/components/0/fields that the cases expect.
std::string gauges(const std::string& fields) {
    return R"({"objects": [{"name": "G", "components": [{"type": "Gauges", "fields": )" + fields + "}]}]}";
}

// A chain of objects `depth` deep, each the only child of the one above.
std::string chain(int depth) {
    // Each object adds two levels of JSON, its own brace and its children array, on top of the two
    // that open the scene.
    std::string s = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) s += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

class SceneLimitsTest : public EngineTest {};

// Many of these numbers would turn into acceptable ones if merely cut to size: 4294967297 is 2^32
// + 1 and would become a count of 1, and layer 4294967301 would become layer 5. The loader has to
// compare before it converts.
TEST_F(SceneLimitsTest, NumbersOutOfAFieldsRangeAreRefusedByName) {
    struct Case {
        const char* name;
        std::string text;
        // A number that no double holds, such as 1e400, fails while the text is parsed, so its
        // place is a line and column. One that is only too large for its field, such as 1e39 for a
        // float, is found later and has an object path.
        const char* place;
        const char* fault;
    } cases[] = {
        {"wraps to 1 in 32 bits", gauges(R"({"count": 4294967297})"), "at /objects/0/components/0/fields/count",
         "from -2147483648 to 2147483647, found 4294967297"},
        {"below int", gauges(R"({"count": -2147483649})"), "fields/count", "found -2147483649"},
        {"float beyond int", gauges(R"({"count": 1e12})"), "fields/count", "from -2147483648 to 2147483647"},
        {"float beyond 64 bits", gauges(R"({"big": 1e19})"), "fields/big", "whole number from"},
        {"unsigned beyond 64 bits", gauges(R"({"big": 18446744073709551615})"), "fields/big", "whole number from"},
        {"fraction", gauges(R"({"count": 2.5})"), "fields/count", "expected a whole number, found 2.5"},
        {"byte field", gauges(R"({"small": 256})"), "fields/small", "from 0 to 255"},
        {"negative byte", gauges(R"({"small": -1})"), "fields/small", "from 0 to 255"},
        {"enum beyond its type", gauges(R"({"gear": 300})"), "fields/gear", "from 0 to 255"},
        {"float beyond float", gauges(R"({"speed": 1e39})"), "fields/speed", "too large"},
        {"vector beyond float", gauges(R"({"offset": [0, -3.5e38, 0]})"), "fields/offset", "too large"},
        {"mask beyond 32 bits", gauges(R"({"mask": 4294967296})"), "fields/mask", "whole number from"},
        {"mask layer beyond 31", gauges(R"({"mask": [3, 4294967299]})"), "fields/mask", "layers 0 to 31"},
        {"no double holds it", gauges(R"({"far": 1e400})"), "fixture.json: line 1, column", "number out of range"},
        {"layer 4294967301", R"({"objects": [{"name": "A", "layer": 4294967301}]})", "at /objects/0/layer",
         "0 to 31, found 4294967301"},
        {"layer 2^64-1", R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})", "at /objects/0/layer",
         "0 to 31"},
        {"position beyond float", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "at /objects/0/position", "too large"},
        {"scale 1e400", R"({"objects": [{"name": "A", "scale": [1, 1e400, 1]}]})", "fixture.json: line 1, column 41",
         "number out of range"},
        {"scale 3e38", R"({"objects": [{"name": "A", "scale": [1, 3e38, 1]}]})", "at /objects/0/scale",
         "expected factors from -100000 to 100000, found 3e+38"},
        {"scale -2e5", R"({"objects": [{"name": "A", "scale": [-200000, 1, 1]}]})", "at /objects/0/scale",
         "from -100000 to 100000, found -200000"},
        {"mass 3.4e38", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody", "fields": {"mass": 3.4e38}}]}]})",
         "/components/0/fields/mass", "expected from 0 to 1e+09 kg, found 3.4e+38"},
        {"negative mass", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody", "fields": {"mass": -1}}]}]})",
         "/components/0/fields/mass", "expected from 0 to 1e+09 kg, found -1"},
        {"drag 1e30", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody", "fields": {"drag": 1e30}}]}]})",
         "/components/0/fields/drag", "expected from 0 to 1e+06, found 1e+30"},
        {"angular drag below 0", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody",
           "fields": {"angular_drag": -0.5}}]}]})", "/components/0/fields/angular_drag", "from 0 to 1e+06, found -0.5"},
        {"event arg wraps", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"},
           {"type": "Gauges", "fields": {"on_go": [{"component": "Recorder", "call": "PokeWith", "arg": 4294967297}]}}]}]})",
         "fields/on_go[0]", "found 4294967297"},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so the check for no roots speaks of this load alone.
        Scene s("T", 0);
        const std::string err = load_error(c.text, s);
        // Stops the whole test at the first value accepted, since the checks on the message would
        // have nothing to look at.
        ASSERT_FALSE(err.empty()) << c.name << ": was accepted";
        EXPECT_EQ(err.rfind("fixture.json: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.place), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << c.name << ": " << err;
        // Nothing may remain of a refused scene, even where the fault lies in a component of an
        // object already begun.
        EXPECT_TRUE(s.roots().empty()) << c.name;
    }
}

TEST_F(SceneLimitsTest, NumbersAtTheEdgesOfTheirRangeAreKept) {
    Scene s("T", 0);
    ASSERT_EQ(load_error(gauges(R"({"count": -2147483648, "small": 255, "big": 9223372036854775807,
        "speed": -3.4e38, "far": 1.7e308, "offset": [3e38, 0, 2.0], "mask": -1, "gear": 1})"),
                         s),
              "");
    const Gauges* g = s.roots().at(0)->get_component<Gauges>();
    ASSERT_NE(g, nullptr);
    // Compared as long long because 2147483648 without its sign does not fit an int.
    EXPECT_EQ(g->count, -2147483648LL);
    EXPECT_EQ(g->small, 255);
    EXPECT_EQ(g->big, 9223372036854775807LL);
    EXPECT_FLOAT_EQ(g->speed, -3.4e38f);
    EXPECT_DOUBLE_EQ(g->far, 1.7e308);
    EXPECT_FLOAT_EQ(g->offset.x, 3e38f);
    // -1 is taken as all 32 bits set. The second scene below gives the same mask as 4294967295, so
    // both spellings must load.
    EXPECT_EQ(g->mask.bits, 0xffffffffu);
    // The file gives the gear as the number 1, which has to arrive as the matching enumerator.
    EXPECT_EQ(g->gear, Gear::High);
    Scene w("W", 0);
    ASSERT_EQ(load_error(gauges(R"({"count": 7.0, "mask": 4294967295})"), w), "") << "a float with no fraction is whole";
    EXPECT_EQ(w.roots().at(0)->get_component<Gauges>()->count, 7);
}

// A reader that recursed once per level could run out of stack on the 16000-deep chain, so the
// depth has to be refused while the text is read. The 300-deep field shows that the limit also
// holds inside a value, not just along children.
TEST_F(SceneLimitsTest, DeepNestingIsRefusedBeforeAnythingRecursesThroughIt) {
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        // 150 objects deep is 301 levels of JSON.
        {"children 150 deep", chain(150), "line 1, column"},
        {"children 16000 deep", chain(16000), "nested deeper than 256 levels"},
        {"a field 300 deep", gauges("{\"offset\": " + std::string(300, '[') + std::string(300, ']') + "}"),
         "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        Scene s("T", 0);
        const std::string err = load_error(c.text, s);
        // Checked for every case besides its own fault, because the first case's fault names only
        // a position.
        EXPECT_NE(err.find("nested deeper than 256 levels"), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(s.roots().empty()) << c.name;
    }
    // 120 objects make 2 + 2 * 120 = 242 levels, inside the limit of 256.
    Scene fine("T", 0);
    EXPECT_EQ(load_error(chain(120), fine), "") << "120 objects deep is within the limit";
}

class SceneIncludeLimitsTest : public EngineTest {
protected:
    // GoogleTest makes a new fixture object for each test, so each one starts with its own
    // directory and sees no files from another.
    TempDir dir{"include-limits"};
    void write(const std::string& rel, const std::string& text) { write_text(dir.path + "/" + rel, text); }
    // Same convention as load_error, but through load_file, so that includes are looked up among
    // the files written to the directory.
    std::string load_main(Scene& s) {
        std::string err;
        return SceneLoader::load_file(dir.path + "/Main.json", s, err) ? "" : err;
    }
    // Makes a scene whose root list includes the same file n times. The comma goes before every
    // entry but the first, which keeps the JSON valid for any n.
    static std::string includes(const std::string& file, int n) {
        std::string s = "{\"objects\": [";
        for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + "{\"include\": \"" + file + "\"}";
        return s + "]}";
    }
};

TEST_F(SceneIncludeLimitsTest, FaultsInIncludedFilesNameThatFile) {
    struct Case {
        const char* name;
        std::string part;
        // Positions are counted in the included file. In the deep case twelve characters come
        // before the first bracket and the outer brace is level 1, so the 256th bracket is level
        // 257, at column 12 + 256 = 268. The oversized case is 15 characters of JSON and 8388594
        // spaces, 8388609 bytes in all: one too many, and otherwise valid.
        const char* expect;
    } cases[] = {
        {"1e400", "{\"objects\": [\n{\"name\": \"P\", \"position\": [0, 1e400, 0]}]}", "p.json: at /: line 2, column 31: number out of range"},
        {"too deep", "{\"objects\": " + std::string(300, '[') + std::string(300, ']') + "}", "p.json: at /: line 1, column 268: nested deeper than 256"},
        {"layer", R"({"objects": [{"name": "P", "layer": 4294967301}]})", "p.json: at /objects/0/layer: a layer is a whole number from 0 to 31"},
        {"too large", "{\"objects\": []}" + std::string((8u << 20) - 14, ' '), "p.json: at /: larger than 8388608 bytes"},
    };
    // The include sits under a child list here, yet the expected paths start at /objects/0, so a
    // path that followed the including file would fail.
    write("Main.json", R"({"objects": [{"name": "Top", "children": [{"include": "p.json"}]}]})");
    for (const auto& c : cases) {
        // Main.json stays as it is and only the included file is replaced, so each load must read
        // it from disk again.
        write("p.json", c.part);
        Scene s("Main", 0);
        const std::string err = load_main(s);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(s.roots().empty()) << c.name;
    }
}

TEST_F(SceneIncludeLimitsTest, IncludeBombsAndHugeScenesAreRefusedWithTheLimit) {
    // Seven small files, each including the next eight times: 8^6 leaves if let run.
    for (int i = 0; i < 6; ++i) write("b" + std::to_string(i) + ".json", includes("b" + std::to_string(i + 1) + ".json", 8));
    write("b6.json", R"({"objects": [{"name": "Leaf"}]})");
    // The chain from b0 to b6 is seven includes deep, within the limit of eight, so the number of
    // includes is what stops this load and not their nesting.
    write("Main.json", includes("b0.json", 1));
    Scene bomb("Main", 0);
    std::string err = load_main(bomb);
    EXPECT_NE(err.find("more than 4096 includes"), std::string::npos) << err;
    EXPECT_NE(err.find("/include"), std::string::npos) << err;
    EXPECT_TRUE(bomb.roots().empty());

    // 201 includes of 1000 objects each: few includes, too many objects.
    std::string thousand = "{\"objects\": [";
    for (int i = 0; i < 1000; ++i) thousand += std::string(i ? ", " : "") + "{\"name\": \"o\"}";
    write("k.json", thousand + "]}");
    // 201 * 1000 = 201000 objects, past the cap of 200000, from far fewer includes than the 4096
    // allowed.
    write("Main.json", includes("k.json", 201));
    Scene big("Main", 0);
    err = load_main(big);
    // The message names the included file whose object went over, not Main.json, which holds
    // nothing but includes.
    EXPECT_NE(err.find("k.json: at /objects/"), std::string::npos) << err;
    EXPECT_NE(err.find("more than 200000 objects"), std::string::npos) << err;
    EXPECT_TRUE(big.roots().empty());

    // At the limit it loads.
    write("Main.json", includes("k.json", 200));
    Scene full("Main", 0);
    EXPECT_EQ(load_main(full), "");
    // 200 * 1000 is exactly the cap. The included objects become roots themselves, with no extra
    // object for each include.
    EXPECT_EQ(full.roots().size(), 200000u);
}

TEST_F(SceneIncludeLimitsTest, ObjectDepthCountsAcrossIncludedFiles) {
    // Each file is 100 objects deep, well within its own JSON limit; three stacked are not.
    auto deep_with = [](const std::string& inner) {
        // Puts the inner text into the deepest children array, so an included file carries on from
        // the depth reached here. Each file stays near 200 levels of JSON, so none breaks the text
        // limit alone.
        std::string s = "{\"objects\": [";
        for (int i = 0; i < 100; ++i) s += "{\"name\": \"n\", \"children\": [";
        s += inner;
        for (int i = 0; i < 100; ++i) s += "]}";
        return s + "]}";
    };
    write("Main.json", deep_with(R"({"include": "q.json"})"));
    write("q.json", deep_with(R"({"include": "r.json"})"));
    write("r.json", deep_with(""));
    Scene s("Main", 0);
    // The three files together nest 300 objects, past 256, and the count runs out inside the third
    // one, which the message has to name.
    const std::string err = load_main(s);
    EXPECT_NE(err.find("r.json: at /objects/0/children/0/"), std::string::npos) << err;
    EXPECT_NE(err.find("objects nest more than 256 levels deep"), std::string::npos) << err;
    EXPECT_TRUE(s.roots().empty());
    // With a single leaf in place of the last hundred, the depth is about 200 and the same two
    // outer files load.
    write("r.json", R"({"objects": [{"name": "leaf"}]})");
    Scene fine("Main", 0);
    EXPECT_EQ(load_main(fine), "");
}

TEST_F(SceneIncludeLimitsTest, LongAcyclicIncludeChainsAreNotCalledCycles) {
    // Writes c0 to c8, each including the next once. With c9 at the end, the chain is ten includes
    // long and no file comes up twice.
    for (int i = 0; i < 9; ++i) write("c" + std::to_string(i) + ".json", includes("c" + std::to_string(i + 1) + ".json", 1));
    write("c9.json", R"({"objects": [{"name": "End"}]})");
    write("Main.json", includes("c0.json", 1));
    Scene s("Main", 0);
    const std::string err = load_main(s);
    EXPECT_NE(err.find("includes nest more than 8 files deep"), std::string::npos) << err;
    // Going too deep must not be reported as a cycle, which would send the scene's writer looking
    // for a loop that is not there.
    EXPECT_EQ(err.find("includes itself"), std::string::npos) << err;
}

TEST_F(SceneLimitsTest, IdsAreFoundThroughTheSceneAsObjectsComeAndGo) {
    Scene dup("T", 0);
    // The two uses lie at different depths, a root and a child, and the fault is placed at the
    // second one.
    EXPECT_NE(load_error(R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "children": [{"name": "C", "id": "x"}]}]})", dup)
                  .find("at /objects/1/children/0/id: id \"x\" is used twice"),
              std::string::npos);

    add_scene_json("S", R"({"objects": [{"name": "A", "id": "a"}, {"name": "B", "id": "b", "children": [{"name": "C", "id": "c"}]}]})");
    load("S");
    Scene& s = scene();
    GameObject* a = s.find_by_id("a");
    GameObject* c = s.find_by_id("c");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(c->path(), "B/C");
    EXPECT_EQ(s.find_by_id(""), nullptr);

    // A second object cannot take an id in use; a freed id can be taken again.
    GameObject& d = s.create_object("D");
    // A refused id leaves the object as it was, which the next line checks: D still has none.
    EXPECT_FALSE(d.set_id("a"));
    EXPECT_EQ(d.id(), "");
    // Taking a new id gives up the old one in the same step, which is what lets D claim it below.
    EXPECT_TRUE(a->set_id("a2"));
    EXPECT_EQ(s.find_by_id("a"), nullptr);
    EXPECT_EQ(s.find_by_id("a2"), a);
    EXPECT_TRUE(d.set_id("a"));
    EXPECT_EQ(s.find_by_id("a"), &d);

    // Moved to the keep-alive scene, it is found there and no longer here.
    keep_alive(obj("B"));
    // Only B was moved, but C is its child, so the ids of everything below a moved object must
    // change scene with it.
    EXPECT_EQ(s.find_by_id("c"), nullptr);
    EXPECT_EQ(eng().keep_alive_scene().find_by_id("c"), c);

    // Destroyed: found until it goes at the end of the frame, then not at all.
    destroy(d);
    EXPECT_EQ(s.find_by_id("a"), &d);
    // Removal happens here. Until the frame ends, the marked object still holds its id.
    frame();
    EXPECT_EQ(s.find_by_id("a"), nullptr);

    // A reload starts with none of the old ids.
    load("S");
    // The id had passed to D and gone with it, so finding it shows that the file's objects were
    // made anew.
    EXPECT_NE(scene().find_by_id("a"), nullptr);
    EXPECT_NE(scene().find_by_id("a"), a);
}

// Objects destroyed together leave in one pass: each one's hooks run once, the survivors
// keep their order.
TEST_F(SceneLimitsTest, DestroyingManyObjectsInOneFrameRunsEachHookOnceAndKeepsOrder) {
    add_scene_json("S", R"({"objects": [
        {"name": "R0", "components": [{"type": "Recorder", "fields": {"label": "r0", "log_frames": false}}]},
        {"name": "R1", "components": [{"type": "Recorder", "fields": {"label": "r1", "log_frames": false}}],
         "children": [{"name": "Kid", "components": [{"type": "Recorder", "fields": {"label": "kid", "log_frames": false}}]}]},
        {"name": "R2"}, {"name": "R3"}, {"name": "R4"}]})");
    load("S");
    // Runs a frame before clearing the log, so entries from starting up do not mix with those of
    // the destroys.
    frame();
    clear_log();
    destroy(obj("R1/Kid"));  // the child first, its parent after: its hooks run once
    destroy(obj("R1"));
    destroy(obj("R3"));
    destroy(obj("R0"));
    frame();
    // The order follows the destroy calls and not the file, where R0 comes first. R3 leaves no
    // entry because it has no Recorder.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"kid:disable", "kid:destroy", "r1:disable", "r1:destroy",
                                                     "r0:disable", "r0:destroy"}));
    std::vector<std::string> left;
    for (auto& r : scene().roots()) left.push_back(r->name);
    EXPECT_EQ(left, (std::vector<std::string>{"R2", "R4"}));

    // Unloading runs every root's hooks in file order, and the marks made before it still
    // take effect at the end of the frame.
    add_scene_json("T", R"({"objects": [{"name": "Keep", "components": [{"type": "Recorder", "fields": {"label": "keep", "log_frames": false}}]}]})");
    load("T");
    // Moves Keep out of scene T, so it outlives the load of U that follows.
    keep_alive(obj("Keep"));
    add_scene_json("U", R"({"objects": [
        {"name": "U0", "components": [{"type": "Recorder", "fields": {"label": "u0", "log_frames": false}}]},
        {"name": "U1", "components": [{"type": "Recorder", "fields": {"label": "u1", "log_frames": false}}]}]})");
    load("U");
    frame();
    clear_log();
    // Marks the component only, not its object, and does so before the scene change is asked for.
    destroy(*obj("Keep").get_component<Recorder>());
    ASSERT_TRUE(load_scene("S"));
    frame();
    const auto log = log_texts();
    // Six entries are needed so that the first four and the last two, compared below, exist and do
    // not overlap. Anything logged between them is left unchecked.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
              (std::vector<std::string>{"u0:disable", "u0:destroy", "u1:disable", "u1:destroy"}));
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"keep:disable", "keep:destroy"}));
}

}  // namespace
