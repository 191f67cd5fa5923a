// The window wears the game's own icon: made in code from the game's look (the red aeroplane,
// the gold ring, the sky), and set on the window the player sees.
#include <gtest/gtest.h>

#ifdef SKYRUN_HAVE_WINDOW

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/window_icon.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace skyrun_render_test;

namespace {

struct Px {
    int r, g, b, a;
};

// Takes the spot as fractions of the side from the top left, so one spot serves every size. The
// product is cut to a whole pixel: 0.25 and 0.44 at size 16 give column 4, row 7. Both fractions
// must stay below 1, as nothing here checks the bounds.
Px at(const std::vector<std::uint8_t>& pic, int size, float fx, float fy) {
    const int x = static_cast<int>(fx * size), y = static_cast<int>(fy * size);
    const std::uint8_t* p = &pic[(static_cast<size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, TheRedAeroplaneFliesThroughTheGoldRingInTheSkyAtEverySize) {
    for (int size : {16, 32, 64, 128}) {
        const std::vector<std::uint8_t> pic = engine::render::window_icon_pixels(size);
        // Fatal on a mismatch, because the reads below index straight into the buffer.
        ASSERT_EQ(pic.size(), static_cast<size_t>(size) * size * 4) << size;
        EXPECT_EQ(at(pic, size, 0, 0).a, 0) << size << ": the rounded corner is clear";
        EXPECT_EQ(pic, engine::render::window_icon_pixels(size)) << size << ": the same picture every time";
        const Px body = at(pic, size, 0.5f, 0.6f), wing = at(pic, size, 0.25f, 0.44f);
        for (const Px& red : {body, wing}) {
            EXPECT_GT(red.r, 180) << size;
            EXPECT_LT(red.g, 90) << size;
        }
        const Px sky = at(pic, size, 0.5f, 0.05f);
        EXPECT_GT(sky.b, 200) << size;
        EXPECT_LT(sky.r, 150) << size;
        EXPECT_EQ(sky.a, 255) << size;
        if (size >= 32) {
            // 0.7071 is the cosine of 45 degrees, so this lies 0.34 of the side from the centre:
            // at size 32, column 23, row 8.
            const Px ring = at(pic, size, 0.5f + 0.34f * 0.7071f, 0.5f - 0.34f * 0.7071f);  // up and right
            EXPECT_GT(ring.r, 200) << size;
            // High green tells the gold from the aeroplane's red, which must stay under 90.
            EXPECT_GT(ring.g, 170) << size;
            EXPECT_LT(ring.b, 120) << size;
        }
    }
}

TEST_F(WindowTest, TheWindowCarriesTheIcon) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xprop")) GTEST_SKIP() << "xprop is not installed";
    open_window();
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    frames(2);
    const auto r = run({"xprop", "-id", wid, "_NET_WM_ICON"});
    ASSERT_EQ(r.status, 0) << r.err;
    // xprop heads each icon in the property with its size; the message is cut short because the
    // pixels follow.
    EXPECT_NE(r.out.find("Icon (64 x 64)"), std::string::npos) << r.out.substr(0, 200);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
