// Little-endian writing for the game's own binary files (recordings, ghost tracks).
//
//   ByteWriter   u8 / u32 / u64 / i16, var (LEB128) and svar (zig-zag), str (length, then the
//                bytes), f32 / f64 (their bits); all appended to `s`
//   crc32        the chunk checksum the files carry (zlib's polynomial); `crc` continues one
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct ByteWriter {
    std::string s;
    void u8(std::uint8_t v) { s.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i16(std::int16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    void var(std::uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    void svar(std::int64_t v) { var((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void str(const std::string& v) {
        var(v.size());
        s += v;
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
};

std::uint32_t crc32(const char* data, std::size_t n, std::uint32_t crc = 0);

}  // namespace engine
