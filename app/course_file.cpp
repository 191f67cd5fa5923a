/*
 * Turns the JSON text of a course into a checked Course and back into text. Reading runs through
 * the JSON parser to read_doc, which throws a Fault at the first thing wrong; parse_course then
 * uses LineScan, a separate pass over the same text, to give that fault a line number. Writing
 * rounds the numbers, hashes the content and adds the hash. Both directions share course_hash, so
 * a change to how content is printed or hashed decides whether files already written can still be
 * read.
 */
#include "app/course_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/json_file.h"
#include "engine/core/utf8.h"

namespace skyrun {

using nlohmann::json;

namespace {

// Where each value of a (valid) JSON text starts, by its pointer ("/rings/3/position"), down
// to `depth` levels: nlohmann keeps no places, and a player fixing a course wants the line.
class LineScan {
public:
    // `t` and `out` are held by reference and must outlive the scan. The text must already have
    // parsed as JSON, since the scan checks no grammar of its own.
    LineScan(const std::string& t, int depth, std::map<std::string, int>& out) : t_(t), depth_(depth), out_(out) {}
    void run() { value("", 0); }

private:
    void ws() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) {
            if (t_[i_] == '\n') ++line_;
            ++i_;
        }
    }
    // Starts on the opening quote and ends past the closing one. A backslash is taken together
    // with the character after it, so an escaped quote does not end the string. Escapes stay as
    // written: a key spelled with one is recorded under its raw spelling, not the decoded one.
    std::string string() {
        std::string s;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) s += t_[i_++];
            s += t_[i_++];
        }
        ++i_;
        return s;
    }
    // Records the line where the value at `path` starts, then moves i_ past it. Values deeper than
    // depth_ are still walked, because line_ advances only as ws() passes the newlines between
    // them; only the recording stops.
    void value(const std::string& path, int depth) {
        ws();
        if (depth <= depth_) out_.emplace(path, line_);
        if (i_ >= t_.size()) return;
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            ++i_;
            // List elements take their index as key, object members their name, so the second
            // element of "rings" becomes "/rings/1".
            for (int index = 0;; ++index) {
                ws();
                if (i_ >= t_.size()) return;
                if (t_[i_] == '}' || t_[i_] == ']') {
                    ++i_;
                    return;
                }
                std::string key = std::to_string(index);
                if (c == '{') {
                    key = string();
                    ws();
                    ++i_;  // the colon
                }
                value(path + "/" + key, depth + 1);
                ws();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
            }
        }
        if (c == '"') {
            string();
            return;
        }
        // A number, true, false or null runs up to the next delimiter, which is left unread for
        // the enclosing loop to take.
        while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != ']' && t_[i_] != '}' && t_[i_] != ' ' && t_[i_] != '\n' &&
               t_[i_] != '\t' && t_[i_] != '\r')
            ++i_;
    }

    const std::string& t_;
    int depth_;
    std::map<std::string, int>& out_;
    std::size_t i_ = 0;
    int line_ = 1;
};

// Thrown by the checks below and caught in parse_course, so they must run beneath it. `pointer` is
// "" for the whole document or else starts with "/"; the search for a line there cuts at slashes
// and relies on this.
struct Fault {
    std::string pointer;  // of the value at fault (or of the object missing a field)
    std::string what;
};

// "rings[3].position" for "/rings/3/position".
std::string field_name(const std::string& pointer) {
    std::string out;
    std::size_t i = 1;
    while (i <= pointer.size() && !pointer.empty()) {
        const std::size_t next = pointer.find('/', i);
        const std::string part = pointer.substr(i, next == std::string::npos ? std::string::npos : next - i);
        const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        out += index ? "[" + part + "]" : (out.empty() ? "" : ".") + part;
        if (next == std::string::npos) break;
        i = next + 1;
    }
    return out;
}

// A missing field has no place of its own, so the fault points at the object that lacks it. The
// contains() test must come first: operator[] on a const json may not be given an absent key. The
// reference returned points into `obj`.
const json& need(const json& obj, const std::string& at, const char* key) {
    if (!obj.contains(key)) throw Fault{at, std::string("\"") + key + "\" is missing"};
    return obj[key];
}

// Refusing unknown keys keeps a misspelt optional field, such as "contdown", from quietly giving
// the default. `obj` must be an object, as key() throws on other iterators; callers check that
// beforehand.
void only_keys(const json& obj, const std::string& at, std::initializer_list<const char*> keys) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) throw Fault{at + "/" + it.key(), "not a field of a course"};
    }
}

const json& object_at(const json& v, const std::string& at) {
    if (!v.is_object()) throw Fault{at, "expected an object, found " + std::string(v.type_name())};
    return v;
}

engine::vec3 vec3_at(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 3) throw Fault{at, "expected [x, y, z], found " + std::string(v.type_name())};
    engine::vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number()) throw Fault{at, "expected [x, y, z] numbers, found " + std::string(v[i].type_name())};
        const double d = v[i].get<double>();
        if (!std::isfinite(d)) throw Fault{at, "not a finite number"};
        if (std::fabs(d) > kMaxCourseReach)
            throw Fault{at, "further than " + std::to_string(static_cast<int>(kMaxCourseReach)) + " m from the world's centre"};
        out[i] = static_cast<float>(d);
    }
    return out;
}

// A value such as 200.0 is refused, being stored as a float. `hi` must not be negative, as it is
// compared unsigned.
int whole_at(const json& v, const std::string& at, int lo, int hi, const char* what) {
    // In 64 bits first: 4294967297 is not a way of writing 1.
    const bool fits = v.is_number_unsigned() ? v.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                             : v.is_number_integer();
    // The order matters: get<long long>() throws on a string, and an unsigned value beyond its
    // range would wrap, so both are stopped by `fits` first.
    if (!fits || v.get<long long>() < lo || v.get<long long>() > hi) {
        const std::string found = v.is_number() ? v.dump() : std::string(v.type_name());
        throw Fault{at, std::string(what) + " " + found + " does not exist (a whole number from " + std::to_string(lo) +
                            " to " + std::to_string(hi) + ")"};
    }
    return v.get<int>();
}

float size_at(const json& v, const std::string& at, float lo, float hi) {
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw Fault{at, "expected a size in metres, found " + std::string(v.type_name())};
    const double d = v.get<double>();
    if (d < lo || d > hi) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g m is not a size from %g to %g m", d, lo, hi);
        throw Fault{at, buf};
    }
    return static_cast<float>(d);
}

// The position is required; a rotation left out means zero on all axes. This also makes sure the
// value is an object, which is why only_keys may follow it for the start and the finish.
void read_pose(const json& doc, const std::string& at, engine::vec3& position, engine::vec3& rotation) {
    const json& o = object_at(doc, at);
    position = vec3_at(need(o, at, "position"), at + "/position");
    rotation = o.contains("rotation") ? vec3_at(o["rotation"], at + "/rotation") : engine::vec3(0.0f);
}

// Doubles that print short and read back to the same value, so the hash of a written file is
// the hash of it read again.
double tidy(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0 + 0.0; }
json tidy3(const engine::vec3& v) { return json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

void read_doc(const json& doc, const std::string& text, Course& out, std::map<std::string, int>& lines) {
    object_at(doc, "");
    only_keys(doc, "", {"format", "title", "world", "vehicle", "start", "rings", "finish", "countdown", "hash"});
    const json& format = need(doc, "", "format");
    if (!format.is_number_integer() || format.get<long long>() != kCourseFormat)
        throw Fault{"/format", "course format " + format.dump() + ", this game reads format " +
                                   std::to_string(kCourseFormat)};
    // The rings are counted before anything walks them one by one.
    const json& rings = need(doc, "", "rings");
    if (!rings.is_array()) throw Fault{"/rings", "expected a list of rings, found " + std::string(rings.type_name())};
    if (rings.size() > kMaxCourseRings)
        throw Fault{"/rings", std::to_string(rings.size()) + " rings, more than " + std::to_string(kMaxCourseRings) +
                                  ", the most a course holds"};
    if (rings.empty()) throw Fault{"/rings", "a course has at least one ring or checkpoint"};
    // Runs only after the ring count is known to be within the limit. Depth 3 reaches
    // "/rings/3/position". Once filled, `lines` also tells parse_course that no second scan is
    // needed.
    LineScan(text, 3, lines).run();

    const json& title = need(doc, "", "title");
    if (!title.is_string()) throw Fault{"/title", "expected a string, found " + std::string(title.type_name())};
    out.title = title.get<std::string>();
    if (out.title.size() > kMaxCourseTitle)
        throw Fault{"/title", std::to_string(out.title.size()) + " bytes, longer than the " +
                                  std::to_string(kMaxCourseTitle) + " a title holds"};
    if (out.title.empty()) throw Fault{"/title", "a course needs a title"};
    if (engine::valid_utf8(out.title) != out.title) throw Fault{"/title", "not UTF-8 text"};
    for (unsigned char c : out.title)
        if (c < 0x20) throw Fault{"/title", "a title is one line of text"};

    out.world = whole_at(need(doc, "", "world"), "/world", 1, kCourseWorlds, "world");
    const json& vehicle = need(doc, "", "vehicle");
    // A vehicle that is not a string becomes "", which fails the test below, and the message
    // prints the value as found.
    out.vehicle = vehicle.is_string() ? vehicle.get<std::string>() : std::string();
    if (out.vehicle != "aeroplane" && out.vehicle != "helicopter" && out.vehicle != "car" && out.vehicle != "diver")
        throw Fault{"/vehicle", "expected \"aeroplane\", \"helicopter\", \"car\" or \"diver\", found " + vehicle.dump()};
    // Only world 11 has the sea to swim in.
    if (out.vehicle == "diver" && out.world != 11) throw Fault{"/world", "the diver swims only in world 11, the one under the sea"};

    const json& start = need(doc, "", "start");
    read_pose(start, "/start", out.start_position, out.start_rotation);
    only_keys(start, "/start", {"position", "rotation"});

    out.rings.clear();
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const std::string at = "/rings/" + std::to_string(i);
        const json& r = object_at(rings[i], at);
        only_keys(r, at, {"kind", "position", "rotation", "size"});
        CourseRing ring;
        if (r.contains("kind")) {
            const json& kind = r["kind"];
            if (kind != "ring" && kind != "checkpoint")
                throw Fault{at + "/kind", "expected \"ring\" or \"checkpoint\", found " + kind.dump()};
            ring.checkpoint = kind == "checkpoint";
        }
        read_pose(r, at, ring.position, ring.rotation);
        // The default opening depends on the kind, so the kind has to be read before this.
        ring.size = r.contains("size") ? size_at(r["size"], at + "/size", 2, 200) : (ring.checkpoint ? 12.0f : 16.0f);
        ring.line = lines.count(at) ? lines[at] : 0;
        out.rings.push_back(ring);
    }

    const json& finish = need(doc, "", "finish");
    read_pose(finish, "/finish", out.finish_position, out.finish_rotation);
    only_keys(finish, "/finish", {"position", "rotation", "size"});
    if (finish.contains("size")) {
        const json& s = finish["size"];
        if (!s.is_array() || s.size() != 3) throw Fault{"/finish/size", "expected [width, height, length] in metres"};
        for (int i = 0; i < 3; ++i) out.finish_size[i] = size_at(s[i], "/finish/size", 2, 2000);
    } else {
        // Without a size, the finish depends on the vehicle checked above; the default in Course
        // is replaced either way.
        out.finish_size = out.vehicle == "aeroplane" ? engine::vec3(50, 12, 400) : engine::vec3(12, 8, 12);
    }
    out.countdown = doc.contains("countdown") ? whole_at(doc["countdown"], "/countdown", 10, kMaxCountdown, "countdown")
                                              : kDefaultCountdown;

    const json& hash = need(doc, "", "hash");
    if (!hash.is_string()) throw Fault{"/hash", "expected a string, found " + std::string(hash.type_name())};
    out.hash = hash.get<std::string>();
    // Hashes the document as read, not the filled-in Course, so a file that leaves out "countdown"
    // and one that says 200 have different hashes though they play the same.
    const std::string own = course_hash(doc);
    if (out.hash != own)
        throw Fault{"/hash", "\"" + out.hash.substr(0, 40) + "\" does not match the content, which hashes to \"" + own +
                                 "\" (the file was changed by hand, or damaged)"};
    out.start_line = lines.count("/start") ? lines["/start"] : 0;
    out.finish_line = lines.count("/finish") ? lines["/finish"] : 0;
}

}  // namespace

const char* finish_name(const std::string& vehicle) {
    if (vehicle == "aeroplane") return "landing zone";
    if (vehicle == "helicopter") return "pad";
    if (vehicle == "car") return "destination zone";
    return "goal zone";
}

std::string ring_name(const Course& c, std::size_t index) {
    return (c.rings[index].checkpoint ? "checkpoint " : "ring ") + std::to_string(index + 1);
}

// Works on a copy without "hash", so the result is the same before and after the hash is added.
// Indentation and key order do not count, but number spelling can: 40 and 40.0 print differently.
std::string course_hash(const json& doc) {
    json content = doc;
    if (content.is_object()) content.erase("hash");
    // Keys sorted, numbers in their shortest form: the same content always prints the same.
    const std::string text = content.dump();
    // The constants and the order of xor and multiply belong to the file format: changing them
    // makes existing files fail read_doc's comparison. The multiplication wraps at 64 bits, which
    // is defined for unsigned types.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    // Leading zeros are kept, so a hash is 16 digits, and buf has room for the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool parse_course(const std::string& text, const std::string& label, Course& out, std::string& error) {
    json doc;
    engine::JsonError fault;
    if (!engine::parse_json(text, doc, fault)) {
        error = fault.message(label);
        return false;
    }
    std::map<std::string, int> lines;
    try {
        // Filled apart from `out`, so a course that fails a check leaves the caller's untouched.
        Course c;
        read_doc(doc, text, c, lines);
        out = std::move(c);
        return true;
    } catch (const Fault& f) {
        // Only as deep as the fault: a file of 100,000 rings is not walked ring by ring.
        if (lines.empty()) LineScan(text, static_cast<int>(std::count(f.pointer.begin(), f.pointer.end(), '/')), lines).run();
        // The deepest place the scan kept that holds the fault.
        std::string at = f.pointer;
        while (!lines.count(at) && !at.empty()) at = at.substr(0, at.rfind('/'));
        const int line = lines.count(at) ? lines[at] : 1;
        const std::string field = field_name(f.pointer);
        error = label + ": line " + std::to_string(line) + ": " + (field.empty() ? "" : field + ": ") + f.what;
        return false;
    }
}

bool read_course_file(const std::string& path, Course& out, std::string& error) {
    std::string text;
    if (!engine::read_capped_file(path, kCourseFileCap, text, error)) return false;
    return parse_course(text, path, out, error);
}

// Writes optional fields out in full and stores the new hash in `c`. Limits are not checked here:
// a course outside those in read_doc is written, then refused when read.
std::string course_text(Course& c) {
    json doc;
    doc["format"] = kCourseFormat;
    doc["title"] = c.title;
    doc["world"] = c.world;
    doc["vehicle"] = c.vehicle;
    doc["start"] = {{"position", tidy3(c.start_position)}, {"rotation", tidy3(c.start_rotation)}};
    // Starting from an explicit array makes a course without rings write [] rather than null.
    json rings = json::array();
    for (const CourseRing& r : c.rings)
        rings.push_back({{"kind", r.checkpoint ? "checkpoint" : "ring"},
                         {"position", tidy3(r.position)},
                         {"rotation", tidy3(r.rotation)},
                         {"size", tidy(r.size)}});
    doc["rings"] = std::move(rings);
    doc["finish"] = {{"position", tidy3(c.finish_position)},
                     {"rotation", tidy3(c.finish_rotation)},
                     {"size", tidy3(c.finish_size)}};
    doc["countdown"] = c.countdown;
    c.hash = course_hash(doc);
    doc["hash"] = c.hash;
    return doc.dump(1) + "\n";
}

}  // namespace skyrun
