// The UI as the window draws it: flat panels in their colour, words from the font atlas with
// the screen showing between their strokes, and pictures from their own pixels.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/look/environment.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui.h"
#include "picture.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace skyrun_render_test;

namespace {

class UiDrawingTest : public WindowTest {
protected:
    UiDrawingTest() { title = "Skyrun UI drawing test " + std::to_string(getpid()); }
    // A child of the canvas, centred `at` from the screen's centre (y up), of `size`.
    GameObject& place(GameObject& canvas, const char* name, vec2 at, vec2 size) {
        GameObject& go = engine->active_scene().create_object(name, &canvas);
        auto& r = go.add_component<RectTransform>();
        r.anchored_position = at;
        r.size = size;
        return go;
    }
    // A window whose screen is plain grey (128), and a canvas in it; null if it cannot open.
    GameObject* open_on_grey() {
        open_window();
        if (HasFatalFailure()) return nullptr;
        Scene& s = engine->active_scene();
        s.create_object("Camera").add_component<Camera>();
        auto& env = s.create_object("Env").add_component<Environment>();
        env.sky_color = env.fog_color = {0.5f, 0.5f, 0.5f, 1};
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<Canvas>();
        return &canvas;
    }
};

bool near(const Rgb& c, const Rgb& want, int by) {
    return std::abs(c.r - want.r) <= by && std::abs(c.g - want.g) <= by && std::abs(c.b - want.b) <= by;
}

TEST_F(UiDrawingTest, PanelsAreTheirColourWordsShowTheScreenBetweenStrokesAndPicturesTheirPixels) {
    SKYRUN_NEEDS_XVFB();
    GameObject* opened = open_on_grey();
    if (!opened) return;
    GameObject& canvas = *opened;
    // On a 1280x720 window the canvas is at its own size: window x = 640 + at.x, y = 360 - at.y.
    place(canvas, "Panel", {-400, 200}, {300, 100}).add_component<Image>().color = {0.1f, 0.1f, 0.8f, 1};
    auto& words = place(canvas, "Words", {0, 200}, {300, 100}).add_component<Text>();
    words.text = "HHHH";
    words.font_size = 64;
    words.color = {1, 1, 1, 1};
    auto picture = std::make_shared<Texture>();
    picture->width = 2;
    picture->height = 1;
    picture->rgba = {255, 0, 0, 255, 0, 255, 0, 255};  // red on the left, green on the right
    place(canvas, "Picture", {400, 200}, {200, 100}).add_component<RawImage>().texture = picture;
    frames(2);

    Picture shot_now(shot());
    ASSERT_TRUE(shot_now.ok());
    const Rgb background = shot_now.at(640, 600);
    ASSERT_TRUE(near(background, {128, 128, 128}, 12)) << background.r << " " << background.g << " " << background.b;

    EXPECT_TRUE(near(shot_now.at(240, 160), {26, 26, 204}, 6)) << "the panel is its own colour";

    // The words' box: white strokes with the grey screen around and inside the letters. An H
    // inks well under half of the box it sits in; a letter filled as a block would ink all of it.
    int white = 0, grey = 0, total = 0;
    int x0 = 1280, x1 = 0, y0 = 720, y1 = 0;
    for (int y = 110; y < 210; ++y)
        for (int x = 490; x < 790; ++x, ++total) {
            const Rgb c = shot_now.at(x, y);
            if (c.r > 230 && c.g > 230 && c.b > 230) {
                ++white;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
            grey += near(c, background, 6);
        }
    EXPECT_GT(white, total / 50) << "the letters are drawn";
    EXPECT_GT(grey, total / 3) << "the screen shows around the letters";
    if (white > 0) {
        const int inked_box = (x1 - x0 + 1) * (y1 - y0 + 1);
        EXPECT_LT(white, inked_box * 6 / 10) << "the screen shows inside the letters: " << white << " of " << inked_box;
    }

    const Rgb left = shot_now.at(960, 160), right = shot_now.at(1120, 160);
    EXPECT_TRUE(near(left, {255, 0, 0}, 12)) << "the picture's left pixel: " << left.r << " " << left.g << " " << left.b;
    EXPECT_TRUE(near(right, {0, 255, 0}, 12)) << "the picture's right pixel: " << right.r << " " << right.g << " " << right.b;
}

// A word too wide for its label's box is drawn smaller, inside the box, not cut or spilling.
TEST_F(UiDrawingTest, AWordTooWideForItsBoxIsDrawnSmallerInsideIt) {
    SKYRUN_NEEDS_XVFB();
    GameObject* opened = open_on_grey();
    if (!opened) return;
    // 300x60 at the centre: window x 490..790, y 330..390. "WWWWWWW" at 64 px needs twice that.
    auto& words = place(*opened, "Words", {0, 0}, {300, 60}).add_component<Text>();
    words.text = "WWWWWWW";
    words.font_size = 64;
    words.color = {1, 1, 1, 1};
    frames(2);
    Picture shot_now(shot());
    ASSERT_TRUE(shot_now.ok());
    // Nor broken into pieces on lines of their own (a box tall enough for two would take them).
    const int inside = shot_now.bright({488, 328}, {792, 392}, 230);
    EXPECT_GT(inside, 300) << "the word is drawn";
    EXPECT_EQ(shot_now.bright({0, 0}, {1280, 720}, 230) - inside, 0) << "ink outside the box";
}

// A backdrop-sized opaque panel is written without blending; what is drawn after it must still
// blend over it, and what was drawn before it must not show through.
TEST_F(UiDrawingTest, ALargeOpaquePanelCoversWhatIsUnderItAndWhatFollowsBlendsOverIt) {
    SKYRUN_NEEDS_XVFB();
    GameObject* opened = open_on_grey();
    if (!opened) return;
    GameObject& canvas = *opened;
    // Under the backdrop: a half-clear red panel, which the backdrop must hide.
    place(canvas, "Under", {-200, 0}, {200, 200}).add_component<Image>().color = {1, 0, 0, 0.5f};
    // The backdrop: 900x500 of a 1280x720 window, half the screen, in one opaque colour.
    place(canvas, "Backdrop", {0, 0}, {900, 500}).add_component<Image>().color = {0.0f, 0.2f, 0.6f, 1};
    // Over it and past its right edge: half-clear white.
    place(canvas, "Veil", {450, 0}, {200, 200}).add_component<Image>().color = {1, 1, 1, 0.5f};
    frames(2);

    Picture shot_now(shot());
    ASSERT_TRUE(shot_now.ok());
    const auto says = [](const Rgb& c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); };
    const Rgb hidden = shot_now.at(440, 360), plain = shot_now.at(640, 200);
    EXPECT_TRUE(near(hidden, {0, 51, 153}, 6)) << "the panel under the backdrop shows: " << says(hidden);
    EXPECT_TRUE(near(plain, {0, 51, 153}, 6)) << "the backdrop's own colour: " << says(plain);
    // The veil spans x 990..1190; the backdrop ends at 1090.
    const Rgb over_backdrop = shot_now.at(1040, 360), over_screen = shot_now.at(1140, 360);
    EXPECT_TRUE(near(over_backdrop, {128, 153, 204}, 8)) << "the veil over the backdrop: " << says(over_backdrop);
    EXPECT_TRUE(near(over_screen, {191, 191, 191}, 8)) << "the veil over the grey screen: " << says(over_screen);
}

// An on-screen stick with an Image is drawn with that face and its ring and knob, not with a
// second disc of its own over the face; one without an Image draws its own disc.
TEST_F(UiDrawingTest, AStickWithAFaceDrawsItsDiscOnce) {
    SKYRUN_NEEDS_XVFB();
    GameObject* opened = open_on_grey();
    if (!opened) return;
    GameObject& canvas = *opened;
    GameObject& faced = place(canvas, "Faced", {-300, 0}, {280, 280});
    Image& face = faced.add_component<Image>();
    face.sprite.name = "circle";
    face.color = {1, 1, 1, 0.15f};
    faced.add_component<OnScreenStick>();
    place(canvas, "Bare", {300, 0}, {280, 280}).add_component<OnScreenStick>();
    // The controls show for a pointer's press.
    player_devices().pointer_down(1, {5, 5});
    player_devices().pointer_up(1, {5, 5});
    frames(2);
    Picture p(shot());
    ASSERT_TRUE(p.ok());
    // Inside each disc, between the knob (radius 63) and the ring (140).
    const Rgb in_face = p.at(340 - 100, 360), in_bare = p.at(940 - 100, 360), outside = p.at(640, 600);
    ASSERT_TRUE(near(outside, {128, 128, 128}, 12));
    EXPECT_GT(in_face.r, outside.r) << "the face alone lightens the grey: " << in_face.r;
    EXPECT_LT(in_bare.r, outside.r - 20) << "a stick with no face draws its own dark disc: " << in_bare.r;
}

// The font atlas carries every level down to one texel, each the average of the four under it:
// text drawn small reads them, and a level missing would leave it blank.
TEST_F(UiDrawingTest, TheFontAtlasHasEveryLevelEachTheAverageOfTheOneAbove) {
    SKYRUN_NEEDS_XVFB();
    if (!open_on_grey()) return;
    frames(1);
    const auto atlas = static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
    ASSERT_NE(atlas, 0u);
    glBindTexture(GL_TEXTURE_2D, atlas);
    std::vector<unsigned char> above;
    int aw = 0, ah = 0, levels = 0;
    for (int n = 0;; ++n) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &h);
        if (w == 0 || h == 0) break;
        ++levels;
        ASSERT_EQ(w, n ? std::max(1, aw / 2) : w);
        ASSERT_EQ(h, n ? std::max(1, ah / 2) : h);
        std::vector<unsigned char> level(static_cast<size_t>(w) * static_cast<size_t>(h));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, n, GL_RED, GL_UNSIGNED_BYTE, level.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (n == 0) {
            EXPECT_GT(*std::max_element(level.begin(), level.end()), 200) << "the glyphs are in the atlas";
        } else {
            int off = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    auto at = [&](int ax, int ay) { return int{above[static_cast<size_t>(std::min(ay, ah - 1) * aw + std::min(ax, aw - 1))]}; };
                    const int want = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                    off += std::abs(level[static_cast<size_t>(y * w + x)] - want) > 1;
                }
            EXPECT_EQ(off, 0) << "texels of level " << n << " that are not the average of the four above";
        }
        above.swap(level);
        aw = w;
        ah = h;
        if (w == 1 && h == 1) break;
    }
    EXPECT_EQ(aw, 1);
    EXPECT_EQ(ah, 1);
    EXPECT_GT(levels, 8);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
