// A ghost track keeps the followed vehicle's poses, hand-overs and splits in a small file
// that reads back as written (to its quantisation), and a cut, damaged or foreign file is
// refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ghost_track.h"

namespace ghost_track {
namespace {

using engine::GhostTrack;

// A minute of flying a circle at 60 frames a second, handed to a second vehicle half way.
GhostTrack Circle() {
    GhostTrack t;
    t.game_version = "1.0";
    t.level = 2;
    t.level_key = engine::level_content_key("level two");
    t.hand_over(0, "Level2/Plane");
    // Both ends are included, so 3601 poses are offered, from 0 to 60 seconds.
    for (int f = 0; f <= 3600; ++f) {
        const double s = f / 60.0;
        // The hand-over goes in before this frame's pose, so the pose at 30 s is the first of the
        // new vehicle.
        if (f == 1800) {
            t.hand_over(s, "Level2/Heli");
            t.split(s, "hand-over");
        }
        const float a = static_cast<float>(s * 0.2);
        t.add_pose(s, engine::vec3(300 * std::cos(a), 50 + f * 0.01f, -1200 * std::sin(a)),
                   glm::angleAxis(a, engine::vec3(0, 1, 0)));
    }
    // Added after the split at 30 s although its time is earlier. Splits stay in the order they
    // were added, so this one is read back at index 1.
    t.split(12.5, "ring 1");
    t.final_time = 60.0;
    t.split(60.0, "finish");
    return t;
}

TEST(GhostTrack, ReadsBackAsWrittenInAboutTwentyFiveKilobytesAMinute) {
    const GhostTrack t = Circle();
    // One frame in three is kept: 60 seconds at 20 a second, plus the pose at 0.
    EXPECT_EQ(t.poses.size(), 1201u) << "poses kept at 20 a second, not every frame";
    const std::string bytes = engine::encode_ghost_track(t);
    EXPECT_LE(bytes.size(), 30u * 1024) << "a minute of play";
    GhostTrack back;
    std::string err;
    ASSERT_TRUE(engine::decode_ghost_track(bytes, back, err)) << err;
    EXPECT_EQ(back.game_version, "1.0");
    EXPECT_EQ(back.level, 2);
    EXPECT_EQ(back.level_key, t.level_key);
    EXPECT_DOUBLE_EQ(back.final_time, 60.0);
    ASSERT_EQ(back.hand_overs.size(), 2u);
    EXPECT_EQ(back.hand_overs[1].name, "Level2/Heli");
    EXPECT_DOUBLE_EQ(back.hand_overs[1].t, 30.0);
    ASSERT_EQ(back.splits.size(), 3u);
    EXPECT_EQ(back.splits[1].name, "ring 1");
    ASSERT_EQ(back.poses.size(), t.poses.size());
    // A stride of 97 samples poses along the whole track, on both sides of the hand-over at index
    // 600.
    for (size_t i = 0; i < t.poses.size(); i += 97) {
        EXPECT_NEAR(back.poses[i].t, t.poses[i].t, 0.0006);
        EXPECT_LE(glm::length(back.poses[i].position - t.poses[i].position), 0.002f) << i;
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_GT(std::abs(glm::dot(back.poses[i].rotation, t.poses[i].rotation)), 0.99999f) << i;
    }
}

TEST(GhostTrack, APoseBetweenSamplesLiesBetweenThemButNeverAcrossAHandOver) {
    const GhostTrack t = Circle();
    // Half way between two kept poses.
    const auto& a = t.poses[100];
    const auto& b = t.poses[101];
    const engine::GhostPose mid = engine::ghost_pose_at(t, (a.t + b.t) / 2);
    EXPECT_LE(glm::length(mid.position - (a.position + b.position) * 0.5f), 0.01f);
    // Times before the first pose or after the last are held to that end, not extrapolated.
    EXPECT_EQ(engine::ghost_pose_at(t, -5).position, t.poses.front().position);
    EXPECT_EQ(engine::ghost_pose_at(t, 500).position, t.poses.back().position);
    EXPECT_EQ(engine::ghost_vehicle_at(t, 29.9), "Level2/Plane");
    EXPECT_EQ(engine::ghost_vehicle_at(t, 30.0), "Level2/Heli");
    // Just before the hand-over's pose: the plane's last pose, not a blend towards the heli.
    const engine::GhostPose before = engine::ghost_pose_at(t, 29.99);
    // Pose 599 is at 29.95 s and pose 600, the heli's first, at 30 s. A blend at 29.99 would lie
    // four fifths of the way to the heli.
    EXPECT_EQ(before.position, t.poses[599].position);
}

TEST(GhostTrack, CutDamagedOrForeignBytesAreRefusedWithAReason) {
    const std::string good = engine::encode_ghost_track(Circle());
    std::string flipped = good;
    // Flips a single bit half way through, leaving the length and the start of the file intact.
    flipped[good.size() / 2] ^= 0x10;
    std::string other_format = good;
    // The byte straight after the eight characters of the magic holds the format. A changed one is
    // reported as another format, not as damage.
    other_format[8] = 9;
    struct Case {
        std::string name, bytes, says;
    };
    const Case cases[] = {
        {"empty", "", "not a ghost track"},
        {"a recording", "SKYRUNRC" + good.substr(8), "not a ghost track"},
        {"cut to its magic", good.substr(0, 10), "ends too soon"},
        {"cut in its poses", good.substr(0, good.size() / 2), "cut short or damaged"},
        {"its last byte gone", good.substr(0, good.size() - 1), "cut short or damaged"},
        {"a byte changed", flipped, "cut short or damaged"},
        {"another format", other_format, "track format 9"},
    };
    for (const Case& c : cases) {
        GhostTrack out;
        // A marker value: decoding must leave the caller's track untouched when it fails, even if
        // the fault lies late in the bytes.
        out.level = 77;
        std::string err;
        EXPECT_FALSE(engine::decode_ghost_track(c.bytes, out, err)) << c.name;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(out.level, 77) << c.name << ": a refused track leaves nothing behind";
    }
}

TEST(GhostTrack, TheLevelKeyFollowsTheLevelsContent) {
    // Equal text must give an equal key on separate calls, and a single changed digit a different
    // one.
    EXPECT_EQ(engine::level_content_key("{\"a\": 1}"), engine::level_content_key("{\"a\": 1}"));
    EXPECT_NE(engine::level_content_key("{\"a\": 1}"), engine::level_content_key("{\"a\": 2}"));
}

}  // namespace
}  // namespace ghost_track
