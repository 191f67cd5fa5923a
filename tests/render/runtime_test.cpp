// The window runtime in this process: drawing in game axes, real mouse clicks and keys
// (through xdotool) reaching the game in the input phase, focus pausing the game, sound.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <SDL.h>
#include <stb_image.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ads/AdEventQueue.h"
#include "ads/AdSdks.h"
#include "ads/HouseAds.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/look/environment.h"
#include "engine/look/mesh_renderer.h"
#include "engine/input/input.h"
#include "engine/platform/live_settings.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/ad_overlay.h"
#include "engine/render/runtime.h"
#include "engine/render/sound_output.h"
#include "engine/ui/ui.h"
#include "picture.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace engine::render;
using namespace skyrun_render_test;

namespace {

// Logs its frames, so events can be placed within one.
class FrameMarker : public Component {
public:
    void on_frame() override { log("frame " + std::to_string(time().frame)); }
};

class WindowRuntimeTest : public WindowTest {};

TEST_F(WindowRuntimeTest, DrawsInGameAxesThroughTheMainCamera) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    Scene& s = engine->active_scene();
    s.create_object("Camera").add_component<Camera>();  // at the origin, looking along +z
    auto& env = s.create_object("Env").add_component<Environment>();
    env.sky_color = env.fog_color = {0, 0, 1, 1};
    env.fog_start = 900;
    env.fog_end = 1000;
    GameObject& right = s.create_object("Right");
    right.transform().set_position({3, 0, 10});
    auto& r = right.add_component<MeshRenderer>();
    r.color = {1, 0, 0, 1};
    r.size = vec3(2);
    r.unlit = true;
    GameObject& up = s.create_object("Up");
    up.transform().set_position({-3, 3, 10});
    auto& u = up.add_component<MeshRenderer>();
    u.shape = "sphere";
    u.color = {0, 1, 0, 1};
    u.size = vec3(2);
    u.unlit = true;
    frames(2);
    Picture p(shot());
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.width(), 1280);
    ASSERT_EQ(p.height(), 720);
    // x is to the right and y up on screen, so +z is in front of the camera.
    const float f = 360.0f / std::tan(30.0f * kDeg2Rad);  // pixels per unit at distance 1
    const int rx = static_cast<int>(640 + f * 3 / 10), ry = 360;
    const int ux = static_cast<int>(640 - f * 3 / 10), uy = static_cast<int>(360 - f * 3 / 10);
    const Rgb red = p.at(rx, ry), green = p.at(ux, uy), middle = p.at(640, 360), mirror = p.at(1280 - rx, ry);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.b, 60);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 60);
    EXPECT_GT(middle.b, 200);  // sky between them
    EXPECT_LT(middle.r, 60);
    EXPECT_LT(mirror.r, 60);   // nothing at the mirrored place
    // The camera's field of view counts: narrower, the box moves out of the window.
    s.find("Camera")->get_component<Camera>()->field_of_view = 20;
    Picture narrow(shot());
    EXPECT_LT(narrow.at(rx, ry).r, 60);
}

TEST_F(WindowRuntimeTest, RealClicksAndKeysReachTheGameInTheInputPhase) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    open_window();
    Scene& s = engine->active_scene();
    s.create_object("Marker").add_component<FrameMarker>();
    GameObject& canvas = s.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& b = s.create_object("Play", &canvas);
    auto& rtf = b.add_component<RectTransform>();
    rtf.size = {200, 100};
    b.add_component<Image>();
    auto& button = b.add_component<Button>();
    button.on_press.listeners.push_back([] { log("press"); });
    button.on_release.listeners.push_back([] { log("release"); });
    button.on_click.listeners.push_back([] { log("click"); });
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    debug_log().clear();

    ASSERT_EQ(run({"xdotool", "mousemove", "--window", wid, "640", "360", "click", "1"}).status, 0);
    for (int i = 0; i < 30 && !debug_log().contains("click"); ++i) frames(1);
    const auto lines = debug_log().entries();
    const auto at = [&](const std::string& t) {
        return static_cast<size_t>(std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.text == t; }) - lines.begin());
    };
    ASSERT_LT(at("click"), lines.size()) << "no click arrived";
    EXPECT_LT(at("press"), at("release"));
    EXPECT_LT(at("release"), at("click"));
    // All three in one frame's input phase: before that frame's own hooks ran.
    const long long frame = lines[at("press")].frame;
    EXPECT_EQ(lines[at("click")].frame, frame);
    EXPECT_LT(at("click"), at("frame " + std::to_string(frame)));

    // A press outside the button fires nothing.
    debug_log().clear();
    run({"xdotool", "mousemove", "--window", wid, "100", "100", "click", "1"});
    frames(10);
    EXPECT_FALSE(debug_log().contains("press"));

    // Keys: W holds its own key and pushes "Vertical" up; letting go lets go of both.
    run({"xdotool", "mousemove", "--window", wid, "640", "600"});
    run({"xdotool", "windowfocus", "--sync", wid});
    ASSERT_EQ(run({"xdotool", "keydown", "w"}).status, 0);
    for (int i = 0; i < 30 && !engine->input().key(KeyCode::W); ++i) frames(1);
    EXPECT_TRUE(engine->input().key(KeyCode::W));
    EXPECT_TRUE(engine->input().button("W"));
    // The keyboard's axes ramp: "Vertical" is on its way up, not there at once.
    const float first = engine->input().axis("Vertical");
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    for (int i = 0; i < 120 && engine->input().axis("Vertical") < 1; ++i) frames(1);
    EXPECT_FLOAT_EQ(engine->input().axis("Vertical"), 1);
    run({"xdotool", "keyup", "w"});
    for (int i = 0; i < 30 && engine->input().key(KeyCode::W); ++i) frames(1);
    EXPECT_FALSE(engine->input().key(KeyCode::W));
    for (int i = 0; i < 120 && engine->input().axis("Vertical") > 0; ++i) frames(1);
    EXPECT_FLOAT_EQ(engine->input().axis("Vertical"), 0);
}

// A game controller alone, no keyboard or mouse: SDL's virtual controller, read by the
// runtime as a real one, from the main menu into level 1 and off the runway.
TEST_F(WindowRuntimeTest, AGameControllerAloneGoesFromTheMenuIntoLevelOneAndTakesOff) {
    SKYRUN_NEEDS_XVFB();
    set_prefs(std::make_unique<MemoryPrefStore>());
    open_window();
    std::string err;
    ASSERT_TRUE(engine->load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    ASSERT_TRUE(engine->load_scene_now("MainMenu", &err)) << err;

    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Skyrun test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    for (int i = 0; i < 60 && !debug_log().contains("connected"); ++i) frames(1);
    ASSERT_TRUE(debug_log().contains("connected")) << "the runtime never opened the virtual controller";

    auto seconds = [&](double s) { frames(static_cast<int>(s * 60)); };
    auto button = [&](SDL_GameControllerButton b, double hold = 0.1) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        seconds(hold);
        SDL_JoystickSetVirtualButton(pad, b, 0);
        seconds(0.1);
    };
    auto axis = [&](SDL_GameControllerAxis a, Sint16 v, double hold) {
        SDL_JoystickSetVirtualAxis(pad, a, v);
        seconds(hold);
        SDL_JoystickSetVirtualAxis(pad, a, a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? -32768 : 0);
        seconds(0.1);
    };
    // SDL's triggers rest at their lowest value.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    seconds(4);                                       // the menu's buttons slide in
    button(SDL_CONTROLLER_BUTTON_A);                  // Play
    seconds(3);
    button(SDL_CONTROLLER_BUTTON_A);                  // level 1
    seconds(1);
    ASSERT_EQ(engine->active_scene().name(), "GamePlay");
    seconds(2.5);
    button(SDL_CONTROLLER_BUTTON_B);                  // the start-of-level advert, once it may close
    button(SDL_CONTROLLER_BUTTON_A);                  // the briefing's Start
    GameObject* briefing = engine->find_object("Canvas/pnMission");
    ASSERT_TRUE(briefing);
    EXPECT_FALSE(briefing->active_in_hierarchy());
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 1.5);  // throttle lever up
    seconds(12);                                      // the take-off roll
    axis(SDL_CONTROLLER_AXIS_LEFTY, 32767, 1.5);      // stick back
    seconds(3);
    GameObject* plane = engine->find_object("Levels/Level01/Plane");
    ASSERT_TRUE(plane);
    EXPECT_GT(plane->transform().position().y, 5);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(WindowRuntimeTest, LosingFocusPausesTheGameAndAKeyOnceItIsBackRestoresIt) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    open_window();
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    run({"xdotool", "windowfocus", "--sync", wid});
    for (int i = 0; i < 30 && !rt->focused(); ++i) frames(1);
    ASSERT_TRUE(rt->focused());
    engine->set_time_scale(0.5);

    run({"xdotool", "windowfocus", "0"});  // focus to nobody
    for (int i = 0; i < 30 && rt->focused(); ++i) frames(1);
    EXPECT_FALSE(rt->focused());
    EXPECT_TRUE(rt->paused_by_focus());
    EXPECT_DOUBLE_EQ(engine->time().scale, 0);
    EXPECT_TRUE(engine->audio_paused());

    run({"xdotool", "windowfocus", "--sync", wid});
    for (int i = 0; i < 30 && !rt->focused(); ++i) frames(1);
    EXPECT_TRUE(rt->focused());
    // Back in focus, the screen waits for the key it asks for.
    frames(10);
    EXPECT_TRUE(rt->paused_by_focus());
    EXPECT_DOUBLE_EQ(engine->time().scale, 0);
    run({"xdotool", "key", "--window", wid, "space"});
    for (int i = 0; i < 30 && rt->paused_by_focus(); ++i) frames(1);
    EXPECT_FALSE(rt->paused_by_focus());
    EXPECT_DOUBLE_EQ(engine->time().scale, 0.5);
    EXPECT_FALSE(engine->audio_paused());
}

// F11 is the Fullscreen setting's own key: the live settings follow the window, and back.
TEST_F(WindowRuntimeTest, F11TogglesFullscreenAndTheSettingsFollow) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    open_window();
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    run({"xdotool", "windowfocus", "--sync", wid});
    for (int i = 0; i < 30 && !rt->focused(); ++i) frames(1);
    ASSERT_FALSE(live_settings().window.fullscreen);
    for (bool on : {true, false}) {
        run({"xdotool", "key", "--window", wid, "F11"});
        for (int i = 0; i < 60 && live_settings().window.fullscreen != on; ++i) frames(1);
        EXPECT_EQ(live_settings().window.fullscreen, on);
    }
}

TEST_F(WindowRuntimeTest, AHouseAdvertTakesThePointerAndClosesOnlyOnceItsCloseIsEnabled) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ads::AdSdks::install(ads::make_house_sdks(std::make_shared<ads::HouseAds>(ads::HouseAdSettings{})));
    open_window();
    engine->subsystem<ads::AdEventPump>();
    Scene& s = engine->active_scene();
    GameObject& canvas = s.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& b = s.create_object("Under", &canvas);
    b.add_component<RectTransform>().size = {1280, 720};
    b.add_component<Image>();
    int presses = 0;
    b.add_component<Button>().on_press.listeners.push_back([&] { ++presses; });
    bool closed = false;
    ads::HouseAds& house = *ads::house_ads();
    house.show_overlay(ads::HouseAdKind::Interstitial, "AdMob", {nullptr, [&] { closed = true; }});
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    const UiRect close = ad_close_rect({1280, 720});
    const std::string cx = std::to_string(static_cast<int>(close.center().x)), cy = std::to_string(static_cast<int>(close.center().y));

    // Before its two seconds are up the close button does nothing, and nothing under the
    // advert is reached either.
    run({"xdotool", "mousemove", "--window", wid, cx, cy, "click", "1"});
    run({"xdotool", "mousemove", "--window", wid, "640", "360", "click", "1"});
    frames(10);
    EXPECT_EQ(house.overlay(), ads::HouseAdKind::Interstitial);
    EXPECT_EQ(presses, 0);
    // The pump counts unscaled frame time: two seconds of frames enable the close button.
    for (int i = 0; i < 130; ++i) frames(1);
    ASSERT_TRUE(house.close_enabled());
    run({"xdotool", "mousemove", "--window", wid, cx, cy, "click", "1"});
    for (int i = 0; i < 30 && !closed; ++i) frames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(house.overlay(), ads::HouseAdKind::None);
    EXPECT_EQ(presses, 0);
    // With the advert gone the game's own button takes the pointer again.
    run({"xdotool", "mousemove", "--window", wid, "640", "360", "click", "1"});
    for (int i = 0; i < 30 && presses == 0; ++i) frames(1);
    EXPECT_EQ(presses, 1);
    ads::AdSdks::reset();
}

TEST_F(WindowRuntimeTest, TheActivityIndicatorEndsWhenTheNextSceneIsUp) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    engine->set_build_order({SceneSource{"Loading", "", [](Scene& s) { s.create_object("Camera").add_component<Camera>(); }},
                             SceneSource{"Level", "", [](Scene& s) { s.create_object("Camera").add_component<Camera>(); }}});
    ASSERT_TRUE(engine->load_scene_now("Loading"));
    frames(1);
    const auto centre = [&] { Picture p(shot()); return p.at(640, 360 - 30); };  // the top dot of the spinner
    const Rgb plain = centre();
    platform().start_activity_indicator();
    frames(3);
    EXPECT_TRUE(platform().activity_indicator_running());
    const Rgb spinning = centre();
    EXPECT_GT(std::abs(spinning.r - plain.r) + std::abs(spinning.g - plain.g) + std::abs(spinning.b - plain.b), 60);
    engine->load_scene("Level");
    frames(2);
    EXPECT_FALSE(platform().activity_indicator_running());
}

// Sound needs no display: SDL's dummy audio driver stands in for a sound card.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        out = SoundOutput::open(AudioSettings{});
        ASSERT_TRUE(out) << "the dummy sound driver did not open";
        ASSERT_GE(out->load_clips(SKYRUN_BUILD_SOUNDS_DIR_FOR_TESTS), 5);
        set_audio_backend(out.get());
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        set_audio_backend(nullptr);
        out.reset();
    }
    std::unique_ptr<SoundOutput> out;
    std::unique_ptr<Engine> engine;
};

TEST_F(SoundTest, TheGamesSoundsAreMadeAndTheirLengthsKnown) {
    for (const char* name : {"button_click", "engine", "theme", "explosion", "splash"}) {
        const AudioClipInfo* info = find_clip(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_GT(info->seconds, 0.03) << name;
        EXPECT_LT(info->seconds, 20) << name;
    }
    EXPECT_NEAR(find_clip("theme")->seconds, 8.0, 1e-3);   // four bars at 120 beats a minute
    EXPECT_NEAR(find_clip("engine")->seconds, 1.0, 1e-3);
    EXPECT_TRUE(SoundOutput::is_music_clip("theme"));
    EXPECT_FALSE(SoundOutput::is_music_clip("engine"));
}

TEST_F(SoundTest, SourcesSoundUntilStoppedPausedOrDone) {
    GameObject& go = engine->active_scene().create_object("Speaker");
    auto& music = go.add_component<AudioSource>();
    music.clip.name = "theme";
    music.loop = true;
    auto& click = go.add_component<AudioSource>();
    click.clip.name = "button_click";
    music.play();
    click.play();
    EXPECT_EQ(out->voices(), 2);
    engine->step(0.2);  // the click (0.07 s) is over
    engine->step(0.02);
    EXPECT_FALSE(click.is_playing());
    EXPECT_EQ(out->voices(), 1);
    engine->set_audio_paused(true);
    engine->step(0.02);
    EXPECT_EQ(out->voices(), 0);
    engine->set_audio_paused(false);
    engine->step(0.02);
    EXPECT_EQ(out->voices(), 1);
    music.stop();
    EXPECT_EQ(out->voices(), 0);
}

// Music is held only while it plays: the menu's tune is not kept through a level's.
TEST_F(SoundTest, MusicIsHeldWhilePlayedAndLetGoWhenStopped) {
    const std::size_t effects = out->clip_bytes();
    GameObject& go = engine->active_scene().create_object("Speaker");
    auto& music = go.add_component<AudioSource>();
    music.clip.name = "theme";
    music.loop = true;
    auto& click = go.add_component<AudioSource>();
    click.clip.name = "button_click";
    music.play();
    const std::size_t theme = out->clip_bytes() - effects;
    // Eight seconds of mono at the mix rate.
    EXPECT_EQ(theme, static_cast<std::size_t>(8 * 44100) * sizeof(std::int16_t));
    click.play();
    click.stop();
    EXPECT_EQ(out->clip_bytes(), effects + theme) << "stopping another source keeps the music playing";
    EXPECT_EQ(out->voices(), 1);
    music.stop();
    EXPECT_EQ(out->clip_bytes(), effects);
    music.play();
    EXPECT_EQ(out->clip_bytes(), effects + theme) << "played again, read again";
    EXPECT_EQ(out->voices(), 1);
    EXPECT_NEAR(find_clip("theme")->seconds, 8.0, 1e-3);
}

TEST_F(SoundTest, AMissingClipIsNamedOnceAndStaysSilent) {
    debug_log().clear();
    GameObject& go = engine->active_scene().create_object("Speaker");
    auto& s = go.add_component<AudioSource>();
    s.clip.name = "no_such_sound";
    s.play();
    s.play();
    EXPECT_EQ(out->voices(), 0);
    int lines = 0;
    for (auto& t : debug_log().texts()) lines += t == "audio: no sound clip \"no_such_sound\"; that source stays silent";
    EXPECT_EQ(lines, 1);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
