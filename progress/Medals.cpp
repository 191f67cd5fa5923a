/*
 * Works out medals on demand from best times and reference times, so a changed reference counts at
 * the next call. Earned holds the rules; Of, Line and medals_report feed it, and Next gives the
 * step above its result. Reference times live in one table that has to be filled first, or any
 * best earns bronze.
 */
#include "progress/Medals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "progress/BestTimes.h"
#include "progress/CourseBests.h"

namespace {

// Indexed by level number directly; entry 0 stays unused.
std::array<std::optional<double>, Medals::kLevels + 1> references;

long long Millis(double seconds) { return std::llround(seconds * 1000); }

// A threshold of `percent` of the reference, in whole milliseconds (a best at it earns it).
long long Threshold(long long reference_ms, int percent) { return reference_ms * percent / 100; }

}  // namespace

const char* Medals::Name(Medal m) {
    switch (m) {
        case Medal::Autopilot: return "autopilot";
        case Medal::Gold: return "gold";
        case Medal::Silver: return "silver";
        case Medal::Bronze: return "bronze";
        case Medal::None: break;
    }
    return "none";
}

const char* Medals::Title(Medal m) {
    switch (m) {
        case Medal::Autopilot: return "Autopilot";
        case Medal::Gold: return "Gold";
        case Medal::Silver: return "Silver";
        case Medal::Bronze: return "Bronze";
        case Medal::None: break;
    }
    return "";
}

Medal Medals::Earned(std::optional<double> best, std::optional<double> reference) {
    if (!best) return Medal::None;
    // A reference of zero or less is treated like a missing one.
    if (!reference || *reference <= 0) return Medal::Bronze;
    const long long b = Millis(*best), r = Millis(*reference);
    // Compared as b <= r * p / 100 without the division's rounding.
    if (b < r) return Medal::Autopilot;
    // With a 60 s reference, gold reaches to 66000 ms and silver to 81000 ms. Equalling the
    // reference gives gold, as the top medal needs a strictly lower time.
    if (b * 100 <= r * 110) return Medal::Gold;
    if (b * 100 <= r * 135) return Medal::Silver;
    return Medal::Bronze;
}

// For a 48.37 s reference and a silver medal, the gold limit is 53207 ms, shown as 53.2 s.
std::optional<Medals::Target> Medals::Next(Medal m, std::optional<double> reference) {
    if (!reference || *reference <= 0 || m == Medal::Autopilot) return std::nullopt;
    const long long r = Millis(*reference);
    Target t;
    long long limit = 0;  // the slowest time that earns it, in ms
    switch (m) {
        case Medal::None:
        case Medal::Bronze: t.medal = Medal::Silver, limit = Threshold(r, 135); break;
        case Medal::Silver: t.medal = Medal::Gold, limit = Threshold(r, 110); break;
        // One millisecond under the reference, because Earned asks for strictly less.
        default: t.medal = Medal::Autopilot, limit = r - 1; break;
    }
    // Shown in tenths: the tenth at or below the limit, so beating what is shown earns it.
    t.seconds = static_cast<double>(limit / 100) / 10.0;
    return t;
}

std::string Medals::Line(double best, std::optional<double> reference) {
    const Medal m = Earned(best, reference);
    std::string line = std::string(Title(m)) + " medal";
    // There is no target at the top medal or without a reference, so the line then ends after
    // "medal".
    if (const std::optional<Target> next = Next(m, reference))
        line += std::string(" \u00b7 ") + Title(next->medal) + ": beat " + TenthsText(next->seconds);
    return line;
}

void Medals::SetReferenceTime(int level, std::optional<double> seconds) {
    if (level >= 1 && level <= kLevels) references[static_cast<size_t>(level)] = seconds;
}

std::optional<double> Medals::ReferenceTime(int level) {
    if (level < 1 || level > kLevels) return std::nullopt;
    return references[static_cast<size_t>(level)];
}

void Medals::ClearReferenceTimes() { references.fill(std::nullopt); }

Medal Medals::Of(int level) {
    const std::optional<engine::BestTime> best = BestTimes::of(level);
    return Earned(best ? std::optional<double>(best->seconds) : std::nullopt, ReferenceTime(level));
}

int Medals::Count() {
    int n = 0;
    // Adds the enum's numeric values, so the order of Medal sets the score, and Most() relies on
    // its top value being 4.
    for (int level = 1; level <= kLevels; ++level) n += static_cast<int>(Of(level));
    return n;
}

std::string Medals::TenthsText(double seconds) {
    // Rounding to tenths before splitting carries over correctly: 59.96 s becomes 600 tenths and
    // reads "1:00.0". Negative times read as zero.
    const long long t = std::llround(std::max(0.0, seconds) * 10);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", t / 600, (t / 10) % 60, t % 10);
    return buf;
}

nlohmann::ordered_json medals_report() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // A kept best for a level outside 1..kLevels has no reference and reports bronze.
    for (const auto& [level, best] : engine::prefs().bests())
        out[std::to_string(level)] = Medals::Name(Medals::Earned(best.seconds, Medals::ReferenceTime(level)));
    for (const auto& [hash, e] : CourseBests::All())
        if (e.best) out[CourseBests::Key(hash)] = Medals::Name(CourseBests::MedalOf(hash));
    return out;
}
