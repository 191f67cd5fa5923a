// Texture: a picture in memory for raw images (a downloaded promo image, a generated one).
//
//   width, height, rgba     8-bit RGBA, rows top to bottom, width*height*4 bytes
//   name                    for messages and the renderer's cache
//   valid()                 sizes and pixel count agree
//   make_texture(picture)   a shared texture from anything with width, height and rgba
//                           (engine::net::Image), copying its pixels once
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::string name;

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    }
};

template <class Picture>
std::shared_ptr<const Texture> make_texture(const Picture& picture, std::string name = {}) {
    auto t = std::make_shared<Texture>();
    t->width = picture.width;
    t->height = picture.height;
    t->rgba = picture.rgba;
    t->name = std::move(name);
    return t;
}

}  // namespace engine
