// Course files: the format and its hash, every refusal, the autopilot's check of a course,
// a course played and replayed, and the twelve levels' progress left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/course_file.h"
#include "app/course_play.h"
#include "app/options.h"
#include "engine/core/scene_loader.h"
#include "engine/platform/prefs.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/report.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The path comes from a macro fixed when the tests are built, so these tests read the course files
// of the source tree itself. Editing a shipped course there can therefore change the times and
// ring counts expected further down.
const std::string kCourses = std::string(SKYRUN_SOURCE_DIR) + "/courses";
// A name added here is taken up by the round trip test, the terrain test and the autopilot check,
// so a new course has to pass those three. Its file must lie in the courses folder under this
// name.
const std::vector<std::string> kExamples = {"runway_hop", "city_loop", "reef_rings", "pad_to_pad"};

std::string example(const std::string& name) { return kCourses + "/" + name + ".skyrun-course"; }

// A small course laid out one field a line, sealed with its hash.
json base_course() {
    // Left without a hash, so a test can change a field first and seal afterwards. The tests rely
    // on its details: world 1 is not the diver's world, and the second ring stands at a height of
    // 45.
    return json::parse(R"({"format": 1, "title": "Two rings", "world": 1, "vehicle": "aeroplane",
        "start": {"position": [0, 1.2, 40], "rotation": [0, 0, 0]},
        "rings": [{"kind": "ring", "position": [0, 40, 1000], "rotation": [0, 0, 0], "size": 16},
                  {"kind": "ring", "position": [0, 45, 1500], "rotation": [0, 0, 0], "size": 16}],
        "finish": {"position": [0, 0, 2800], "rotation": [0, 0, 0], "size": [50, 12, 400]},
        "countdown": 200})");
}

// Takes the document by value, so the caller's copy stays unsealed and can be changed and sealed
// again. A hash already in the document is replaced. The indent of 1 also puts the members of
// arrays on lines of their own, which the tests of line numbers count on.
std::string sealed(json doc) {
    doc["hash"] = skyrun::course_hash(doc);
    return doc.dump(1);
}

// Goes from file to Course to text to Course to text. Comparing the fields catches a value lost on
// the way, and comparing the two texts at the end shows that writing has settled after the first
// pass.
TEST(CourseFile, RoundTripsThroughItsTextWithTheSameHash) {
    for (const std::string& name : kExamples) {
        SCOPED_TRACE(name);
        skyrun::Course c, again;
        std::string err;
        ASSERT_TRUE(skyrun::read_course_file(example(name), c, err)) << err;
        const std::string text = skyrun::course_text(c);
        // Hashes the JSON as written, without going through parse_course, so a writer that drops
        // or rounds a value shows up here even if the reader would accept the result.
        EXPECT_EQ(c.hash, skyrun::course_hash(json::parse(text)));
        ASSERT_TRUE(skyrun::parse_course(text, "written", again, err)) << err;
        EXPECT_EQ(again.hash, c.hash) << "writing changed nothing, so the hash stays";
        EXPECT_EQ(again.title, c.title);
        EXPECT_EQ(again.world, c.world);
        EXPECT_EQ(again.vehicle, c.vehicle);
        EXPECT_EQ(again.countdown, c.countdown);
        EXPECT_EQ(again.start_position, c.start_position);
        EXPECT_EQ(again.finish_size, c.finish_size);
        // An ASSERT, because the loop below indexes both lists by the length of the first and
        // would run past the end of a shorter second one.
        ASSERT_EQ(again.rings.size(), c.rings.size());
        for (size_t i = 0; i < c.rings.size(); ++i) {
            EXPECT_EQ(again.rings[i].checkpoint, c.rings[i].checkpoint);
            EXPECT_EQ(again.rings[i].position, c.rings[i].position);
            EXPECT_EQ(again.rings[i].rotation, c.rings[i].rotation);
            EXPECT_EQ(again.rings[i].size, c.rings[i].size);
        }
        EXPECT_EQ(skyrun::course_text(again), text);
    }
}

TEST(CourseFile, TheHashCoversTheContentNotItsLayout) {
    const json doc = base_course();
    // The same content written another way.
    EXPECT_EQ(skyrun::course_hash(doc), skyrun::course_hash(json::parse(doc.dump(4))));
    json moved = doc;
    // Raises the second ring from 45 m to 46 m. The position is nested two levels down, so this
    // also shows that the hash reaches inside the rings and not just the top fields.
    moved["rings"][1]["position"][1] = 46;
    EXPECT_NE(skyrun::course_hash(doc), skyrun::course_hash(moved));
    json retitled = doc;
    retitled["title"] = "Two rings!";
    EXPECT_NE(skyrun::course_hash(doc), skyrun::course_hash(retitled));
    // The hash itself is not part of what it covers.
    json with = doc;
    // This must hold for sealing to work at all: the hash is computed before it is stored in the
    // document, and checking it later starts from a document that already contains it.
    with["hash"] = "anything";
    EXPECT_EQ(skyrun::course_hash(doc), skyrun::course_hash(with));
    // Left out, the countdown is 200 s.
    json plain = doc;
    // The seal is taken over the document without the field. Parsing has to accept that hash as
    // well as fill in the default.
    plain.erase("countdown");
    skyrun::Course c;
    std::string err;
    ASSERT_TRUE(skyrun::parse_course(sealed(plain), "plain", c, err)) << err;
    EXPECT_EQ(c.countdown, 200);
}

// Holds the Python tool and the C++ reader to the same hash. If one of them changes how it turns
// the content into a hash, files sealed by the tool would be refused by the game, and this test
// fails first.
TEST(CourseFile, TheSealingToolWritesTheHashTheGameReads) {
    skyrun_test::TempDir dir("course-seal");
    json doc = base_course();
    // The values chosen here are those two languages are most likely to write differently: letters
    // beyond ASCII, escaped quotes, a number inside a string, fractions with no exact binary form
    // such as 0.1, and a negative angle.
    doc["title"] = "\u00cele \u2014 \"1.5\" rings";
    doc["rings"][0]["position"] = {0.1, 40.25, 12345.678};
    doc["rings"][1]["size"] = 7.5;
    doc["finish"]["rotation"] = {0, -33.3, 0};
    const std::string file = dir.path + "/mine.skyrun-course";
    skyrun_test::write_text(file, doc.dump(2));
    // The tool gets a path and the same path is read back below, so it has to seal the file in
    // place. The -B keeps Python from leaving bytecode files in the source tree.
    const auto run = skyrun_test::run_process({"/usr/bin/env", "python3", "-B", std::string(SKYRUN_SOURCE_DIR) + "/tools/courses/seal.py", file});
    ASSERT_EQ(run.status, 0) << run.err;
    skyrun::Course c;
    std::string err;
    EXPECT_TRUE(skyrun::read_course_file(file, c, err)) << err;
    EXPECT_EQ(c.title, doc["title"].get<std::string>());
}

// The text is kept as a string and not as json because some cases are not valid JSON and could not
// be held as a document.
struct Refusal {
    const char* what;
    std::string text;      // the whole file
    std::string expected;  // the message holds this (file, line and field)
};

// Where a case breaks a field, it is sealed after the change, so the hash is right and the refusal
// has to come from the field itself. The case about the hash does the reverse on purpose.
std::vector<Refusal> refusals() {
    std::vector<Refusal> out;
    json missing = base_course();
    missing.erase("vehicle");
    out.push_back({"a missing field", sealed(missing), "bad.skyrun-course: line 1: \"vehicle\" is missing"});
    // Line 7 of the sealed text: the second ring's position.
    std::string nan = sealed(base_course());
    const size_t at = nan.find("45");
    out.push_back({"a NaN", nan.substr(0, at) + "NaN" + nan.substr(at + 2), "bad.skyrun-course: line "});
    std::string huge = sealed(base_course());
    // Spliced into the text too, since 1e999 is beyond the largest double, about 1.8e308, and
    // could not be stored in the document first.
    out.push_back({"a number no double holds", huge.replace(huge.find("45"), 2, "1e999"), "bad.skyrun-course: line "});
    json inf = base_course();
    // Unlike 1e999 this fits a double, so it gets through the number parser and has to be stopped
    // by the check on how far a ring may lie.
    inf["rings"][0]["position"][1] = 1e30;
    out.push_back({"a ring past the world's edge", sealed(inf), "rings[0].position: further than"});
    json world = base_course();
    world["world"] = 13;
    out.push_back({"a world that does not exist", sealed(world), "world: world 13 does not exist"});
    // Counted before any is read: written as text, as a file of them would be.
    std::string many = sealed(base_course());
    // The comma at the end of the piece lets any number of copies stand in front of the rings
    // already there and still leave valid JSON.
    std::string ring = R"({"position": [0, 40, 1000], "size": 16}, )", rings;
    for (int i = 0; i < 100000; ++i) rings += ring;
    // The 10 is the length of the text searched for, so the copies go in right after the opening
    // bracket: 100000 of them and the 2 rings of the base course give the 100002 in the message.
    // They are added after sealing, so the hash no longer fits, and the count has to be refused
    // before the hash is compared.
    many.insert(many.find("\"rings\": [") + 10, rings);
    out.push_back({"100,000 rings", many, "rings: 100002 rings, more than 500"});
    json title = base_course();
    // 1 << 20 is 1048576 bytes, the figure the message must give.
    title["title"] = std::string(1 << 20, 'a');
    out.push_back({"a title of a megabyte", sealed(title), "title: 1048576 bytes, longer than the 120"});
    json edited = base_course();
    // Hashed first and changed afterwards. The new size of 30 lies within the permitted 2 to 200
    // m, so the hash is the one thing left to refuse.
    edited["hash"] = skyrun::course_hash(edited);
    edited["rings"][0]["size"] = 30;
    out.push_back({"a hash that does not match", edited.dump(1), "hash: \"" + std::string(edited["hash"]) + "\" does not match"});
    json diver = base_course();
    diver["vehicle"] = "diver";
    out.push_back({"a diver out of the sea", sealed(diver), "world: the diver swims only in world 11"});
    json kind = base_course();
    kind["rings"][1]["kind"] = "hoop";
    out.push_back({"a ring of no kind", sealed(kind), "rings[1].kind: expected \"ring\" or \"checkpoint\""});
    // Cut off after the first field, so the parser runs out of input. There is no field to name in
    // this case, and the message gives a line and a column instead.
    out.push_back({"not JSON", "{\"format\": 1,", "bad.skyrun-course: line 1, column"});
    return out;
}

TEST(CourseFile, RefusesEachBadFileNamingTheFileLineAndField) {
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.what);
        skyrun::Course c;
        std::string err;
        EXPECT_FALSE(skyrun::parse_course(r.text, "bad.skyrun-course", c, err));
        EXPECT_NE(err.find(r.expected), std::string::npos) << err;
        // Matters for the cases with a megabyte title and 100,000 rings, where a message that
        // quoted the offending value would flood the terminal.
        EXPECT_LT(err.size(), 400u) << "a message, not the file";
    }
}

TEST(CourseFile, TheLineNamedIsTheFieldsOwn) {
    json doc = base_course();
    // The first ring keeps its size of 16, so a reader that reports the line of the first "size"
    // it finds, and not that of the ring at fault, fails here.
    doc["rings"][1]["size"] = 1000;
    skyrun::Course c;
    std::string err;
    // dump(1) puts each field on a line of its own.
    const std::string text = sealed(doc);
    EXPECT_FALSE(skyrun::parse_course(text, "f", c, err));
    const size_t size_at = text.find("\"size\": 1000");
    // Counts the newlines before the field and adds one, as lines are numbered from 1. Working it
    // out from the text keeps the test right when fields are added to the base course.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(size_at), '\n'));
    // The whole message is compared, not a part of it, which fixes its form as file, line, field
    // and reason.
    EXPECT_EQ(err, "f: line " + std::to_string(line) + ": rings[1].size: 1000 m is not a size from 2 to 200 m");
}

// These files are well formed, so parse_course accepts them. The ground is known once the world's
// scene is at hand, which is why the refusal comes from course_scene_text, the second step.
TEST(CourseFile, RefusesWhatLiesUnderTheTerrainOfItsWorld) {
    struct Case {
        const char* what;
        json doc;
        std::string expected;
    };
    json ring = base_course();
    ring["rings"][1]["position"] = {0, -20, 1500};
    json finish = base_course();
    finish["finish"]["position"] = {0, -30, 2800};
    // Starts from a shipped file that already carries a hash. The call to sealed in the loop
    // replaces it, so the moved finish is not refused for a stale hash.
    json deep = json::parse(skyrun_test::read_text(example("reef_rings")));
    deep["finish"]["position"] = {0, -40, 200};  // the seabed is at -24 m
    json start = base_course();
    start["start"]["position"] = {0, -3, 40};
    const std::vector<Case> cases = {
        {"a ring", ring, "rings[1]: ring 2 is under the terrain (the ground there is at 0.0 m)"},
        {"the landing zone", finish, "finish: the finish zone is under the terrain"},
        {"the diver's goal", deep, "finish: the finish zone is under the terrain (the ground there is at -24.0 m)"},
        {"the start", start, "start: the start is under the terrain"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        skyrun::Course c;
        std::string err, text;
        ASSERT_TRUE(skyrun::parse_course(sealed(k.doc), "low.skyrun-course", c, err)) << err;
        EXPECT_FALSE(skyrun::course_scene_text(c, "low.skyrun-course", SKYRUN_SCENES_DIR, text, err));
        // The file name passed here does not exist on disk, so the line number has to come from
        // the Course, which keeps where its fields stood when it was parsed.
        EXPECT_NE(err.find("low.skyrun-course: line "), std::string::npos) << err;
        EXPECT_NE(err.find(k.expected), std::string::npos) << err;
    }
    // Each shipped course stands clear of its world.
    for (const std::string& name : kExamples) {
        skyrun::Course c;
        std::string err, text;
        ASSERT_TRUE(skyrun::read_course_file(example(name), c, err)) << err;
        EXPECT_TRUE(skyrun::course_scene_text(c, name, SKYRUN_SCENES_DIR, text, err)) << err;
    }
}

// Stands in for a command line: the program's name goes first, as in a real argv. The pointers are
// taken after that insert, since inserting could move the strings they point into. They stay valid
// until this function returns, because args is its own copy.
bool Parse(std::vector<std::string> args, skyrun::Options& out, std::string& err) {
    args.insert(args.begin(), "skyrun");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return skyrun::parse_options(static_cast<int>(argv.size()), argv.data(), out, err);
}

TEST(CourseOptions, AreReadListedAndTakeNoOtherStart) {
    skyrun::Options o;
    std::string err;
    // Playing a course may be combined with the autopilot and a recording. The check refuses
    // --record, as the table below shows, but takes --report and --seconds.
    ASSERT_TRUE(Parse({"--course", "a.skyrun-course", "--autopilot", "--record", "r"}, o, err)) << err;
    EXPECT_EQ(o.course, "a.skyrun-course");
    skyrun::Options check;
    ASSERT_TRUE(Parse({"--check-course", "b", "--report", "-", "--seconds", "30"}, check, err)) << err;
    EXPECT_EQ(check.check_course, "b");
    // Pairs of arguments and a part of the expected message. The message names the flag that rules
    // out the other, so --check-course with --course is reported as the fault of --course.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--course", "a", "--level", "3"}, "--course plays a course; it takes no --level"},
        {{"--course", "a", "--scene", "MainMenu"}, "--course plays a course; it takes no --scene"},
        {{"--check-course", "a", "--course", "b"}, "--check-course plays a course; it takes no --course"},
        {{"--check-course", "a", "--script", "s"}, "it takes no --script"},
        {{"--check-course", "a", "--replay", "r"}, "it takes no --replay"},
        {{"--check-course", "a", "--record", "r"}, "it takes no --record"},
        {{"--course"}, "--course needs a value"},
    };
    for (const auto& [args, message] : refused) {
        // A fresh Options for each pair, so nothing set by one refused command line can affect the
        // next.
        skyrun::Options bad;
        EXPECT_FALSE(Parse(args, bad, err)) << args[0];
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
    const std::string help = skyrun::usage_text();
    EXPECT_NE(help.find("--course FILE"), std::string::npos);
    EXPECT_NE(help.find("--check-course FILE"), std::string::npos);
}

// This suite loads scenes inside the test process and so needs the engine fixture. The suites for
// checking and playing start the game as a separate process and do without it.
class CourseScene : public skyrun_test::EngineTest {};

TEST_F(CourseScene, EveryWorldTakesEveryVehicleWithoutItsMission) {
    for (int world = 1; world <= skyrun::kCourseWorlds; ++world)
        for (const char* vehicle : {"aeroplane", "helicopter", "car", "diver"}) {
            // Parsing refuses a diver in any other world, so those pairs have no scene to build.
            if (std::string(vehicle) == "diver" && world != 11) continue;
            SCOPED_TRACE(std::to_string(world) + " " + vehicle);
            json doc = base_course();
            doc["world"] = world;
            // Start, rings and finish share one height and lie in a line along z, at 0, 100, 200
            // and 400. With everything at 300 m the terrain check does not turn any world down.
            doc["vehicle"] = vehicle;
            // High above whatever the world holds.
            doc["start"]["position"] = {0, 300, 0};
            doc["rings"][0]["position"] = {0, 300, 100};
            doc["rings"][1]["position"] = {0, 300, 200};
            doc["finish"]["position"] = {0, 300, 400};
            skyrun::Course c;
            std::string err, text;
            ASSERT_TRUE(skyrun::parse_course(sealed(doc), "any", c, err)) << err;
            ASSERT_TRUE(skyrun::course_scene_text(c, "any", SKYRUN_SCENES_DIR, text, err)) << err;
            engine::Scene scene("GamePlay", 0);
            ASSERT_TRUE(engine::SceneLoader::load_text_in(text, "any", SKYRUN_SCENES_DIR, scene, err)) << err;
            // The course alone in the roster, with no script of the world's own level in it.
            const json doc_scene = json::parse(text);
            const std::string dumped = doc_scene.dump();
            char level[32];
            // For world 1 this gives "Level_1::". The colons keep it from matching the longer
            // number in "Level_10::".
            std::snprintf(level, sizeof level, "Level_%d::", world);
            EXPECT_EQ(dumped.find(level), std::string::npos);
            EXPECT_EQ(dumped.find("Levels/Level"), std::string::npos) << "no path into a level of the game";
            // The first and the last place the key is found are the same, so it does not occur
            // twice. A second one would mean the world's own mission had been left in beside the
            // course.
            EXPECT_EQ(dumped.find("\"GoalOrder\""), dumped.rfind("\"GoalOrder\"")) << "one goal order, the course's";
        }
}

TEST(CheckCourse, EachShippedCourseIsCompletedByTheAutopilot) {
    for (const std::string& name : kExamples) {
        SCOPED_TRACE(name);
        // The exit status tells the outcomes apart: 0 for a course completed, 1 for one the
        // autopilot could not complete, and 2 for a file that is not a course. The tests below
        // cover the other two.
        const auto run = skyrun_test::run_process({SKYRUN_BINARY, "--check-course", example(name), "--scenes", SKYRUN_SCENES_DIR});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(": verified: the autopilot completed it in "), std::string::npos) << run.out;
    }
}

TEST(CheckCourse, ACourseTheAutopilotCannotCompleteNamesTheRingAndWhy) {
    const std::pair<const char*, const char*> cases[] = {
        // A ring in the air on a car's course.
        {"ring_in_the_sky", "ring 2: could not climb to 60 m before it"},
        // An aeroplane's second ring 360 m above the first, 250 m on: it flies on below it.
        {"too_steep", "ring 2: could not climb to 400 m before it"},
        // The finish before the last checkpoint: the car passes it, and cannot turn back in time.
        {"finish_first", "the destination zone: not reached before the countdown ran out"},
    };
    for (const auto& [name, where] : cases) {
        SCOPED_TRACE(name);
        const std::string file = std::string(SKYRUN_FIXTURES_DIR) + "/courses/" + name + ".skyrun-course";
        const auto run = skyrun_test::run_process({SKYRUN_BINARY, "--check-course", file, "--scenes", SKYRUN_SCENES_DIR});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // Compares all of standard output, so the verdict must be a single line that begins with
        // the path just as it was given.
        EXPECT_EQ(run.out, file + ": not completed: " + where + "\n");
    }
}

TEST(CheckCourse, ACheckCutShortSaysHowFarItGot) {
    // The limit of 30 s falls between the first and the second ring. The message has to name the
    // next ring due and the time limit, not a fault in the course.
    const auto run = skyrun_test::run_process(
        {SKYRUN_BINARY, "--check-course", example("runway_hop"), "--seconds", "30", "--scenes", SKYRUN_SCENES_DIR});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // The first ring is passed some 25 s in; the second is further on.
    EXPECT_EQ(run.out, example("runway_hop") + ": not completed: ring 2: not reached in the 30 s the check ran\n");
}

TEST(CheckCourse, AFileThatIsNotACourseExitsTwoNamingIt) {
    skyrun_test::TempDir dir("course-bad");
    const std::string file = dir.path + "/bad.skyrun-course";
    json doc = base_course();
    doc["world"] = 0;
    skyrun_test::write_text(file, sealed(doc));
    // Both ways of starting a course must refuse the file alike, with the same message and exit
    // status.
    for (const char* flag : {"--check-course", "--course"}) {
        SCOPED_TRACE(flag);
        // The data folder is the temporary one, so a started game does not touch the preferences
        // of whoever runs the tests.
        std::vector<std::string> args = {SKYRUN_BINARY, flag, file, "--scenes", SKYRUN_SCENES_DIR, "--data-dir", dir.path};
        if (std::string(flag) == "--course") args.push_back("--headless");
        const auto run = skyrun_test::run_process(args);
        EXPECT_EQ(run.status, 2);
        const std::string text = skyrun_test::read_text(file);
        const size_t world_at = text.find("\"world\"");
        // The line is counted in the file as written, because sealing lays the fields out afresh
        // and "world" does not stand where it does in the base course.
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(world_at), '\n');
        EXPECT_NE(run.err.find(file + ": line " + std::to_string(line) + ": world: world 0 does not exist"), std::string::npos)
            << run.err;
    }
    const auto missing = skyrun_test::run_process({SKYRUN_BINARY, "--check-course", dir.path + "/none.skyrun-course"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.skyrun-course: cannot be read"), std::string::npos) << missing.err;
}

// Stores some level progress, plays a course to its end, and reads the progress back. The run
// finishes through the same completion panel as a level, which is where progress could be changed
// by mistake.
TEST(CoursePlay, PlaysLikeALevelAndLeavesTheLevelsProgressAlone) {
    skyrun_test::TempDir dir("course-play");
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(dir.path));
        store.set_int("level", 3);
        store.set_int("levelUnlock", 3);
        store.flush();
    }
    // The game's own, by name, whichever way its scenes folder is spelt.
    EXPECT_EQ(skyrun::find_course("city_loop", dir.path, std::string(SKYRUN_SCENES_DIR) + "/"), example("city_loop"));
    EXPECT_EQ(skyrun::find_course("city_loop.skyrun-course", dir.path, SKYRUN_SCENES_DIR), example("city_loop"));
    // Found by name in the data folder's courses/.
    fs::create_directories(skyrun::courses_dir(dir.path));
    // Copied under a name that no shipped course has, so finding "mine" proves that the data
    // folder was searched.
    fs::copy_file(example("runway_hop"), skyrun::courses_dir(dir.path) + "/mine.skyrun-course");
    // "--report -" sends the report to standard output, where the helper picks it up. The watched
    // panel is what the checks on the "objects" section below look at.
    const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--course", "mine", "--autopilot",
                                                    "--data-dir", dir.path, "--report", "-", "--scenes",
                                                    SKYRUN_SCENES_DIR, "--watch", "Canvas/pnLevelComplete"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    EXPECT_EQ(r["course"]["title"], "Runway hop");
    EXPECT_EQ(r["course"]["result"], "complete");
    EXPECT_EQ(r["course"]["passed"], 3);
    EXPECT_EQ(r["autopilot"]["level"], 0) << "a course is none of the levels";
    EXPECT_GT(skyrun_test::CountLogged(r, "autopilot: course complete after 59.5 s"), 0);
    EXPECT_EQ(r["objects"]["Canvas/pnLevelComplete"]["active"], true);
    EXPECT_EQ(r["texts"]["Canvas/pnLevelComplete/Card/WinText"], "Course Complete!");
    // The time of 59.5 s appears as 0:59, so the panel drops the fraction and does not round up to
    // 1:00.
    EXPECT_EQ(r["texts"]["Canvas/pnLevelComplete/Card/Figures/BestTime"], "New best 0:59") << "the course's own best";
    EXPECT_GT(skyrun_test::LoggedAt(r, "course: ring 3 passed (3 of 3)"), 0);
    // The last ring has to be counted before the completion is announced. In the other order the
    // course would have ended with a ring still open.
    EXPECT_LT(skyrun_test::LoggedAt(r, "course: ring 3 passed (3 of 3)"), skyrun_test::LoggedAt(r, "Level Complete Fun"));
    // The briefing is the course's.
    bool briefed = false;
    // The autopilot presses this button to close the briefing, so its log line shows that one was
    // put up. Once found, the flag stays true for the rest of the log.
    for (const auto& l : r["log"]) briefed = briefed || l["text"] == "autopilot: presses btnClose";
    EXPECT_TRUE(briefed);
    EXPECT_EQ(skyrun_test::StoredInt(dir.path, "level"), 3);
    EXPECT_EQ(skyrun_test::StoredInt(dir.path, "levelUnlock"), 3);
    // Its best under its hash, none of a level's.
    EXPECT_EQ(r["bests"].size(), 1u) << r["bests"].dump();
    EXPECT_TRUE(r["bests"].contains("course:" + r["course"]["hash"].get<std::string>())) << r["bests"].dump();
    EXPECT_EQ(r["ghost"]["source"], "none");
}

// The time trial of a course: its best, best run and ghost under its hash, the medal against
// the verified time, a replay of the best run as it was played; the levels' bests untouched,
// and an edited course starting with none of it.
TEST(CoursePlay, BestsRunsAndGhostsAreKeptUnderTheCoursesHash) {
    skyrun_test::TempDir dir("course-bests");
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(dir.path));
        // Gives level 3 a best before any course is played. The checks for 83.5 below would catch
        // a course time written over it.
        store.set_best(3, {83.5, 40});
    }
    fs::create_directories(skyrun::courses_dir(dir.path));
    const std::string course = skyrun::courses_dir(dir.path) + "/hop.skyrun-course";
    fs::copy_file(example("runway_hop"), course);
    skyrun::Course c;
    std::string err;
    ASSERT_TRUE(skyrun::read_course_file(course, c, err)) << err;
    const std::string key = "course:" + c.hash;
    // The plays share one data folder, so each finds the bests, ghosts and times the earlier steps
    // left behind. The order of the steps below is part of the test.
    auto play = [&](const std::vector<std::string>& more, const char* ghost = "best") {
        std::vector<std::string> args = {SKYRUN_BINARY, "--headless", "--course", "hop", "--autopilot", "--ghost", ghost,
                                         "--data-dir", dir.path, "--report", "-", "--scenes", SKYRUN_SCENES_DIR};
        args.insert(args.end(), more.begin(), more.end());
        return skyrun_test::RunAndReadReport(args);
    };

    const auto first = play({});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.report["ghost"]["source"], "none") << "no best yet, and a course has no shipped autopilot run";
    // Kept for later comparison: the time stored beside the verification must be this very value,
    // not just one near it.
    const double best = first.report["bests"][key]["time"];
    EXPECT_NEAR(best, 59.5, 0.5);
    EXPECT_EQ(first.report["bests"]["3"]["time"], 83.5);
    EXPECT_EQ(first.report["medals"][key], "bronze") << "no verified time yet";
    const std::string run_file = dir.path + "/best_runs/course_" + c.hash + ".skyrun-run";
    EXPECT_TRUE(fs::exists(run_file));
    EXPECT_TRUE(fs::exists(dir.path + "/best_runs/course_" + c.hash + ".skyrun-ghost"));
    EXPECT_FALSE(fs::exists(dir.path + "/best_runs/level_01.skyrun-run")) << "a course is kept as no level";

    // The verification's time becomes the Autopilot medal time.
    const auto check = skyrun_test::run_process({SKYRUN_BINARY, "--check-course", course, "--data-dir", dir.path, "--scenes",
                                                 SKYRUN_SCENES_DIR});
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    const json times = json::parse(skyrun_test::read_text(dir.path + "/course_times.json"));
    EXPECT_NEAR(times["courses"][c.hash]["autopilot"].get<double>(), 59.5, 0.05);
    // Recording the autopilot's time must add to the course's entry and leave the player's best in
    // it.
    EXPECT_EQ(times["courses"][c.hash]["best"]["time"], best);

    // The second play races the first's ghost, with its splits.
    const auto second = play({"--seconds", "40"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.report["ghost"]["source"], "best");
    EXPECT_EQ(second.report["medals"][key], "gold") << "as fast as the autopilot, not faster";
    // An ASSERT, as the lines after it index the list directly and an element that is not there
    // would not be reported as a plain failure.
    ASSERT_GE(second.report["splits"].size(), 2u) << second.report["splits"].dump();
    EXPECT_EQ(second.report["splits"][0]["event"], "ring 1");
    EXPECT_EQ(second.report["splits"][0]["gap"], 0) << "the same autopilot, the same split";

    // The verification's own run is the course's Autopilot ghost.
    const auto against_autopilot = play({"--seconds", "20"}, "autopilot");
    ASSERT_EQ(against_autopilot.status, 0) << against_autopilot.err;
    EXPECT_EQ(against_autopilot.report["ghost"]["source"], "autopilot");
    EXPECT_TRUE(fs::exists(dir.path + "/best_runs/course_" + c.hash + ".autopilot.skyrun-ghost"));

    // The kept best run replays as it was played.
    const auto replay = skyrun_test::RunAndReadReport(
        {SKYRUN_BINARY, "--headless", "--replay", run_file, "--report", "-", "--scenes", SKYRUN_SCENES_DIR});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.report["replay"]["result"], "as recorded");
    EXPECT_EQ(replay.report["course"]["result"], "complete");

    // Edited (a ring moved), it is another course: no best, no ghost, no medal of the old.
    c.rings[0].position.x += 1;
    skyrun_test::write_text(course, skyrun::course_text(c));
    const auto edited = play({"--seconds", "30"});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.report["ghost"]["source"], "none");
    EXPECT_FALSE(edited.report["bests"].contains("course:" + c.hash));
    EXPECT_FALSE(edited.report["medals"].contains("course:" + c.hash));
    EXPECT_EQ(edited.report["bests"][key]["time"], best) << "the old course's best stays under its own hash";
    EXPECT_EQ(edited.report["bests"]["3"]["time"], 83.5);
}

TEST(CoursePlay, TheFinishWithACheckpointStillToPassSaysSoAndDoesNotEndIt) {
    skyrun_test::TempDir dir("course-early");
    // The finish lies on the road between the two checkpoints: the car reaches it first.
    const std::string file = std::string(SKYRUN_FIXTURES_DIR) + "/courses/finish_first.skyrun-course";
    const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--course", file, "--autopilot", "--seconds",
                                                    "12", "--data-dir", dir.path, "--report", "-", "--scenes",
                                                    SKYRUN_SCENES_DIR});
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    // Of the two checkpoints one is behind the car, so the text counts 1 still to pass and names
    // checkpoint 2 as the next.
    EXPECT_EQ(r["texts"]["Levels/Course/Controls/Missed/Text"], "Not yet: 1 still to pass first (checkpoint 2 next)");
    EXPECT_GT(skyrun_test::LoggedAt(r, "course: 1 still to pass before the destination zone"),
              skyrun_test::LoggedAt(r, "course: checkpoint 1 passed (1 of 2)"));
    // Reaching the finish early must leave the course open, so that the player can still go back
    // for the checkpoint. The -1 on the next line is what the helper gives for a message that was
    // not logged.
    EXPECT_EQ(r["course"]["result"], "running");
    EXPECT_EQ(skyrun_test::LoggedAt(r, "Level Complete Fun"), -1);
}

TEST(CoursePlay, LeftForTheMainMenuTheGamesLevelsPlayAsEver) {
    skyrun_test::TempDir dir("course-menu");
    const std::string script = dir.path + "/menu.json";
    // Leaves the course at 3 s, opens the level selection from the menu at 6 s and picks level 1
    // at 8 s. The remaining 6 s of the run give the level time to start and be seen in the report.
    skyrun_test::write_text(script, R"({"steps": [{"at": 3, "call": "GameManager.btn_MainMenu"},
                                                  {"at": 6, "call": "MainMenuUI.btn_Play"},
                                                  {"at": 8, "call": "LevelSelection.btnSelectLevel", "arg": 1}]})");
    const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--course", example("city_loop"), "--script",
                                                    script, "--seconds", "14", "--data-dir", dir.path, "--report", "-",
                                                    "--scenes", SKYRUN_SCENES_DIR, "--watch", "Levels/Level01",
                                                    "--watch", "Levels/Course"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    EXPECT_EQ(r["scene"], "GamePlay");
    // Later than 8 s, so the message comes from the choice made by the script and not from the
    // course played before it.
    EXPECT_GT(skyrun_test::LoggedAt(r, "level 1"), 8);
    EXPECT_EQ(r["objects"]["Levels/Level01"]["active"], true);
    // The course's objects belong to the scene built for it. Were they still found here, the level
    // would have been loaded with the course left in it.
    EXPECT_EQ(r["objects"]["Levels/Course"]["found"], false);
    EXPECT_FALSE(r.contains("course"));
}

TEST(CoursePlay, ARecordedPlayReplaysExactlyAndNotOnOtherContent) {
    skyrun_test::TempDir dir("course-replay");
    const std::string course = dir.path + "/reef.skyrun-course";
    fs::copy_file(example("reef_rings"), course);
    const std::string rec = dir.path + "/run.skyrun-replay";
    const auto made = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--course", course, "--autopilot", "--seconds",
                                                "12", "--record", rec, "--data-dir", dir.path, "--report", dir.path + "/r.json",
                                                "--scenes", SKYRUN_SCENES_DIR});
    ASSERT_EQ(made.status, 0) << made.err;
    // The replay is started without --course or a data folder, so the recording itself has to lead
    // back to the course.
    const auto again = skyrun_test::RunAndReadReport(
        {SKYRUN_BINARY, "--headless", "--replay", rec, "--report", "-", "--scenes", SKYRUN_SCENES_DIR});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.report["replay"]["result"], "as recorded");
    // Guards against an empty success: a replay that compared nothing could also say "as
    // recorded".
    EXPECT_GT(again.report["replay"]["pose_checks"].get<int>(), 10);
    EXPECT_GT(again.report["course"]["passed"].get<int>(), 0) << "the replay swam through rings as the run did";

    // The same file with one ring moved (and sealed again) is another course.
    skyrun::Course c;
    std::string err;
    ASSERT_TRUE(skyrun::read_course_file(course, c, err)) << err;
    // Writing the course out gives it a new, fitting hash, so the file is still a valid one. The
    // refusal then rests on the recording, which was made on the content before the move.
    c.rings[0].position.x += 1;
    skyrun_test::write_text(course, skyrun::course_text(c));
    const auto refused = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", rec, "--scenes", SKYRUN_SCENES_DIR});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is not the one the run was recorded on"), std::string::npos) << refused.err;
}

// The Courses page lists the data folder's courses and the game's own, a broken file among
// them as "cannot be read", and a row chosen plays that course; its run replays exactly.
TEST(CoursesPage, ListsTheFoldersCoursesAndTheChosenOnePlaysAndReplays) {
    skyrun_test::TempDir dir("course-page");
    fs::create_directories(skyrun::courses_dir(dir.path));
    // The prefixes a_ and b_ settle which rows the files take, and the script clicks on rows by
    // number. The game's own courses follow from Row3.
    fs::copy_file(example("reef_rings"), skyrun::courses_dir(dir.path) + "/a_reef.skyrun-course");
    json bad = base_course();
    bad["world"] = 0;
    skyrun_test::write_text(skyrun::courses_dir(dir.path) + "/b_bad.skyrun-course", sealed(bad));
    const std::string script = dir.path + "/page.json";
    // One script serves both plays, and the length of the run decides how much of it happens. Up
    // to 2.5 s the page is open and nothing has been chosen; by 14 s two courses have been started
    // from it.
    skyrun_test::write_text(script, R"({"steps": [{"at": 1, "call": "MainMenuUI.btn_Play"},
                                                  {"at": 2, "click": "Canvas/LevelSelection/btnCourses"},
                                                  {"at": 3, "click": "Canvas/LevelSelection/Courses/Row1"},
                                                  {"at": 6, "call": "GameManager.btn_MainMenu"},
                                                  {"at": 9, "click": "Canvas/Mainmenu/btnPlay"},
                                                  {"at": 10, "click": "Canvas/LevelSelection/btnCourses"},
                                                  {"at": 11, "click": "Canvas/LevelSelection/Courses/Row3"}]})");
    const std::string rec = dir.path + "/page.skyrun-replay";
    // Both plays record to the same file, so the recording used below is that of the second,
    // longer play.
    auto play = [&](const char* seconds) {
        return skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--scene", "MainMenu", "--script", script,
                                              "--seconds", seconds, "--record", rec, "--data-dir", dir.path, "--report",
                                              "-", "--scenes", SKYRUN_SCENES_DIR});
    };
    // The page as it stands before the choice.
    const auto listing = play("2.5");
    ASSERT_EQ(listing.status, 0) << listing.err;
    const json& r = listing.report;
    const std::string page = "Canvas/LevelSelection/Courses/";
    // A copy of the game's own: the file's name tells the two apart.
    EXPECT_EQ(r["texts"][page + "Row1/Text"], "Reef rings (a_reef) \u00b7 diver \u00b7 no best yet");
    const std::string broken = r["texts"][page + "Row2/Text"];
    // Searching backwards from position 0 can match just at the start, so this tests that the row
    // begins with the text.
    EXPECT_EQ(broken.rfind("b_bad: cannot be read: line ", 0), 0u) << broken;
    EXPECT_NE(broken.find(": world: world 0 does not exist"), std::string::npos) << broken;
    // Then the game's own, none hidden by the broken one.
    EXPECT_EQ(r["texts"][page + "Row3/Text"], "City loop \u00b7 car \u00b7 no best yet");

    const auto run = play("14");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.report["scene"], "GamePlay");
    // Back in the menu, a second course from the page: the game's own city loop.
    EXPECT_EQ(run.report["course"]["title"], "City loop");
    skyrun::Course reef;
    std::string err;
    // Read from the shipped file, of which a_reef is an exact copy, so the hash is the same one
    // the game logs.
    ASSERT_TRUE(skyrun::read_course_file(example("reef_rings"), reef, err)) << err;
    EXPECT_GT(skyrun_test::LoggedAt(run.report, "courses: playing " + skyrun::courses_dir(dir.path) +
                                                    "/a_reef.skyrun-course (hash " + reef.hash + ")"),
              2);

    // Replayed elsewhere (no --data-dir): the rows and the course are the recorded ones.
    const auto again = skyrun_test::RunAndReadReport(
        {SKYRUN_BINARY, "--headless", "--replay", rec, "--report", "-", "--scenes", SKYRUN_SCENES_DIR});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.report["replay"]["result"], "as recorded");
    EXPECT_EQ(again.report["course"]["title"], "City loop");
    // The path in the log is still that of the data folder used while recording, though this run
    // was not given it. The row must come from the recording and not from a fresh listing.
    EXPECT_GT(skyrun_test::CountLogged(again.report, "courses: playing " + skyrun::courses_dir(dir.path) +
                                                         "/a_reef.skyrun-course (hash " + reef.hash + ")"),
              0);

    // The first course edited since: its row no longer plays what was recorded.
    reef.rings[0].position.x += 1;
    skyrun_test::write_text(skyrun::courses_dir(dir.path) + "/a_reef.skyrun-course", skyrun::course_text(reef));
    const auto edited = skyrun_test::run_process(
        {SKYRUN_BINARY, "--headless", "--replay", rec, "--scenes", SKYRUN_SCENES_DIR});
    EXPECT_NE(edited.status, 0);
    EXPECT_NE(edited.err.find("is not the one the run was recorded on"), std::string::npos) << edited.err;
}

}  // namespace
