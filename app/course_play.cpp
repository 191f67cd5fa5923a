/*
 * Builds a playable level out of a parsed course and two existing level files, then splices it
 * into the gameplay scene, all as JSON. course_scene_text is the outermost step: it calls
 * course_level, which filters the world level down to scenery, checks the course's points against
 * the ground, borrows the vehicle from a donor level and adds gates, finish, route and run
 * settings. Objects refer to one another by path strings under kRoot, so a name given in one
 * builder has to match the paths written in another. Functions that can fail return false and
 * leave a message in `error`.
 */
#include "app/course_play.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/core/json_file.h"
#include "engine/core/math.h"

namespace skyrun {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Path of the course's root object. course_level names that object "Course" and course_scene_text
// hangs it under "Levels", so both names have to agree with this string.
constexpr const char* kRoot = "Levels/Course";

std::string level_path(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Levels/Level%02d", level);
    return buf;
}

// Level 6 is read from GamePlay/level_06.json below `scenes_dir`. `root` receives a copy of the
// file's first object and is left as it was on failure.
bool read_level(const std::string& scenes_dir, int level, json& root, std::string& error) {
    char name[64];
    std::snprintf(name, sizeof name, "/GamePlay/level_%02d.json", level);
    std::string text;
    if (!engine::read_capped_file(scenes_dir + name, engine::kSceneFileCap, text, error)) return false;
    json doc;
    engine::JsonError fault;
    if (!engine::parse_json(text, doc, fault)) {
        error = fault.message(scenes_dir + name);
        return false;
    }
    // The tests run from the outside in and stop at the first miss: indexing a value that is no
    // object by a key throws, and indexing a missing key or element of a non-const json would add
    // a null instead of reporting it.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty() ||
        !doc["objects"][0].contains("children")) {
        error = scenes_dir + name + ": not a level";
        return false;
    }
    root = doc["objects"][0];
    return true;
}

// What a world is made of: shapes, solid ground, water and the sky; no script of a mission.
bool scenery_component(const json& c) {
    // An allow-list: a component type that is not here makes scenery() drop the object carrying
    // it, children included.
    static const std::set<std::string> kinds = {"MeshRenderer", "BoxCollider", "PlaneCollider", "SphereCollider",
                                                "CapsuleCollider", "MeshCollider", "Environment", "WaterVolume"};
    return c.is_object() && c.contains("type") && c["type"].is_string() && kinds.count(c["type"].get<std::string>());
}

bool is_trigger(const json& c) {
    // Each key is checked before it is read, since a const json must not be indexed by a missing
    // key. Only a JSON true counts, not the number 1.
    return c.contains("fields") && c["fields"].contains("is_trigger") && c["fields"]["is_trigger"] == true;
}

// The object as scenery, or null when nothing of it is: mission pieces (rings, vehicles, goal
// zones and their triggers) go, and so does anything that holds only them.
json scenery(const json& o) {
    static const std::set<std::string> mission_tags = {"Ring", "Player", "Plane", "Balloon"};
    // The nullptr becomes a JSON null, which callers test with is_null(). An inactive object takes
    // its whole subtree with it.
    if (!o.is_object() || (o.contains("active") && o["active"] == false)) return nullptr;
    if (o.contains("tag") && o["tag"].is_string() && mission_tags.count(o["tag"].get<std::string>())) return nullptr;
    const json comps = o.value("components", json::array());
    // Needs a pass of its own, because the WaterVolume may be listed after the box: a trigger box
    // is kept when it belongs to water and condemns the object otherwise.
    bool water = false;
    for (const json& c : comps) water = water || (c.value("type", "") == "WaterVolume");
    // One unfit component drops the object before its children are looked at, so scenery nested
    // under a mission piece goes too.
    for (const json& c : comps)
        if (!scenery_component(c) || (c["type"] == "BoxCollider" && is_trigger(c) && !water)) return nullptr;
    json out = o;
    out["children"] = json::array();
    for (const json& ch : o.value("children", json::array())) {
        json kept = scenery(ch);
        if (!kept.is_null()) out["children"].push_back(std::move(kept));
    }
    if (out["children"].empty()) out.erase("children");
    // An object without components stays as long as a child was kept, because the child's place in
    // the world depends on this object's transform.
    if (comps.empty() && !out.contains("children")) return nullptr;
    return out;
}

// A missing key or an array that is not three long gives the whole fallback; a single element that
// is no number falls back alone, so [1, "x", 3] over a zero fallback reads as (1, 0, 3).
engine::vec3 vec_of(const json& o, const char* key, engine::vec3 fallback) {
    if (!o.contains(key) || !o[key].is_array() || o[key].size() != 3) return fallback;
    engine::vec3 v;
    for (int i = 0; i < 3; ++i) v[i] = o[key][i].is_number() ? o[key][i].get<float>() : fallback[i];
    return v;
}

json arr(const engine::vec3& v) { return json::array({v.x, v.y, v.z}); }

// `top` means something only while `under` is true; it is then the height of the highest solid top
// found over the point.
struct Ground {
    bool under = false;
    float top = 0;
};

// Whether `p` lies under (or inside) a solid collider of the world, walking its objects with
// their transforms.
void ground_at(const json& o, const engine::vec3& ppos, const engine::quat& prot, const engine::vec3& pscale,
               const engine::vec3& p, Ground& g) {
    // The parent's scale applies first, then its rotation, then its position. A child at x = 1
    // under an unrotated parent at x = 10 with scale 2 ends up at x = 12.
    const engine::vec3 pos = ppos + prot * (pscale * vec_of(o, "position", engine::vec3(0.0f)));
    const engine::quat rot = prot * engine::euler_to_quat(vec_of(o, "rotation", engine::vec3(0.0f)));
    const engine::vec3 scale = pscale * vec_of(o, "scale", engine::vec3(1.0f));
    // Undoes the transform in the opposite order, which brings `p` into the object's own frame,
    // where a rotated box can be tested along its axes.
    const engine::vec3 local = (glm::inverse(rot) * (p - pos)) / scale;
    for (const json& c : o.value("components", json::array())) {
        const std::string type = c.value("type", "");
        // Triggers are not solid. The water boxes scenery() keeps may be triggers, and without
        // this line they would count as ground over everything that swims in them.
        if (is_trigger(c)) continue;
        const json f = c.value("fields", json::object());
        if (type == "BoxCollider") {
            const engine::vec3 size = vec_of(f, "size", engine::vec3(1.0f)), centre = vec_of(f, "center", engine::vec3(0.0f));
            const engine::vec3 d = local - centre;
            // There is no lower bound, so a point far beneath the box counts as under it just like
            // one inside. The 0.01 lets a point rest on the surface: with size.y = 2 the top is at
            // 1, so d.y = 0.98 is under and 0.995 is not.
            if (std::fabs(d.x) <= size.x / 2 && std::fabs(d.z) <= size.z / 2 && d.y < size.y / 2 - 0.01f) {
                // World height of the middle of the top face; on a tilted box this differs from
                // the height straight above `p`.
                const float top = (pos + rot * (scale * (centre + engine::vec3(0, size.y / 2, 0)))).y;
                if (!g.under || top > g.top) g = {true, top};
            }
        } else if (type == "PlaneCollider" && local.y < -0.01f) {
            // A plane has no edges here: x and z are not tested, and the object's own height is
            // taken as the ground's.
            if (!g.under || pos.y > g.top) g = {true, pos.y};
        }
    }
    // Children inherit the composed transform and share `g`, so the highest top of the whole tree
    // wins whatever the order of the walk.
    for (const json& ch : o.value("children", json::array())) ground_at(ch, pos, rot, scale, p, g);
}

Ground ground_under(const json& world, const engine::vec3& p) {
    Ground g;
    // Starts from no offset, the identity rotation (w comes first) and scale 1. That matches the
    // built level, whose root object is given no transform.
    for (const json& o : world) ground_at(o, engine::vec3(0.0f), engine::quat(1, 0, 0, 0), engine::vec3(1.0f), p, g);
    return g;
}

// The name of the vehicle's object in its donor level. The cases have to stay in step with
// vehicle_level(), including the last one, which takes any other kind as a diver.
std::string vehicle_object(const std::string& vehicle) {
    if (vehicle == "aeroplane") return "Plane";
    if (vehicle == "helicopter") return "Heli";
    if (vehicle == "car") return "Car";
    return "Diver";
}

// The vehicle, its camera and its on-screen controls, out of the level that has them, with
// that level's goals and messages left behind.
bool vehicle_objects(const Course& c, const std::string& scenes_dir, std::vector<json>& out, std::string& error) {
    const int donor = vehicle_level(c.vehicle);
    json level;
    if (!read_level(scenes_dir, donor, level, error)) return false;
    const std::string name = vehicle_object(c.vehicle);
    // Matched against the direct children of the donor's root only; whatever is not named here
    // stays behind, the donor's scenery included.
    const std::set<std::string> wanted = {name, "Camera", "Controls", "SpareListener", "Music"};
    const std::set<std::string> left = {"CheckpointText", "GetMorePoints", "Hint", "CounterPanel", "Goal", "RockText", "Need"};
    std::string text;
    json picked = json::array();
    for (const json& o : level["children"]) {
        const std::string n = o.value("name", "");
        if (!wanted.count(n)) continue;
        json obj = o;
        if (n == "Controls") {
            json kids = json::array();
            for (const json& k : obj.value("children", json::array()))
                if (!left.count(k.value("name", ""))) kids.push_back(k);
            // The children and components are filtered before the course's own are added below, so
            // the donor's TipBand is gone by the time the new one is pushed.
            obj["children"] = kids;
            json comps = json::array();
            for (const json& k : obj.value("components", json::array()))
                if (k.value("type", "") != "TipBand") comps.push_back(k);
            obj["components"] = comps;
        }
        if (n == "Controls") {
            // The course's one message, in a tip band of its own.
            obj["children"].push_back(
                {{"name", "Missed"},
                 {"active", false},
                 {"components",
                  json::array({{{"type", "RectTransform"},
                                {"fields", {{"anchored_position", {0, -137}}, {"size", {760, 84}}, {"anchor_min", {0.5, 1}}, {"anchor_max", {0.5, 1}}}}},
                               {{"type", "Image"}, {"fields", {{"sprite", "ui_panel"}, {"color", {0.05, 0.08, 0.14, 0.8}}}}}})},
                 {"children",
                  json::array({{{"name", "Text"},
                                {"components",
                                 json::array({{{"type", "RectTransform"},
                                               {"fields", {{"anchor_min", {0, 0}}, {"anchor_max", {1, 1}}, {"size", {0, 0}}}}},
                                              {{"type", "Text"}, {"fields", {{"text", ""}, {"font_size", 30}, {"color", {1, 0.7, 0.3, 1}}}}}})}}})}});
            // The tip path has to lead to the "Missed" object pushed just above; course_level
            // hands the same path to CourseRun.
            obj["components"].push_back(
                {{"type", "TipBand"},
                 {"fields", {{"tips", {std::string(kRoot) + "/Controls/Missed"}}, {"default_seconds", 4},
                             {"hidden_while", {"Canvas/pnMission", "Canvas/pnPause", "Canvas/pnLevelComplete", "Canvas/pnGameOver"}}}}});
        }
        // The donor's placing of its vehicle is overwritten; the camera and the other objects keep
        // theirs.
        if (n == name) {
            obj["position"] = arr(c.start_position);
            obj["rotation"] = arr(c.start_rotation);
        }
        picked.push_back(std::move(obj));
    }
    // The donor's paths become the course's.
    text = picked.dump();
    // Paths may sit at any depth in the components' fields, so the renaming is done on the
    // serialised text rather than by walking the tree.
    const std::string from = level_path(donor);
    // A path either goes on below the level, with a slash, or ends at the level itself, with the
    // closing quote. Demanding one of the two keeps longer names that merely begin alike
    // untouched. With donor 6, "Levels/Level06/Plane" becomes "Levels/Course/Plane".
    for (const char* end : {"/", "\""}) {
        const std::string a = from + end, b = std::string(kRoot) + end;
        for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size())) text.replace(at, a.size(), b);
    }
    // The car's arrow points at the course's finish.
    const std::string drop = std::string(kRoot) + "/DropOff\"";
    // Runs after the renaming because it looks for the course's path, not the donor's. Searching
    // from the start again still ends, since the replacement does not contain what is searched
    // for.
    for (size_t at = text.find(drop); at != std::string::npos; at = text.find(drop)) text.replace(at, drop.size(), std::string(kRoot) + "/Finish\"");
    picked = json::parse(text);
    // `out` is appended to only here, so a donor that cannot be read leaves it untouched.
    for (json& o : picked) out.push_back(std::move(o));
    return true;
}

// The colour gets a fourth element only when `alpha` is below 1; an opaque mesh is written with
// three.
json mesh(const char* shape, const engine::vec3& colour, const engine::vec3& size, float alpha = 1) {
    json f = {{"shape", shape}, {"size", arr(size)}, {"unlit", true}};
    f["color"] = alpha < 1 ? json::array({colour.x, colour.y, colour.z, alpha}) : arr(colour);
    return {{"type", "MeshRenderer"}, {"fields", f}};
}

// The number is the place in the combined list, counted from 1, so ring, checkpoint, ring become
// Ring1, Checkpoint2 and Ring3. The names are therefore unique, which the paths made in
// course_level rely on.
json gate_object(const Course& c, size_t i) {
    const CourseRing& r = c.rings[i];
    const std::string n = std::to_string(i + 1);
    // A ring carries a trigger box and a wider torus: size 20 gives a 20 by 20 by 4 trigger inside
    // a torus of size 27.5. A checkpoint gets no collider, only its mesh and a minimap marker; its
    // size reaches CourseRun through the "sizes" array.
    if (!r.checkpoint)
        return {{"name", "Ring" + n},
                {"tag", "Ring"},
                {"position", arr(r.position)},
                {"rotation", arr(r.rotation)},
                {"components",
                 json::array({{{"type", "BoxCollider"}, {"fields", {{"size", json::array({r.size, r.size, 4})}, {"is_trigger", true}}}},
                              mesh("torus", {1.0f, 0.78f, 0.15f}, engine::vec3(r.size * 1.375f))})}};
    return {{"name", "Checkpoint" + n},
            {"position", arr(r.position)},
            {"rotation", arr(r.rotation)},
            {"components", json::array({mesh("checkpoint", {1.0f, 0.55f, 0.1f}, {r.size, r.size * 0.6f, 1}),
                                        {{"type", "MiniMapMarker"}, {"fields", {{"color", json::array({1, 0.6, 0.2, 1})}}}}})}};
}

// The finish position is the floor of the zone, not its middle, so the trigger's centre is raised
// by half the height: a zone 10 high has its centre at y = 5 and spans 0 to 10.
json finish_object(const Course& c) {
    const engine::vec3 s = c.finish_size;
    const engine::vec3 green{0.25f, 1.0f, 0.35f};
    json marker = {{"name", "Marker"},
                   {"position", json::array({0, 0.1, 0})},
                   {"components", json::array({mesh("box", green, {s.x, 0.3f, s.z}, 0.3f)})},
                   {"children", json::array({{{"name", "Column"},
                                              {"position", json::array({0, s.y / 2, 0})},
                                              {"components", json::array({mesh("box", green, s, 0.05f)})}}})}};
    // The smaller of width and height is used, so that the torus does not outgrow the zone's
    // opening.
    if (c.vehicle == "diver")
        marker["children"].push_back({{"name", "Frame"},
                                      {"position", json::array({0, s.y / 2, 0})},
                                      {"components", json::array({mesh("torus", green, engine::vec3(std::min(s.x, s.y)))})}});
    return {{"name", "Finish"},
            {"position", arr(c.finish_position)},
            {"rotation", arr(c.finish_rotation)},
            {"components",
             json::array({{{"type", "BoxCollider"},
                           {"fields", {{"size", arr(s)}, {"is_trigger", true}, {"center", json::array({0, s.y / 2, 0})}}}},
                          {{"type", "MiniMapMarker"}, {"fields", {{"color", json::array({0.3, 1, 0.4, 1})}}}}})},
            {"children", json::array({marker})}};
}

// The way through, as the autopilot takes it: each ring and checkpoint in order, then the
// finish as the vehicle ends in it.
json route_object(const Course& c) {
    json points = json::array();
    // In what follows `land` is true for the last point alone, and `speed` is 0 except at a car's
    // finish.
    auto point = [&](const engine::vec3& at, float speed, bool land) {
        points.push_back({{"at", arr(at)}, {"speed", speed}, {"land", land}});
    };
    for (size_t i = 0; i < c.rings.size(); ++i) {
        const CourseRing& r = c.rings[i];
        // The helicopter drifts wide of a turn and turns for the next point a few metres
        // short of this one: it lines up 40 m before the ring, along its facing, and goes on
        // to 15 m beyond it, so it goes through the opening.
        const bool line_up = c.vehicle == "helicopter";
        // The first gate is measured from the start and the last one towards the finish, so both
        // ends of the list have a neighbour.
        const engine::vec3 prev = i > 0 ? c.rings[i - 1].position : c.start_position;
        const engine::vec3 next = i + 1 < c.rings.size() ? c.rings[i + 1].position : c.finish_position;
        engine::vec3 facing = engine::euler_to_quat(r.rotation) * engine::vec3(0, 0, 1);
        // A ring may be written facing either way. When its forward axis points against the
        // direction of travel it is flipped, so that "before" and "beyond" below follow the route.
        if (glm::dot(facing, r.position - prev) < 0) facing = -facing;
        // The line-up point is added only when the previous position is over 80 m off, which
        // leaves more than 40 m between the two; on a shorter hop it could lie beside or behind
        // the helicopter.
        if (line_up && glm::length(r.position - prev) > 80) point(r.position - facing * 40.0f, 0, false);
        point(r.position, 0, false);
        // The next point must lie more than 30 m ahead along the facing. After the 15 m run-out it
        // is then still over 15 m ahead, so the helicopter is not sent past it and back.
        if (line_up && glm::dot(facing, next - r.position) > 30) point(r.position + facing * 15.0f, 0, false);
    }
    // The rotation is used for the aeroplane alone, whose touchdown point is set along the zone's
    // length. In a zone 200 deep the near edge is at local z = -100 and the point at z = -60, 3 m
    // up. The other vehicles aim at the finish position itself or straight above it.
    const engine::quat rot = engine::euler_to_quat(c.finish_rotation);
    const engine::vec3 f = c.finish_position;
    if (c.vehicle == "aeroplane")
        // Touching down 40 m into the zone, as a landing on a runway does.
        point(f + rot * engine::vec3(0, 3, -c.finish_size.z / 2 + 40), 0, true);
    else if (c.vehicle == "helicopter")
        point(f + engine::vec3(0, 4, 0), 0, true);
    else if (c.vehicle == "car")
        point(f, 6, true);
    else
        point(f + engine::vec3(0, c.finish_size.y / 2, 0), 0, true);
    const bool panel = c.vehicle == "aeroplane" || c.vehicle == "helicopter";
    json leg = {{"vehicle", std::string(kRoot) + "/" + vehicle_object(c.vehicle)},
                {"kind", c.vehicle},
                {"controls", panel ? std::string(kRoot) + "/Controls" : std::string()},
                {"points", points}};
    return {{"name", "Route"}, {"components", json::array({{{"type", "LevelRoute"}, {"fields", {{"legs", json::array({leg})}}}}})}};
}

std::string briefing(const Course& c) {
    size_t rings = 0, checkpoints = 0;
    // The conditional yields the counter itself, not a copy, so the increment lands on whichever
    // one was chosen.
    for (const CourseRing& r : c.rings) (r.checkpoint ? checkpoints : rings)++;
    auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // A kind that the course lacks is left out of the sentence: three rings and one checkpoint
    // read "3 rings and 1 checkpoint", three rings alone read "3 rings".
    std::string gates = rings && checkpoints ? count(rings, "ring", "rings") + " and " + count(checkpoints, "checkpoint", "checkpoints")
                        : rings             ? count(rings, "ring", "rings")
                                            : count(checkpoints, "checkpoint", "checkpoints");
    std::string verb = c.vehicle == "car" ? "Drive" : c.vehicle == "diver" ? "Swim" : "Fly";
    std::string end = c.vehicle == "aeroplane"    ? "land in the landing zone"
                      : c.vehicle == "helicopter" ? "land on the pad"
                      : c.vehicle == "car"        ? "stop in the destination zone"
                                                  : "reach the goal zone";
    return c.title + ": " + verb + " through the " + gates + " in order, then " + end + ".";
}

// The object at a path of names below `o`, or null.
json* child_at(json& o, std::initializer_list<const char*> names) {
    // The result points into `o` itself, so writing through it changes the document, and it stays
    // good only until an array on the way is altered.
    json* at = &o;
    // The inner loop does not stop at a match, so of several children with one name the last is
    // taken. A name that is not found ends the search at once.
    for (const char* name : names) {
        json* found = nullptr;
        if (at->contains("children") && (*at)["children"].is_array())
            for (json& c : (*at)["children"])
                if (c.value("name", "") == name) found = &c;
        if (!found) return nullptr;
        at = found;
    }
    return at;
}

}  // namespace

// vehicle_objects() looks in this level for the object vehicle_object() names, so a changed number
// needs a level that holds that object. Any other kind gets the diver's level.
int vehicle_level(const std::string& vehicle) {
    if (vehicle == "aeroplane") return 6;
    if (vehicle == "helicopter") return 5;
    if (vehicle == "car") return 12;
    return 11;
}

std::string courses_dir(const std::string& data_dir) { return (fs::path(data_dir) / "courses").string(); }

// The player's own courses folder is searched before the game's, so a file there hides one of the
// same name. When nothing matches, `name` comes back unchanged, so a result is no proof that the
// file exists.
std::string find_course(const std::string& name, const std::string& data_dir, const std::string& scenes_dir) {
    // With an error code, fs::exists reports a folder it cannot look into as not there instead of
    // throwing.
    std::error_code ec;
    if (fs::exists(name, ec) || name.find('/') != std::string::npos) return name;
    // "game/scenes/" has an empty last part, and its parent_path() is "game/scenes". Without the
    // step below, the search would go to game/scenes/courses instead of game/courses.
    fs::path scenes = fs::path(scenes_dir).lexically_normal();
    if (scenes.filename().empty()) scenes = scenes.parent_path();  // "game/scenes/"
    for (const fs::path& dir : {fs::path(courses_dir(data_dir)), scenes.parent_path() / "courses"}) {
        for (const std::string& file : {name, name + ".skyrun-course"})
            if (fs::exists(dir / file, ec)) return (dir / file).string();
    }
    return name;
}

bool check_course_ground(const Course& c, const json& world, const std::string& label, std::string& error) {
    // Returns true when the point is at fault and has then filled in `error`, which is why the
    // callers below return false on it and the last line negates it.
    auto under = [&](const engine::vec3& p, int line, const std::string& field, const std::string& what) {
        const Ground g = ground_under(world, p);
        if (!g.under) return false;
        char buf[64];
        std::snprintf(buf, sizeof buf, " (the ground there is at %.1f m)", g.top);
        error = label + ": line " + std::to_string(line) + ": " + field + ": " + what + " is under the terrain" + buf;
        return true;
    };
    // Start, checkpoints and finish are given at ground level, so they are raised 5 cm before the
    // test to allow for rounding. With the 1 cm slack in ground_at, a point up to 6 cm below an
    // unscaled surface passes. Rings are tested at their given position.
    const engine::vec3 lift{0, 0.05f, 0};
    if (under(c.start_position + lift, c.start_line, "start", "the start")) return false;
    for (size_t i = 0; i < c.rings.size(); ++i) {
        // The field index counts from 0, as in the course file, and is given along with the name
        // from ring_name.
        const CourseRing& r = c.rings[i];
        if (under(r.checkpoint ? r.position + lift : r.position, r.line, "rings[" + std::to_string(i) + "]",
                  ring_name(c, i)))
            return false;
    }
    return !under(c.finish_position + lift, c.finish_line, "finish", std::string("the finish ") +
                  (c.vehicle == "aeroplane" || c.vehicle == "car" || c.vehicle == "diver" ? "zone" : "pad"));
}

bool course_level(const Course& c, const std::string& label, const std::string& scenes_dir, json& root,
                  std::string& error) {
    // The world is filtered and checked before the donor level is read, so a misplaced gate is
    // reported first. `root` is assigned only at the very end and keeps its old value on failure.
    json world_level;
    if (!read_level(scenes_dir, c.world, world_level, error)) return false;
    json world = json::array();
    // Only the children of the level's root are taken over; the root's own components stay behind.
    for (const json& o : world_level["children"]) {
        json kept = scenery(o);
        if (!kept.is_null()) world.push_back(std::move(kept));
    }
    if (!check_course_ground(c, world, label, error)) return false;
    std::vector<json> vehicle;
    if (!vehicle_objects(c, scenes_dir, vehicle, error)) return false;

    json children = json::array();
    // course_scene_text lists this object as the player's spawn by its path, so the name must stay
    // "Spawn".
    children.push_back({{"name", "Spawn"}, {"position", arr(c.start_position)}, {"rotation", arr(c.start_rotation)}});
    for (json& o : world) children.push_back(std::move(o));
    for (json& o : vehicle) children.push_back(std::move(o));
    // `gates`, `sizes` and `names` run in parallel, one entry per gate. `goals` is one longer, as
    // the finish closes it, and its paths are relative to the course's root: ./Rings/Ring1,
    // ./Rings/Checkpoint2, ./Finish for a course of two gates.
    json gates = json::array(), goals = json::array(), sizes = json::array(), names = json::array();
    json rings = {{"name", "Rings"}, {"children", json::array()}};
    for (size_t i = 0; i < c.rings.size(); ++i) {
        json g = gate_object(c, i);
        // Copied out now, because `g` is moved away at the end of the pass.
        const std::string name = g["name"];
        gates.push_back(std::string(kRoot) + "/Rings/" + name);
        goals.push_back("./Rings/" + name);
        sizes.push_back(c.rings[i].size);
        names.push_back(ring_name(c, i));
        rings["children"].push_back(std::move(g));
    }
    goals.push_back("./Finish");
    children.push_back(std::move(rings));
    children.push_back(finish_object(c));
    children.push_back(route_object(c));
    // The paths here repeat names set elsewhere: the vehicle and Controls/Missed come from
    // vehicle_objects, Finish from finish_object. Renaming an object there means changing it here
    // as well.
    json run = {{"vehicle", std::string(kRoot) + "/" + vehicle_object(c.vehicle)},
                {"countdown", c.countdown},
                {"gates", gates},
                {"sizes", sizes},
                {"names", names},
                {"finish", std::string(kRoot) + "/Finish"},
                {"finishSize", arr(c.finish_size)},
                {"finishName", finish_name(c.vehicle)},
                {"missed", std::string(kRoot) + "/Controls/Missed"},
                {"missedText", std::string(kRoot) + "/Controls/Missed/Text"},
                {"title", c.title},
                {"hash", c.hash}};
    root = {{"name", "Course"},
            {"active", false},
            {"components", json::array({{{"type", "CourseRun"}, {"fields", run}},
                                        {{"type", "GoalOrder"}, {"fields", {{"goals", goals}}}}})},
            {"children", children}};
    return true;
}

bool course_scene_text(const Course& c, const std::string& label, const std::string& scenes_dir, std::string& text,
                       std::string& error) {
    // The course is built before the scene is opened, so its own faults come first. `text` is
    // written only once everything has succeeded.
    json root;
    if (!course_level(c, label, scenes_dir, root, error)) return false;
    const std::string path = scenes_dir + "/GamePlay.json";
    std::string scene;
    if (!engine::read_capped_file(path, engine::kSceneFileCap, scene, error)) return false;
    json doc;
    engine::JsonError fault;
    if (!engine::parse_json(scene, doc, fault)) {
        error = fault.message(path);
        return false;
    }
    bool levels = false;
    for (json& o : doc["objects"]) {
        const std::string name = o.value("name", "");
        if (name == "Levels") {
            // Replaces the whole list, which leaves the course as the only level. The LevelManager
            // and MissionUI lists below are cut to one entry each to match.
            o["children"] = json::array({root});
            levels = true;
        }
        // No `else` after the branch above: the object called "Levels" may carry one of these
        // components too. Only the scene's top-level objects are searched for them.
        if (!o.contains("components") || !o["components"].is_array()) continue;
        for (json& comp : o["components"]) {
            const std::string type = comp.value("type", "");
            if (type == "LevelManager") {
                comp["fields"]["Levels"] = json::array({kRoot});
                comp["fields"]["playerSpawns"] = json::array({std::string(kRoot) + "/Spawn"});
                comp["fields"]["course"] = true;
            } else if (type == "MissionUI") {
                comp["fields"]["missions"] = json::array({briefing(c)});
            }
        }
    }
    // The end panel says what was completed.
    json* win = nullptr;
    // A missing Canvas or WinText leaves `win` null and the panel's wording as it was; unlike a
    // missing "Levels" object, that does not fail the build.
    for (json& o : doc["objects"])
        if (o.value("name", "") == "Canvas") win = child_at(o, {"pnLevelComplete", "Card", "WinText"});
    if (win && win->contains("components"))
        for (json& comp : (*win)["components"])
            if (comp.value("type", "") == "Text" && comp.contains("fields")) comp["fields"]["text"] = "Course Complete!";
    if (!levels) {
        error = path + ": no \"Levels\" object to put a course in";
        return false;
    }
    text = doc.dump();
    return true;
}

}  // namespace skyrun
