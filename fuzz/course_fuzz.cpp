// Any bytes into the course reader, as `--course FILE` and `--check-course FILE` hand it a
// file someone shared: a refusal names the file; a course it takes lies within
// the caps and comes back the same through the writer and the reader again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    skyrun::Course c;
    std::string error;
    if (!skyrun::parse_course(text, "fuzz", c, error)) {
        if (error.rfind("fuzz: ", 0) != 0) __builtin_trap();
        return 0;
    }
    if (c.rings.empty() || c.rings.size() > skyrun::kMaxCourseRings || c.title.size() > skyrun::kMaxCourseTitle)
        __builtin_trap();
    for (const skyrun::CourseRing& r : c.rings)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(r.position[i]) || std::fabs(r.position[i]) > skyrun::kMaxCourseReach) __builtin_trap();
    skyrun::Course again;
    const std::string written = skyrun::course_text(c);
    if (!skyrun::parse_course(written, "again", again, error)) __builtin_trap();
    if (skyrun::course_text(again) != written || again.hash != c.hash) __builtin_trap();
    return 0;
}
