// make_icons: writes the game's icon, the picture its window carries, as PNG files in the
// hicolor theme's layout, so the menu entry, the task bar and the window show one picture.
//
//   make_icons OUTDIR NAME   OUTDIR/NxN/apps/NAME.png for N = 16, 22, 24, 32, 48, 64, 128,
//                            256 and 512
//
// Each size is drawn from the picture's own shapes at that size (never scaled from
// another), so the small ones stay sharp.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/window_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUTDIR NAME\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = out / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "make_icons: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        const std::vector<std::uint8_t> pixels = engine::render::window_icon_pixels(size);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size);
        image.height = static_cast<png_uint_32>(size);
        image.format = PNG_FORMAT_RGBA;
        const std::string file = (dir / (name + ".png")).string();
        if (!png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), size * 4, nullptr)) {
            std::fprintf(stderr, "make_icons: cannot write %s: %s\n", file.c_str(), image.message);
            return 1;
        }
    }
    return 0;
}
