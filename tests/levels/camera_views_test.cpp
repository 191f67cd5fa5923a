// The camera key (V, the pad's right stick click) cycles chase, near chase and cockpit (a
// car's bonnet) on the real levels, each vehicle kind keeping its own view in the settings,
// saved as it changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/fx/camera_view.h"
#include "engine/input/player_devices.h"
#include "engine/platform/live_settings.h"
#include "engine/platform/settings.h"
#include "engine/vehicle/car_camera.h"
#include "levels/gameplay_fixture.h"
#include "support/process.h"
#include "vehicles/FollowCamera.h"

using engine::CameraView;
using levels_test::L;

namespace {

// Live settings and their path are shared by the whole process, so each test starts from defaults
// and the earlier values are put back afterwards. Without this, a view changed in one test would
// carry into the next.
class CameraViews : public levels_test::GamePlayTest {
protected:
    void SetUp() override {
        kept_ = engine::live_settings();
        kept_path_ = engine::live_settings_path();
        engine::live_settings() = engine::Settings{};
        // With the old path cleared, view changes made here do not reach the settings file that
        // was in use before.
        engine::live_settings_path().clear();
    }
    void TearDown() override {
        engine::live_settings() = kept_;
        engine::live_settings_path() = kept_path_;
        // Stays empty unless a test asked for a temporary folder.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // The release gets a frame of its own, so a second call counts as a new press and not as the
    // key still held.
    void PressV() {
        engine::player_devices().key_down("V");
        frame();
        engine::player_devices().key_up("V");
        frame();
    }
    // Reads the settings in memory, not the file. A kind without an entry makes at() throw, which
    // fails the test.
    CameraView Saved(const char* kind) { return engine::live_settings().views.at(kind); }

    engine::Settings kept_;
    std::string kept_path_, dir_;
};

TEST_F(CameraViews, TheKeyCyclesTheAeroplanesViewsAndLeavesTheOtherKindsAlone) {
    StartLevel(1, 1);
    CloseBriefing();
    run(0.5);
    auto* cam = obj(L(1, "Camera")).get_component<FollowCamera>();
    const std::string camera = L(1, "Camera"), plane = L(1, "Plane");
    ASSERT_EQ(cam->View(), CameraView::Chase);
    // The level sets the chase 18 behind a point 4 above the plane.
    auto behind = [&](float height) {
        // Measures the straight distance from the camera to a point the given height above the
        // plane along world up, so it checks range but not direction.
        return glm::length(obj(camera).transform().position() - obj(plane).transform().position() -
                           engine::vec3(0, height, 0));
    };
    EXPECT_NEAR(behind(4), 18, 0.01);

    PressV();
    EXPECT_EQ(cam->View(), CameraView::Near);
    EXPECT_EQ(Saved("aeroplane"), CameraView::Near);
    // Near scales the height and the distance by separate factors, so the measuring point moves
    // down along with the camera.
    EXPECT_NEAR(behind(4 * FollowCamera::kNearHeight), 18 * FollowCamera::kNearDistance, 0.01);

    PressV();
    EXPECT_EQ(cam->View(), CameraView::Cockpit);
    const engine::Transform& p = obj(plane).transform();
    const engine::Transform& c = obj(camera).transform();
    EXPECT_LT(glm::length(c.position() - p.transform_point(FollowCamera::SeatOf(VehicleKind::Aeroplane))), 1e-3f);
    // A dot product above 0.9999 allows less than one degree between the two forward directions.
    EXPECT_GT(glm::dot(c.forward(), p.forward()), 0.9999f);

    PressV();
    EXPECT_EQ(cam->View(), CameraView::Chase);
    for (const char* other : {"helicopter", "car", "diver"}) EXPECT_EQ(Saved(other), CameraView::Chase) << other;
}

TEST_F(CameraViews, EachKindStartsALevelInItsOwnView) {
    auto& views = engine::live_settings().views;
    // Set before the level starts, because the test is about the view a level opens with.
    views["aeroplane"] = CameraView::Cockpit;
    views["car"] = CameraView::Near;
    StartLevel(12, 12);
    CloseBriefing();
    run(0.5);
    auto* cam = obj(L(12, "Camera")).get_component<engine::CarCamera>();
    EXPECT_EQ(cam->view(), CameraView::Near);
    const engine::vec3 off = obj(L(12, "Camera")).transform().position() - obj(L(12, "Car")).transform().position();
    // Height is left out: the distance is taken over x and z alone, 8 times the near factor.
    EXPECT_NEAR(glm::length(engine::vec2(off.x, off.z)), 8 * engine::CarCamera::kNearDistance, 0.3);

    PressV();  // the car's next view: the bonnet
    EXPECT_EQ(cam->view(), CameraView::Cockpit);
    EXPECT_LT(glm::length(obj(L(12, "Camera")).transform().position() -
                          engine::CarCamera::bonnet_point(obj(L(12, "Car")))), 1e-3f);
    EXPECT_EQ(Saved("car"), CameraView::Cockpit);
    EXPECT_EQ(Saved("aeroplane"), CameraView::Cockpit);  // untouched by the car's key
}

// Back is the pad's restart: its press leaves the view alone.
TEST_F(CameraViews, ThePadsRightStickClickIsTheCameraKeyAndBackIsNot) {
    StartLevel(1, 1);
    CloseBriefing();
    run(0.5);
    // The second call still reports a pad, but with nothing pressed, so the button is seen to go
    // up.
    auto tap = [&](const char* button) {
        engine::PadState pad;
        pad.buttons[button] = true;
        engine::player_devices().set_pads({pad});
        frame();
        engine::player_devices().set_pads({engine::PadState{}});
        frame();
    };
    // Back goes first, while the view is still Chase; had it stepped the view, the next check
    // would find Near.
    tap("back");
    EXPECT_EQ(Saved("aeroplane"), CameraView::Chase);
    tap("rightstick");
    EXPECT_EQ(Saved("aeroplane"), CameraView::Near);
    EXPECT_EQ(obj(L(1, "Camera")).get_component<FollowCamera>()->View(), CameraView::Near);
}

TEST_F(CameraViews, AChangedViewIsInTheSettingsFileAtOnce) {
    dir_ = skyrun_test::temp_dir("views");
    const std::string path = dir_ + "/skyrun/settings.json";
    engine::live_settings_path() = path;
    engine::live_settings().audio.music = 0.25f;  // the rest of the settings go with it
    StartLevel(1, 1);
    CloseBriefing();
    run(0.5);
    // Two presses go from Chase through Near to Cockpit, so the file must hold the latest change
    // and not just the first.
    PressV();
    PressV();
    const engine::Settings back = engine::load_settings(path);
    EXPECT_EQ(back.views.at("aeroplane"), CameraView::Cockpit);
    EXPECT_EQ(back.views.at("car"), CameraView::Chase);
    // 0.25 is exact in binary, so plain equality holds after the trip through the file.
    EXPECT_EQ(back.audio.music, 0.25f);
}

}  // namespace
