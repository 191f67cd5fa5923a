/*
 * Passes the course page's requests to two functions the app hands in through Set(). Until then
 * the list is empty and Play() fails with a reason.
 */
#include "progress/CourseShelf.h"

#include "engine/core/utf8.h"

namespace {

CourseShelf::Lister& lister() {
    static CourseShelf::Lister l;
    return l;
}

CourseShelf::Player& player() {
    static CourseShelf::Player p;
    return p;
}

}  // namespace

void CourseShelf::Set(Lister list, Player play) {
    lister() = std::move(list);
    player() = std::move(play);
}

std::vector<CourseShelfEntry> CourseShelf::List() { return lister() ? lister()() : std::vector<CourseShelfEntry>{}; }

bool CourseShelf::Play(const std::string& file, std::string& error) {
    if (!player()) {
        error = "courses cannot be played here";
        return false;
    }
    return player()(file, error);
}

std::string CourseShelf::Reason(const std::string& error, const std::string& file) {
    std::string r = error;
    // The row already names the file.
    if (!file.empty() && r.rfind(file + ": ", 0) == 0) r = r.substr(file.size() + 2);
    constexpr std::size_t kShort = 80;
    if (r.size() > kShort) {
        // If byte 80 is inside a character, the cut moves back to that character's first byte and
        // drops it whole. With the dots the result is at most 83 bytes.
        std::size_t cut = kShort;
        // Never through a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(r[cut]) & 0xC0) == 0x80) --cut;
        r = r.substr(0, cut) + "...";
    }
    return engine::valid_utf8(r);
}
