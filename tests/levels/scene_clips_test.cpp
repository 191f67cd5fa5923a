// Every clip the scenes name exists: each sound clip (an AudioSource's "clip", and every
// other component field that holds a sound clip) is one that tools/make_sounds writes, and
// each animation clip is one the animation player has. Walks every scene of
// scenes/build.json and every file it includes, and names the scene, file, object and field
// of each clip that is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/fx/animation.h"
#include "support/engine_fixture.h"
#include "support/process.h"

namespace scene_clips {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kScenesDir = SKYRUN_SCENES_DIR;
const fs::path kBuildDir = fs::path(SKYRUN_BINARY).parent_path();

// --- what make_sounds writes ----------------------------------------------------------------

struct SoundList {
    std::set<std::string> names;
    std::string from;  // where the list came from, for messages
};

// The clips make_sounds writes, as it lists them itself; a build without it (no SDL2,
// headless only) has only the sounds folder it may have left, or nothing.
SoundList sounds_made() {
    SoundList list;
    const fs::path tool = kBuildDir / "skyrun_make_sounds";
    std::error_code ec;
    if (fs::exists(tool, ec)) {
        const auto r = skyrun_test::run_process({tool.string(), "--list"});
        EXPECT_EQ(r.status, 0) << tool << " --list: " << r.err;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) list.names.insert(line);
        list.from = tool.string() + " --list";
        return list;
    }
    for (const auto& e : fs::directory_iterator(kBuildDir / "assets" / "sounds", ec))
        if (e.path().extension() == ".wav") list.names.insert(e.path().stem().string());
    list.from = (kBuildDir / "assets" / "sounds").string();
    return list;
}

// --- which fields hold clips ----------------------------------------------------------------

enum class Kind { Other, Sound, Animation };

// What a field holds, found by handing its reader a number: the clip readers refuse it with
// their own words. A list of clips is found the same way, one level down.
class FieldKinds {
public:
    FieldKinds() : probe_("clip probe", -1) {}

    Kind of(const engine::TypeInfo& type, const std::string& field) {
        const std::string key = type.name + "." + field;
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        Kind k = Kind::Other;
        if (const engine::FieldInfo* f = type.field(field); f && type.create) {
            k = refusal(type, *f, json(0));
            if (k == Kind::Other) k = refusal(type, *f, json::array({0}));
        }
        return cache_[key] = k;
    }

private:
    Kind refusal(const engine::TypeInfo& type, const engine::FieldInfo& f, const json& value) {
        engine::GameObject& go = probe_.create_object("Probe");
        engine::Component& c = go.add_component(type.create(), nullptr);
        engine::LoadContext ctx;
        ctx.scene = &probe_;
        ctx.self = &go;
        try {
            f.read(&c, value, ctx);
        } catch (const engine::SceneError& e) {
            if (e.message == "expected a sound clip name") return Kind::Sound;
            if (e.message == "expected an animation clip name") return Kind::Animation;
        } catch (const std::exception&) {
        }
        return Kind::Other;
    }

    engine::Scene probe_;  // never awake: nothing made here runs
    std::map<std::string, Kind> cache_;
};

// --- the scenes -----------------------------------------------------------------------------

struct ClipUse {
    Kind kind;
    std::string clip;
    std::string where;  // scene (file): object path, Type.field
};

class Walker {
public:
    Walker(FieldKinds& kinds, std::vector<ClipUse>& uses) : kinds_(kinds), uses_(uses) {}

    void scene(const std::string& name, const std::string& file) {
        scene_ = name;
        objects(read(file), fs::path(file).parent_path().string(), file, "");
    }

    std::vector<std::string> errors;

private:
    json read(const std::string& file) {
        try {
            return json::parse(skyrun_test::read_text(file));
        } catch (const std::exception& e) {
            errors.push_back(file + ": " + e.what());
            return json::object();
        }
    }

    void objects(const json& doc, const std::string& dir, const std::string& file, const std::string& parent) {
        if (!doc.contains("objects")) return errors.push_back(file + ": no objects");
        for (const json& o : doc["objects"]) object(o, dir, file, parent);
    }

    void object(const json& o, const std::string& dir, const std::string& file, const std::string& parent) {
        if (o.contains("include")) {
            const std::string inc = dir + "/" + o["include"].get<std::string>();
            return objects(read(inc), dir, inc, parent);
        }
        const std::string path = (parent.empty() ? "" : parent + "/") + o.value("name", std::string("?"));
        for (const json& c : o.value("components", json::array())) component(c, file, path);
        for (const json& child : o.value("children", json::array())) object(child, dir, file, path);
    }

    void component(const json& c, const std::string& file, const std::string& path) {
        const std::string type_name = c.value("type", std::string());
        const engine::TypeInfo* type = engine::Registry::instance().find(type_name);
        if (!type) return errors.push_back(file + ": " + path + ": unknown type " + type_name);
        const json fields = c.value("fields", json::object());
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const json& v = it.value();
            const bool named = v.is_string() || (v.is_array() && !v.empty() && v[0].is_string());
            if (!named) continue;  // a clip is named by a string (or a list of them)
            const Kind k = kinds_.of(*type, it.key());
            if (k == Kind::Other) continue;
            const std::string where = scene_ + " (" + fs::path(file).lexically_relative(kScenesDir).string() +
                                      "): " + path + ", " + type_name + "." + it.key();
            if (v.is_string()) {
                uses_.push_back({k, v.get<std::string>(), where});
            } else {
                for (const json& e : v)
                    if (e.is_string()) uses_.push_back({k, e.get<std::string>(), where});
            }
        }
    }

    FieldKinds& kinds_;
    std::vector<ClipUse>& uses_;
    std::string scene_;
};

class SceneClips : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(kScenesDir + "/build.json", err)) << err;
        Walker walk(kinds, uses);
        for (const auto& src : eng().build_order()) walk.scene(src.name, src.file);
        for (const auto& e : walk.errors) ADD_FAILURE() << e;
    }
    std::vector<const ClipUse*> of(Kind k) const {
        std::vector<const ClipUse*> out;
        for (const auto& u : uses)
            if (u.kind == k) out.push_back(&u);
        return out;
    }
    FieldKinds kinds;
    std::vector<ClipUse> uses;
};

// The walk sees what it must: clip fields are told from other fields, and the game's scenes
// do name clips (so the checks below are not empty).
TEST_F(SceneClips, TheWalkTellsClipFieldsAndFindsTheScenesClips) {
    auto kind = [&](const char* type, const char* field) {
        const engine::TypeInfo* t = engine::Registry::instance().find(type);
        EXPECT_NE(t, nullptr) << type;
        return t ? kinds.of(*t, field) : Kind::Other;
    };
    EXPECT_EQ(kind("AudioSource", "clip"), Kind::Sound);
    EXPECT_EQ(kind("MainMenuUI", "BtnClickClip"), Kind::Sound);
    EXPECT_EQ(kind("TriggerSound", "clip"), Kind::Sound);
    EXPECT_EQ(kind("ShownSound", "clip"), Kind::Sound);
    EXPECT_EQ(kind("FrontEndMusic", "clip"), Kind::Sound);
    EXPECT_EQ(kind("Animation", "clip"), Kind::Animation);
    EXPECT_EQ(kind("PlayerFollower", "Idle"), Kind::Animation);
    EXPECT_EQ(kind("AudioSource", "volume"), Kind::Other);
    EXPECT_EQ(kind("TriggerSound", "tag"), Kind::Other);
    EXPECT_EQ(kind("FrontEndMusic", "scenes"), Kind::Other) << "scene names are not clips";
    EXPECT_EQ(kind("Text", "text"), Kind::Other);

    std::set<std::string> scenes_with_sound;
    for (const ClipUse* u : of(Kind::Sound)) scenes_with_sound.insert(u->where.substr(0, u->where.find(' ')));
    for (const char* s : {"Consent", "Splash", "MainMenu", "LoadingScene", "GamePlay"})
        EXPECT_TRUE(scenes_with_sound.count(s)) << s << " names no sound clip";
    bool level_file = false;
    for (const ClipUse* u : of(Kind::Sound))
        level_file = level_file || u->where.find("GamePlay/level_") != std::string::npos;
    EXPECT_TRUE(level_file) << "the level files included by GamePlay are walked";
}

TEST_F(SceneClips, EverySoundClipIsOneMakeSoundsWrites) {
    const SoundList made = sounds_made();
    if (made.names.empty())
        GTEST_SKIP() << "this build makes no sounds (" << made.from << ": none; SDL2 missing?)";
    EXPECT_TRUE(made.names.count("button_click")) << "the list from " << made.from << " is the game's";
    std::string known;
    for (const auto& n : made.names) known += (known.empty() ? "" : " ") + n;
    int checked = 0;
    for (const ClipUse* u : of(Kind::Sound)) {
        ++checked;
        EXPECT_TRUE(made.names.count(u->clip))
            << u->where << ": no sound clip \"" << u->clip << "\"; make_sounds writes: " << known;
    }
    EXPECT_GT(checked, 10);
}

// What the game loads is the build's sounds folder: it holds every clip make_sounds lists.
TEST_F(SceneClips, TheBuildsSoundsFolderHoldsEveryListedClip) {
    const fs::path tool = kBuildDir / "skyrun_make_sounds";
    if (!fs::exists(tool)) GTEST_SKIP() << "this build makes no sounds (no " << tool << ")";
    const SoundList made = sounds_made();
    for (const auto& n : made.names)
        EXPECT_TRUE(fs::exists(kBuildDir / "assets" / "sounds" / (n + ".wav")))
            << n << ".wav is not in the build's sounds";
}

// The animation player plays only clips it has a length for (register_animation_clip); a
// name it has never been given plays as a bare clock that moves nothing.
TEST_F(SceneClips, EveryAnimationClipIsOneThePlayerHas) {
    for (const ClipUse* u : of(Kind::Animation))
        EXPECT_TRUE(engine::find_animation_clip(u->clip))
            << u->where << ": no animation clip \"" << u->clip << "\" (nothing registers one of that name)";
}

}  // namespace
}  // namespace scene_clips
