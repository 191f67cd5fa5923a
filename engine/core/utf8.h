// Text from outside the game (the network, the device store, recordings, the command line,
// file names) may hold any bytes; what the game shows, logs or writes is UTF-8.
//
//   valid_utf8(bytes)      the text with every ill-formed sequence (a stray or missing
//                          continuation byte, an overlong form, a surrogate, a value past
//                          U+10FFFF) replaced by U+FFFD, one for each maximal bad part
//   is_valid_utf8(bytes)   true when valid_utf8 would return it unchanged
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string valid_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace engine
