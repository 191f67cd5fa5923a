#include "engine/core/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

std::string read_whole(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string line_col(const std::string& text, size_t byte);

struct Builder {
    Scene& scene;
    LoadContext ctx;
    std::string base_dir;            // folder of the scene file, for includes
    std::string file;                // the included file being read ("" = the scene file)
    std::vector<std::string> stack;  // includes being read, against cycles

    explicit Builder(Scene& s) : scene(s) { ctx.scene = &s; }

    [[noreturn]] void fail(const std::string& where, const std::string& message) {
        throw SceneError{where, message, file};
    }

    // {"include": "levels/level_03.json"}: the objects of another file, in its place.
    void include(const json& o, const std::string& where, GameObject* parent) {
        if (o.size() != 1 || !o["include"].is_string()) fail(where, "an include entry is {\"include\": \"file.json\"} alone");
        const std::string rel = o["include"].get<std::string>();
        if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
            fail(where + "/include", "an include names a file inside the scenes folder, not \"" + rel + "\"");
        const std::string path = base_dir.empty() ? rel : base_dir + "/" + rel;
        if (std::find(stack.begin(), stack.end(), path) != stack.end() || stack.size() > 8)
            fail(where + "/include", "\"" + rel + "\" includes itself");
        bool ok = false;
        const std::string text = read_whole(path, ok);
        if (!ok) fail(where + "/include", "cannot read \"" + path + "\"");
        json doc;
        try {
            doc = json::parse(text);
        } catch (json::parse_error& e) {
            throw SceneError{"", line_col(text, e.byte > 0 ? e.byte - 1 : 0) + ": malformed JSON (" + e.what() + ")", path};
        }
        const std::string saved_file = file;
        file = path;
        ctx.file = path;
        stack.push_back(path);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc.size() != 1)
            fail("", "an included file is {\"objects\": [...]}");
        const json& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i) build_object(objs[i], "/objects/" + std::to_string(i), parent);
        stack.pop_back();
        file = saved_file;
        ctx.file = saved_file;
    }

    void read_transform_value(const json& v, const std::string& where, vec3& out) {
        if (!v.is_array() || v.size() != 3) fail(where, "expected [x, y, z], found " + json_type_name(v));
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number()) fail(where, "expected [x, y, z] numbers");
            out[i] = v[i].get<float>();
        }
    }

    void build_object(const json& o, const std::string& where, GameObject* parent) {
        if (!o.is_object()) fail(where, "an object entry is a JSON object, found " + json_type_name(o));
        if (o.contains("include")) return include(o, where, parent);
        static const char* kKeys[] = {"name", "id", "tag", "layer", "active", "position",
                                      "rotation", "scale", "components", "children"};
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (auto* k : kKeys) known = known || it.key() == k;
            if (!known) fail(where + "/" + it.key(), "unknown key \"" + it.key() + "\" in an object");
        }
        if (!o.contains("name") || !o["name"].is_string()) fail(where, "an object needs a \"name\" string");
        GameObject& go = scene.create_object(o["name"].get<std::string>(), parent);
        if (o.contains("id")) {
            if (!o["id"].is_string()) fail(where + "/id", "expected a string");
            go.id = o["id"].get<std::string>();
            if (scene.find_by_id(go.id) != &go) fail(where + "/id", "id \"" + go.id + "\" is used twice");
        }
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) fail(where + "/tag", "expected a string");
            go.tag = o["tag"].get<std::string>();
        }
        if (o.contains("layer")) {
            if (!o["layer"].is_number_integer() || o["layer"].get<int>() < 0 || o["layer"].get<int>() > 31)
                fail(where + "/layer", "a layer is a whole number from 0 to 31");
            go.layer = o["layer"].get<int>();
        }
        vec3 v;
        if (o.contains("position")) {
            read_transform_value(o["position"], where + "/position", v);
            go.transform().set_local_position(v);
        }
        if (o.contains("rotation")) {
            read_transform_value(o["rotation"], where + "/rotation", v);
            go.transform().set_local_rotation(euler_to_quat(v));
        }
        if (o.contains("scale")) {
            read_transform_value(o["scale"], where + "/scale", v);
            go.transform().set_local_scale(v);
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) fail(where + "/active", "expected true or false");
            go.set_active(o["active"].get<bool>());
        }
        if (o.contains("components")) {
            const json& cs = o["components"];
            if (!cs.is_array()) fail(where + "/components", "expected a list of components");
            for (size_t i = 0; i < cs.size(); ++i)
                build_component(cs[i], where + "/components/" + std::to_string(i), go);
        }
        if (o.contains("children")) {
            const json& ch = o["children"];
            if (!ch.is_array()) fail(where + "/children", "expected a list of objects");
            for (size_t i = 0; i < ch.size(); ++i)
                build_object(ch[i], where + "/children/" + std::to_string(i), &go);
        }
    }

    void build_component(const json& c, const std::string& where, GameObject& go) {
        if (!c.is_object()) fail(where, "a component entry is a JSON object");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                fail(where + "/" + it.key(), "unknown key \"" + it.key() + "\" in a component");
        if (!c.contains("type") || !c["type"].is_string()) fail(where, "a component needs a \"type\" string");
        const std::string type_name = c["type"].get<std::string>();
        const TypeInfo* type = Registry::instance().find(type_name);
        if (!type) fail(where + "/type", "unknown component type \"" + type_name + "\"");
        if (!type->create) fail(where + "/type", "component type \"" + type_name + "\" cannot be placed in a scene");
        std::unique_ptr<Component> comp = type->create();
        Component* raw = comp.get();
        go.add_component(std::move(comp), nullptr);
        raw->set_type_info(type);
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) fail(where + "/enabled", "expected true or false");
            raw->set_enabled(c["enabled"].get<bool>());
        }
        if (c.contains("fields")) {
            const json& fs = c["fields"];
            if (!fs.is_object()) fail(where + "/fields", "expected an object of field values");
            for (auto it = fs.begin(); it != fs.end(); ++it) {
                const std::string fwhere = where + "/fields/" + it.key();
                const FieldInfo* f = type->field(it.key());
                if (!f) fail(fwhere, type_name + " has no field \"" + it.key() + "\"");
                ctx.self = &go;
                ctx.where = fwhere;
                try {
                    f->read(raw, it.value(), ctx);
                } catch (SceneError& e) {
                    if (e.where.empty()) e.where = ctx.where;
                    if (e.file.empty()) e.file = file;
                    throw;
                } catch (std::exception& e) {
                    fail(ctx.where, e.what());
                }
            }
        }
    }
};

std::string line_col(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

bool SceneLoader::load_text(const std::string& text, const std::string& label, Scene& scene,
                            std::string& error) {
    return load_text_in(text, label, "", scene, error);
}

bool SceneLoader::load_text_in(const std::string& text, const std::string& label, const std::string& base_dir,
                               Scene& scene, std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (json::parse_error& e) {
        error = label + ": " + line_col(text, e.byte > 0 ? e.byte - 1 : 0) + ": malformed JSON (" + e.what() + ")";
        return false;
    }
    Builder b(scene);
    b.base_dir = base_dir;
    try {
        if (!doc.is_object()) throw SceneError{"", "a scene file is a JSON object with \"objects\"", ""};
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                throw SceneError{"/" + it.key(), "unknown key \"" + it.key() + "\" at the top of a scene", ""};
        if (!doc.contains("objects") || !doc["objects"].is_array())
            throw SceneError{"", "a scene file needs an \"objects\" list", ""};
        const json& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i) b.build_object(objs[i], "/objects/" + std::to_string(i), nullptr);
        b.ctx.run_fixups();
    } catch (SceneError& e) {
        error = (e.file.empty() ? label : e.file) + ": at " + (e.where.empty() ? std::string("/") : e.where) + ": " +
                e.message;
        scene.roots_.clear();
        if (Engine::exists()) Engine::current().hierarchy_changed();
        return false;
    }
    return true;
}

bool SceneLoader::load_file(const std::string& path, Scene& scene, std::string& error) {
    bool ok = false;
    const std::string text = read_whole(path, ok);
    if (!ok) {
        error = path + ": cannot be read";
        return false;
    }
    const auto slash = path.rfind('/');
    return load_text_in(text, path, slash == std::string::npos ? "." : path.substr(0, slash), scene, error);
}

}  // namespace engine
