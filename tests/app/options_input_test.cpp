// What the executable does with bad command lines and bad files: a message naming the
// fault and exit status 2, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"
#include "support/process.h"

using skyrun_test::run_process;
using skyrun_test::TempDir;
using skyrun_test::write_text;

namespace {

// Scenes that load, so that in the script cases the script is what gets refused.
const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/runner";

// Keeps the verdict, the options and the message of one parse together, so a table row can check
// whichever applies.
struct Parsed {
    bool ok;
    skyrun::Options opts;
    std::string error;
};

// The program name goes in before any pointer is taken, because inserting moves the strings and
// would leave earlier pointers dangling. `args` must then stay unchanged until parse_options
// returns, since argv points into its strings.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "skyrun");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.ok = skyrun::parse_options(static_cast<int>(argv.size()), argv.data(), p.opts, p.error);
    return p;
}

TEST(OptionsInput, NumbersArePlainDecimalOnly) {
    // `expect` counts only in rows with `ok` set; the refused rows carry a 0 that is not read.
    struct Case {
        const char* flag;
        const char* value;
        bool ok;
        double expect;
    } cases[] = {
        {"--seconds", "10", true, 10},
        {"--seconds", "2.5", true, 2.5},
        {"--seconds", ".5", true, 0.5},
        {"--seconds", "0", true, 0},
        {"--seconds", "0x10", false, 0},
        {"--seconds", "inf", false, 0},
        {"--seconds", "nan", false, 0},
        {"--seconds", "1e3", false, 0},
        {"--seconds", "5s", false, 0},
        {"--seconds", " 5", false, 0},
        {"--seconds", "+5", false, 0},
        {"--seconds", "-1", false, 0},
        {"--seconds", ".", false, 0},
        {"--seconds", "1.2.3", false, 0},
        {"--seconds", "", false, 0},
        {"--seconds", "2000000", false, 0},
        {"--level", "12", true, 12},
        {"--level", "-1", true, -1},
        {"--level", "0x10", false, 0},
        {"--level", "+3", false, 0},
        {"--level", " 3", false, 0},
        {"--level", "3.0", false, 0},
        {"--level", "3 ", false, 0},
        {"--level", "99999999999999999999", false, 0},
        {"--level", "", false, 0},
    };
    for (const auto& c : cases) {
        const Parsed p = parse({c.flag, c.value});
        const std::string name = std::string(c.flag) + " \"" + c.value + "\"";
        // EXPECT lets the loop go on after a bad row, so one run lists all the rows that fail.
        EXPECT_EQ(p.ok, c.ok) << name << ": " << p.error;
        if (c.ok) {
            // Both options are compared as doubles. Exact equality works because the accepted
            // values, such as 2.5 and 0.5, have exact binary forms.
            const double got = std::string(c.flag) == "--level" ? *p.opts.level : *p.opts.seconds;
            EXPECT_EQ(got, c.expect) << name;
        } else {
            EXPECT_NE(p.error.find(c.flag), std::string::npos) << name << ": " << p.error;
            // The value is looked for inside its quotes, so stray blanks stay visible and an empty
            // value has to appear as "".
            EXPECT_NE(p.error.find("\"" + std::string(c.value) + "\""), std::string::npos) << name << ": " << p.error;
        }
    }
}

TEST(OptionsInput, AnEmptyDataDirIsRefused) {
    const Parsed empty = parse({"--data-dir", ""});
    EXPECT_FALSE(empty.ok);
    // The message is compared whole here, as there is no value to quote back.
    EXPECT_EQ(empty.error, "--data-dir needs a folder");
    const Parsed fine = parse({"--data-dir", "d"});
    ASSERT_TRUE(fine.ok) << fine.error;
    EXPECT_EQ(*fine.opts.data_dir, "d");
}

// Runs the real executable on bad files. googletest builds a new fixture for each test, so each
// has its own folder.
class BadInputProcess : public ::testing::Test {
protected:
    TempDir dir{"bad-input"};
    // The run is held to 0.1 s of game time, so input that is wrongly accepted ends soon with
    // another status. `extra` goes last, after the shared arguments.
    skyrun_test::ProcessResult run(const std::string& scenes, std::vector<std::string> extra) {
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", scenes, "--data-dir",
                                         dir.path + "/data", "--seconds", "0.1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run_process(argv);
    }
};

TEST_F(BadInputProcess, BadScriptsExitTwoNamingTheFileAndPlace) {
    // `fault` is a part of the error output, with places counted from 1. In the first row the
    // number starts at column 19. In the nesting row the outer brace is level 1 and the first
    // bracket, at column 11, is level 2, so level 257 falls on column 266. The wrapping argument
    // is 2^32 + 1, which would turn into a believable 1 if cut to 32 bits.
    struct Case {
        const char* name;
        std::string file;  // written unless it is a device
        std::string text;
        std::string fault;
    } cases[] = {
        {"1e400", dir.path + "/huge.json", R"({"steps": [{"at": 1e400, "click": "Canvas"}]})",
         "huge.json: line 1, column 19: number out of range"},
        {"300 deep", dir.path + "/deep.json", "{\"steps\": " + std::string(300, '[') + std::string(300, ']') + "}",
         "deep.json: line 1, column 266: nested deeper than 256 levels"},
        {"oversize", dir.path + "/big.json", "{\"steps\": []}" + std::string(4u << 20, ' '),
         "big.json: larger than 4194304 bytes"},
        {"endless", "/dev/zero", "", "/dev/zero: larger than 4194304 bytes"},
        {"value beyond float", dir.path + "/axis.json", R"({"steps": [{"at": 1, "axis": "Vertical", "value": 1e39}]})",
         "axis.json: step 0: \"axis\" needs \"value\""},
        {"arg wraps", dir.path + "/arg.json", R"({"steps": [{"at": 1, "call": "LevelSelection.btnSelectLevel", "arg": 4294967297}]})",
         "arg.json: step 0: \"arg\" is a whole number"},
    };
    for (const auto& c : cases) {
        // rfind with position 0 tests only for the prefix. Device paths are read as they are;
        // /dev/zero never ends, so the size limit has to stop the reading itself.
        if (c.file.rfind("/dev/", 0) != 0) write_text(c.file, c.text);
        const auto r = run(kScenes, {"--script", c.file});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
        // Standard output must stay empty: the refusal comes before the game has anything to tell.
        EXPECT_TRUE(r.out.empty()) << c.name << ": nothing ran, so nothing was reported";
    }
}

TEST_F(BadInputProcess, BadScenesAndBuildOrdersExitTwoNamingTheFile) {
    // `part` is the text of an included file, and empty means the case has none. The oversized
    // layer is 2^32 + 5, which would pass as layer 5 if cut to 32 bits.
    struct Case {
        const char* name;
        std::string build;
        std::string start;
        std::string part;
        std::string fault;
    } cases[] = {
        {"1e400 in a scene", R"({"scenes": ["Start"]})", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})", "",
         "Start.json: line 1, column 44: number out of range"},
        {"1e400 in an included file", R"({"scenes": ["Start"]})", R"({"objects": [{"include": "part.json"}]})",
         R"({"objects": [{"name": "P", "layer": 1e400}]})", "part.json: at /: line 1, column 37: number out of range"},
        {"1e400 in the build order", R"({"scenes": ["Start"], "x": 1e400})", R"({"objects": []})", "",
         "build.json: line 1, column 28: number out of range"},
        {"layer 4294967301", R"({"scenes": ["Start"]})", R"({"objects": [{"name": "A", "layer": 4294967301}]})", "",
         "Start.json: at /objects/0/layer: a layer is a whole number from 0 to 31"},
        {"children 16000 deep", R"({"scenes": ["Start"]})",
         [] {
             // Each child adds an object and an array, so 16000 of them nest about 32000 levels
             // deep. The brackets are all closed, which leaves the depth as the only fault. The
             // expected message stops before the column number, so the case does not depend on
             // where the limit is met.
             std::string s = "{\"objects\": [";
             for (int i = 0; i < 16000; ++i) s += "{\"name\": \"n\", \"children\": [";
             for (int i = 0; i < 16000; ++i) s += "]}";
             return s + "]}";
         }(),
         "", "Start.json: line 1, column"},
        {"duplicate ids", R"({"scenes": ["Start"]})", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "", "Start.json: at /objects/1/id: id \"x\" is used twice"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps a part.json from an earlier row out of the later ones.
        TempDir scenes("bad-scenes");
        write_text(scenes.path + "/build.json", c.build);
        write_text(scenes.path + "/Start.json", c.start);
        if (!c.part.empty()) write_text(scenes.path + "/part.json", c.part);
        const auto r = run(scenes.path, {});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        // The message has to name the file at fault: for a bad include that is part.json, not the
        // scene that includes it.
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
}

}  // namespace
