/*
 * Turns the JSON text of a scene into live objects in a Scene. The text is parsed whole, then a
 * Builder walks the entries depth first, creating each object, setting its properties, attaching
 * its components and descending into its children; an include entry is replaced by the objects of
 * another file under the same parent. Fields that refer to other objects are only queued on the
 * way, and resolved once the whole tree stands. A fault is thrown as a SceneError carrying its
 * file and place, and load_text_in turns it into one line of text and empties the scene.
 */
#include "engine/core/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

// Limits on what one scene may expand to. Our biggest level has a few thousand objects;
// these are far above that and far below what stalls a load.
constexpr size_t kMaxSceneObjects = 200000;  // objects, includes counted in
// Counts every expansion, even of a file already read, because nesting multiplies: ten include
// entries per file, six files deep, would already be a million.
constexpr size_t kMaxIncludes = 4096;        // include entries expanded per scene
// The scene file itself is not counted: eight included files may be open at once, and a ninth is
// refused.
constexpr size_t kMaxIncludeChain = 8;       // files open inside each other
constexpr size_t kMaxIncludedBytes = 64u << 20;  // distinct included files read, in all
// Bounds the recursion of build_object as well. Roots are at depth 0, so the deepest object
// accepted is at depth 255.
constexpr int kMaxObjectDepth = 256;         // objects inside objects, across includes
constexpr float kMaxObjectScale = 1e5f;      // each factor of an object's scale, either sign

using WhereAt = std::shared_ptr<const WherePath>;

// The state of one load. It is not reusable after a fault: a throw leaves the stack and the
// current file as they were at that moment.
struct Builder {
    Scene& scene;
    LoadContext ctx;
    std::string base_dir;            // folder of the scene file, for includes
    // Kept equal to ctx.file: fail() stamps errors with this one, while deferred fix-ups carry a
    // copy of the other.
    std::string file;                // the included file being read ("" = the scene file)
    std::vector<std::string> stack;  // includes being read, against cycles
    // Each included file is read once. Most (a level) are included once, so their parsed
    // objects go as soon as they are built; a file included again is parsed again and kept
    // from then on, so none is parsed more than twice however often it is included.
    struct Included {
        std::string text;                 // until it is kept parsed
        std::shared_ptr<const json> doc;  // kept from its second include on
    };
    std::unordered_map<std::string, Included> included;
    size_t included_bytes = 0;
    size_t includes = 0;
    size_t objects = 0;

    explicit Builder(Scene& s) : scene(s) { ctx.scene = &s; }

    // The file is taken from the current state, so `file` must already name the document that `at`
    // points into.
    [[noreturn]] void fail(const WhereAt& at, const std::string& rest, const std::string& message) {
        throw SceneError{WherePath::text(at) + rest, message, file};
    }

    // The first call for a path reads and parses it, leaving only the text in the table; the
    // second parses that text again and stores the result; the third and later return the stored
    // document.
    std::shared_ptr<const json> read_include(const std::string& path, const WhereAt& at) {
        auto it = included.find(path);
        if (it != included.end() && it->second.doc) return it->second.doc;
        const bool again = it != included.end();
        if (!again) {
            std::string text, error;
            // The reader's error starts with the path. A missing file is reported at the include
            // entry that named it; for other faults the path and the ": " after it are cut off
            // (hence size + 2), since the path is passed separately as the file.
            if (!read_capped_file(path, kSceneFileCap, text, error)) {
                // Too large, or a FIFO, is the included file's own fault; missing is the entry's.
                if (error.rfind(path + ": cannot be read", 0) != 0) throw SceneError{"", error.substr(path.size() + 2), path};
                fail(at, "/include", "cannot read \"" + path + "\"");
            }
            // Added only on the first read of a path, so repeated includes cost nothing here.
            included_bytes += text.size();
            if (included_bytes > kMaxIncludedBytes)
                fail(at, "/include", "the included files come to more than " + std::to_string(kMaxIncludedBytes) + " bytes");
            it = included.emplace(path, Included{std::move(text), nullptr}).first;
        }
        auto doc = std::make_shared<json>();
        JsonError fault;
        // The path is given outright because `file` still names the including file at this point.
        if (!parse_json(it->second.text, *doc, fault)) throw SceneError{"", fault.place_and_what(), path};
        if (again) {
            it->second.doc = doc;
            // Swapping with an empty string releases the buffer, which clear() need not do.
            std::string().swap(it->second.text);
        }
        return doc;
    }

    // {"include": "levels/level_03.json"}: the objects of another file, in its place.
    void include(const json& o, const WhereAt& at, GameObject* parent, int depth) {
        // The const operator[] needs the key to exist; build_object comes here only after checking
        // that it does.
        if (o.size() != 1 || !o["include"].is_string()) fail(at, "", "an include entry is {\"include\": \"file.json\"} alone");
        const std::string rel = o["include"].get<std::string>();
        // A plain text test: ".." is refused anywhere in the name, so "a..b.json" fails too.
        if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
            fail(at, "/include", "an include names a file inside the scenes folder, not \"" + rel + "\"");
        // Names start from the scene's folder at every level, not from the including file's. With
        // base_dir "scenes", a file levels/a.json that wants its neighbour must write
        // "levels/b.json".
        const std::string path = base_dir.empty() ? rel : base_dir + "/" + rel;
        // Only files still open are on the stack, so including one file twice side by side is
        // allowed. The scene file is not on it: a scene that names itself is read once as an
        // include and refused at the next level.
        if (std::find(stack.begin(), stack.end(), path) != stack.end())
            fail(at, "/include", "\"" + rel + "\" includes itself");
        if (stack.size() >= kMaxIncludeChain)
            fail(at, "/include", "includes nest more than " + std::to_string(kMaxIncludeChain) + " files deep");
        if (++includes > kMaxIncludes)
            fail(at, "/include", "the scene expands more than " + std::to_string(kMaxIncludes) + " includes");
        // Held for the whole loop below: on a first include this pointer is the document's only
        // owner, and `objs` refers into it.
        const std::shared_ptr<const json> held = read_include(path, at);
        const json& doc = *held;
        const std::string saved_file = file;
        const WhereAt saved_object = ctx.object;
        // Switched before the shape checks, so that a malformed included file is blamed itself
        // rather than the file that includes it.
        file = path;
        ctx.file = path;
        stack.push_back(path);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc.size() != 1)
            fail(nullptr, "", "an included file is {\"objects\": [...]}");
        const json& objs = doc["objects"];
        // Places restart from the included file's own root, while parent and depth pass through
        // unchanged: an include adds no level to the tree.
        for (size_t i = 0; i < objs.size(); ++i)
            build_object(objs[i], WherePath::below(nullptr, "/objects/" + std::to_string(i)), parent, depth);
        // Reached only on success. ctx.where needs no restoring, since build_component sets it
        // before each field read.
        stack.pop_back();
        file = saved_file;
        ctx.file = saved_file;
        ctx.object = saved_object;
    }

    void read_transform_value(const json& v, const WhereAt& at, const char* key, vec3& out) {
        if (!v.is_array() || v.size() != 3) fail(at, std::string("/") + key, "expected [x, y, z], found " + json_type_name(v));
        for (int i = 0; i < 3; ++i) {
            try {
                // The number reader knows nothing of the place, so its message is thrown again
                // with the key's path in front.
                out[i] = read_float_number(v[i]);
            } catch (SceneError& e) {
                fail(at, std::string("/") + key, "expected [x, y, z] numbers: " + e.message);
            }
        }
    }

    // Validates and builds one entry, then recurses. The object joins the scene before most of its
    // keys are checked, which is fine because any fault discards the whole tree.
    void build_object(const json& o, const WhereAt& at, GameObject* parent, int depth) {
        if (!o.is_object()) fail(at, "", "an object entry is a JSON object, found " + json_type_name(o));
        // Comes before the depth and object counts, as an include entry is not an object itself.
        if (o.contains("include")) return include(o, at, parent, depth);
        if (depth >= kMaxObjectDepth)
            fail(at, "", "objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        static const char* kKeys[] = {"name", "id", "tag", "layer", "active", "position",
                                      "rotation", "scale", "components", "children"};
        // A misspelt key such as "postion" is reported here instead of being silently ignored.
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (auto* k : kKeys) known = known || it.key() == k;
            if (!known) fail(at, "/" + it.key(), "unknown key \"" + it.key() + "\" in an object");
        }
        if (!o.contains("name") || !o["name"].is_string()) fail(at, "", "an object needs a \"name\" string");
        if (++objects > kMaxSceneObjects)
            fail(at, "", "the scene holds more than " + std::to_string(kMaxSceneObjects) + " objects, includes counted in");
        GameObject& go = scene.create_object(o["name"].get<std::string>(), parent);
        if (o.contains("id")) {
            if (!o["id"].is_string()) fail(at, "/id", "expected a string");
            const std::string id = o["id"].get<std::string>();
            if (!go.set_id(id)) fail(at, "/id", "id \"" + id + "\" is used twice");
        }
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) fail(at, "/tag", "expected a string");
            go.tag = o["tag"].get<std::string>();
        }
        if (o.contains("layer")) {
            const json& l = o["layer"];
            // In 64 bits: 4294967301 must not pass as layer 5.
            const bool ok = l.is_number_integer() &&
                            (l.is_number_unsigned() ? l.get<unsigned long long>() <= 31
                                                    : l.get<long long>() >= 0 && l.get<long long>() <= 31);
            // A value written 5.0 is parsed as a float and refused too. Past this check the
            // narrowing to int cannot lose anything.
            if (!ok) fail(at, "/layer", "a layer is a whole number from 0 to 31, found " + l.dump());
            go.layer = l.get<int>();
        }
        // Shared by the three reads below; each one fills all three components or throws, so no
        // value leaks from one key to the next.
        vec3 v;
        if (o.contains("position")) {
            read_transform_value(o["position"], at, "position", v);
            go.transform().set_local_position(v);
        }
        if (o.contains("rotation")) {
            read_transform_value(o["rotation"], at, "rotation", v);
            go.transform().set_local_rotation(euler_to_quat(v));
        }
        if (o.contains("scale")) {
            read_transform_value(o["scale"], at, "scale", v);
            // A float scene is a few kilometres across; a larger factor only overflows the
            // world matrices and the shapes built from them.
            for (int i = 0; i < 3; ++i)
                if (std::abs(v[i]) > kMaxObjectScale)
                    fail(at, "/scale", "expected factors from -100000 to 100000, found " + o["scale"][i].dump());
            go.transform().set_local_scale(v);
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) fail(at, "/active", "expected true or false");
            // Set before components and children are added, so they join an object whose own
            // active state is already final.
            go.set_active(o["active"].get<bool>());
        }
        if (o.contains("components")) {
            const json& cs = o["components"];
            if (!cs.is_array()) fail(at, "/components", "expected a list of components");
            for (size_t i = 0; i < cs.size(); ++i) build_component(cs[i], at, "/components/" + std::to_string(i), go);
        }
        if (o.contains("children")) {
            const json& ch = o["children"];
            if (!ch.is_array()) fail(at, "/children", "expected a list of objects");
            // Each child adds one link to the parent's path, giving places like
            // "/objects/3/children/0".
            for (size_t i = 0; i < ch.size(); ++i)
                build_object(ch[i], WherePath::below(at, "/children/" + std::to_string(i)), &go, depth + 1);
        }
    }

    // `at` is the object's place and `where` the rest: "/objects/3" with "/components/0" gives
    // "/objects/3/components/0" in a message.
    void build_component(const json& c, const WhereAt& at, const std::string& where, GameObject& go) {
        if (!c.is_object()) fail(at, where, "a component entry is a JSON object");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                fail(at, where + "/" + it.key(), "unknown key \"" + it.key() + "\" in a component");
        if (!c.contains("type") || !c["type"].is_string()) fail(at, where, "a component needs a \"type\" string");
        const std::string type_name = c["type"].get<std::string>();
        const TypeInfo* type = Registry::instance().find(type_name);
        if (!type) fail(at, where + "/type", "unknown component type \"" + type_name + "\"");
        // The registry leaves `create` empty for abstract classes and those without a default
        // constructor; such types serve only as bases.
        if (!type->create) fail(at, where + "/type", "component type \"" + type_name + "\" cannot be placed in a scene");
        std::unique_ptr<Component> comp = type->create();
        // Taken before the move below empties `comp`; the component is owned by the object from
        // then on.
        Component* raw = comp.get();
        // Known before it is attached, so that it joins only the hook passes its class has.
        raw->set_type_info(type);
        go.add_component(std::move(comp), nullptr);
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) fail(at, where + "/enabled", "expected true or false");
            raw->set_enabled(c["enabled"].get<bool>());
        }
        if (c.contains("fields")) {
            const json& fs = c["fields"];
            if (!fs.is_object()) fail(at, where + "/fields", "expected an object of field values");
            // nlohmann::json keeps object keys sorted, so fields are read in alphabetical order,
            // not file order. A field_fn reader must not count on a field listed above it having
            // been read.
            for (auto it = fs.begin(); it != fs.end(); ++it) {
                const std::string fwhere = where + "/fields/" + it.key();
                const FieldInfo* f = type->field(it.key());
                if (!f) fail(at, fwhere, type_name + " has no field \"" + it.key() + "\"");
                // Set anew for every field, because codecs extend ctx.where as they descend and
                // deferred references copy the place for later messages.
                ctx.self = &go;
                ctx.object = at;
                ctx.where = fwhere;
                // load_text_in catches only SceneError, which does not derive from std::exception,
                // so library exceptions are converted here.
                try {
                    f->read(raw, it.value(), ctx);
                } catch (SceneError& e) {
                    // Filled only when empty, to keep a more exact place. Codecs do not restore
                    // ctx.where when they throw, so it still points at the faulty element, such as
                    // "/components/0/fields/speed[2]".
                    if (e.where.empty()) e.where = ctx.full_where();
                    if (e.file.empty()) e.file = file;
                    throw;
                } catch (std::exception& e) {
                    // A field reader that let a library fault through (a JSON type error).
                    fail(ctx.object, ctx.where, e.what());
                }
            }
        }
    }
};

}  // namespace

// With no base folder, include names are used as written, relative to the working directory.
bool SceneLoader::load_text(const std::string& text, const std::string& label, Scene& scene,
                            std::string& error) {
    return load_text_in(text, label, "", scene, error);
}

// Pass a scene with no objects of its own: a fault while building clears all its roots, not just
// those added here. A syntax error returns earlier and leaves the scene untouched.
bool SceneLoader::load_text_in(const std::string& text, const std::string& label, const std::string& base_dir,
                               Scene& scene, std::string& error) {
    json doc;
    JsonError fault;
    if (!parse_json(text, doc, fault)) {
        error = fault.message(label);
        return false;
    }
    Builder b(scene);
    b.base_dir = base_dir;
    try {
        if (!doc.is_object()) throw SceneError{"", "a scene file is a JSON object with \"objects\"", ""};
        // "name" is accepted at the top but not read here; the Scene already got its name when
        // constructed.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                throw SceneError{"/" + it.key(), "unknown key \"" + it.key() + "\" at the top of a scene", ""};
        if (!doc.contains("objects") || !doc["objects"].is_array())
            throw SceneError{"", "a scene file needs an \"objects\" list", ""};
        const json& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i)
            b.build_object(objs[i], WherePath::below(nullptr, "/objects/" + std::to_string(i)), nullptr, 0);
        // Must follow the loop, since a reference may name an object further down the file. The
        // queued functions write straight into component fields by reference, so those components
        // must still be alive.
        b.ctx.run_fixups();
    } catch (SceneError& e) {
        // Gives, for example, "scenes/main.json: at /objects/2/layer: ..."; an empty place is
        // shown as "/".
        error = (e.file.empty() ? label : e.file) + ": at " + (e.where.empty() ? std::string("/") : e.where) + ": " +
                e.message;
        // Destroying the roots also takes their ids out of the scene's table. The engine is told
        // afterwards, and only if there is one, as a load can run without it.
        scene.roots_.clear();
        if (Engine::exists()) Engine::current().hierarchy_changed();
        return false;
    }
    return true;
}

bool SceneLoader::load_file(const std::string& path, Scene& scene, std::string& error) {
    std::string text, read_error;
    if (!read_capped_file(path, kSceneFileCap, text, read_error)) {
        // "PATH: cannot be read (reason)" or "PATH: larger than N bytes".
        error = read_error;
        return false;
    }
    // "scenes/main.json" gives the folder "scenes"; a bare "main.json" gives ".".
    const auto slash = path.rfind('/');
    return load_text_in(text, path, slash == std::string::npos ? "." : path.substr(0, slash), scene, error);
}

}  // namespace engine
