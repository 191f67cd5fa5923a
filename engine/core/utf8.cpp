#include "engine/core/utf8.h"

namespace engine {

namespace {

// Length of the well-formed sequence at `at`, or 0 with `bad` set to how many bytes make up
// the maximal ill-formed part (at least 1), as Unicode's table of well-formed sequences has it.
size_t sequence_at(std::string_view s, size_t at, size_t* bad) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) return 1;
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
    else if (b0 == 0xE0) need = 2, lo = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC) need = 2;
    else if (b0 == 0xED) need = 2, hi = 0x9F;  // no surrogates
    else if (b0 >= 0xEE && b0 <= 0xEF) need = 2;
    else if (b0 == 0xF0) need = 3, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) need = 3;
    else if (b0 == 0xF4) need = 3, hi = 0x8F;  // nothing past U+10FFFF
    else {
        *bad = 1;
        return 0;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (at + i >= s.size()) break;
        const unsigned char b = byte(at + i);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) break;
    }
    if (i > need) return need + 1;
    *bad = i;
    return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    for (size_t at = 0; at < s.size();) {
        size_t bad = 0;
        const size_t n = sequence_at(s, at, &bad);
        if (!n) return false;
        at += n;
    }
    return true;
}

std::string valid_utf8(std::string_view s) {
    if (is_valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t at = 0; at < s.size();) {
        size_t bad = 0;
        const size_t n = sequence_at(s, at, &bad);
        if (n) {
            out.append(s, at, n);
            at += n;
        } else {
            out += "\xEF\xBF\xBD";
            at += bad;
        }
    }
    return out;
}

}  // namespace engine
