// A settings.json that is an endless device or a FIFO: reading it at start and saving over it
// both answer at once, and the save puts a good file in its place.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/fifo.h"
#include "support/process.h"

using namespace engine;

namespace {

TEST(SettingsFifo, AnEndlessOrWaitingFileIsSetAsideAtOnceAndTheSaveKept) {
    struct Case {
        const char* name;
        bool fifo;           // else a link to /dev/zero
        const char* fault;   // what the load's and the save's log lines name
    } cases[] = {
        {"a link to /dev/zero", false, "larger than 1048576 bytes"},
        {"a FIFO", true, "a FIFO (named pipe) that gave nothing"},
    };
    for (const auto& c : cases) {
        skyrun_test::TempDir dir("settings-fifo");
        const std::string path = dir.path + "/settings.json";
        std::optional<skyrun_test::Fifo> fifo;
        if (c.fifo)
            fifo.emplace(path);
        else
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);

        debug_log().clear();
        Settings loaded;
        loaded.audio.master = 0.3f;
        EXPECT_TRUE(skyrun_test::returns_within(1000, [&] { loaded = load_settings(path); }, {path})) << c.name;
        EXPECT_EQ(loaded.audio.master, Settings{}.audio.master) << c.name << ": the defaults";
        ASSERT_EQ(debug_log().entries().size(), 1u) << c.name;
        EXPECT_NE(debug_log().entries()[0].text.find(c.fault), std::string::npos) << debug_log().entries()[0].text;

        debug_log().clear();
        Settings s;
        s.audio.effects = 0.25f;
        bool saved = false;
        std::string err;
        EXPECT_TRUE(skyrun_test::returns_within(1000, [&] { saved = save_settings(s, path, err); }, {path})) << c.name;
        EXPECT_TRUE(saved) << c.name << ": " << err;
        EXPECT_EQ(skyrun_test::read_text(path), settings_to_json_text(s)) << c.name << ": the change is kept";
        struct stat st {};
        ASSERT_EQ(::lstat((path + ".bad").c_str(), &st), 0) << c.name << ": the old one is set aside";
        EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo) << c.name;
        ASSERT_EQ(debug_log().entries().size(), 1u) << c.name;
        EXPECT_EQ(debug_log().entries()[0].text,
                  "settings: " + path + " had an error (" + c.fault + "); kept it as " + path + ".bad");
        ::unlink((path + ".bad").c_str());
    }
}

}  // namespace
