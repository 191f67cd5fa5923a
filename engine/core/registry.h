// The component registry: each script declares its scene fields and bindable operations
// once, in a small table beside the class, and the scene loader wires them by name.
//
//   SKYRUN_COMPONENT(GameManager) {
//       t.field("pnGameOver", &GameManager::pnGameOver);   // Ref<GameObject>: a path or id
//       t.field("time", &GameManager::time);
//       t.op("btn_Next", &GameManager::btn_Next);          // void()
//   }
//   SKYRUN_COMPONENT(LevelSelection) { t.op("btnSelectLevel", &LevelSelection::btnSelectLevel); }  // void(int)
//
//   SKYRUN_ENUM(Mission, {"Mission1", 0}, {"Mission2", 1})  // in a header, beside the enum
//   SKYRUN_RECORD(AdSequence) { t.field("skipFirst", &AdSequence::skipFirst); }  // plain structs
//
// Field values in scene files: numbers, strings, booleans, [x, y(, z(, w))] vectors,
// rotations as [pitch, yaw, roll] degrees, enums by name or value, lists, references to
// objects or components ("Canvas/pnGameOver", "./Child", ".", {"id": "..."}, null),
// asset names (sprites, clips, textures), layer masks (number or list of layers), and
// events: [{"target": "Path", "component": "Type", "call": "op", "arg": 3}].
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

using json = nlohmann::json;

// A fault in scene content, with where it is (filled in by the loader as it unwinds).
struct SceneError {
    std::string where;
    std::string message;
    std::string file;  // the included file it sits in, when not the scene file itself
};

class LoadContext;

// --- assets and small value types --------------------------------------------------------

struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};
struct AnimationClip {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const AnimationClip&, const AnimationClip&) = default;
};
struct LayerMask {
    unsigned bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask all() { return {0xffffffffu}; }
    static LayerMask of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers) m.bits |= 1u << l;
        return m;
    }
};

// --- enums -----------------------------------------------------------------------------

template <class E>
struct EnumTable;  // specialised by SKYRUN_ENUM: static const std::vector<std::pair<std::string, int>>& entries();

template <class E>
concept RegisteredEnum = std::is_enum_v<E> && requires { EnumTable<E>::entries(); };

template <class E>
std::string enum_name(E value) {
    if constexpr (RegisteredEnum<E>) {
        for (auto& [n, v] : EnumTable<E>::entries())
            if (v == static_cast<int>(value)) return n;
    }
    return std::to_string(static_cast<int>(value));
}

// --- operations and events -------------------------------------------------------------

struct OpInfo {
    std::string name;
    bool takes_int = false;
    std::function<void(Component&, int)> call;
};

// One binding of a UI event to a script operation.
struct EventBinding {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    int arg = 0;
};

class Event {
public:
    std::vector<EventBinding> bindings;
    // Extra listeners added in code (tests, engine widgets).
    std::vector<std::function<void()>> listeners;
    void fire() const;
    bool empty() const { return bindings.empty() && listeners.empty(); }
};

// --- field tables ------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    std::function<void(void* object, const json& value, LoadContext& ctx)> read;
};

template <class T, class Enable = void>
struct Codec;  // static void read(const json&, T&, LoadContext&);

template <class T>
struct RecordFields;  // specialised by SKYRUN_RECORD: static void describe(FieldList<T>&)

template <class C>
class FieldList {
public:
    // A member of C or of one of its bases.
    template <class M, class B>
        requires std::is_base_of_v<B, C>
    FieldList& field(std::string name, M B::*member) {
        fields_.push_back(FieldInfo{std::move(name), [member](void* obj, const json& v, LoadContext& ctx) {
                                        Codec<M>::read(v, static_cast<C*>(obj)->*member, ctx);
                                    }});
        return *this;
    }
    // A field read by a custom function (properties, derived settings).
    FieldList& field_fn(std::string name, std::function<void(C&, const json&, LoadContext&)> fn) {
        fields_.push_back(FieldInfo{std::move(name), [fn](void* obj, const json& v, LoadContext& ctx) {
                                        fn(*static_cast<C*>(obj), v, ctx);
                                    }});
        return *this;
    }
    std::vector<FieldInfo>& fields() { return fields_; }

private:
    std::vector<FieldInfo> fields_;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::optional<std::type_index> base_type;  // a registered base class, for its fields and ops
    unsigned char hooks = Component::kAllHooks;  // hooks_of the class

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

template <class C>
class TypeBuilder : public FieldList<C> {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        info_.ops.push_back(OpInfo{std::move(name), false,
                                   [fn](Component& c, int) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        info_.ops.push_back(OpInfo{std::move(name), true,
                                   [fn](Component& c, int a) { (static_cast<C&>(c).*fn)(a); }});
        return *this;
    }
    // Inherit the fields and ops of a registered base class.
    template <class Base>
    TypeBuilder& inherits();

private:
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& instance();

    template <class C>
    bool add(std::string name, void (*describe)(TypeBuilder<C>&)) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(C);
        info->hooks = hooks_of<C>();
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info->create = [] { return std::unique_ptr<Component>(new C()); };
        TypeBuilder<C> b(*info);
        describe(b);
        info->fields = std::move(b.fields());
        return insert(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<const TypeInfo*> all() const;

private:
    bool insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

template <class C>
template <class Base>
TypeBuilder<C>& TypeBuilder<C>::inherits() {
    info_.base_type = std::type_index(typeid(Base));
    return *this;
}

// --- loading context ---------------------------------------------------------------------

// A place in a scene file as a chain of parts ("/objects/3", "/children/0"), shared by
// everything below it: a deep tree costs one short part per object, and the whole path is
// spelled out only when a message needs it.
struct WherePath {
    std::shared_ptr<const WherePath> up;
    std::string part;

    static std::shared_ptr<const WherePath> below(std::shared_ptr<const WherePath> up, std::string part) {
        return std::make_shared<const WherePath>(WherePath{std::move(up), std::move(part)});
    }
    static std::string text(const std::shared_ptr<const WherePath>& at);
};

// What a scene load needs while fields are read: the scene, the object the component sits
// on, the place in the file (for messages), and references to resolve once all is built.
class LoadContext {
public:
    Scene* scene = nullptr;
    GameObject* self = nullptr;
    // The place being read: `object` (the object's entry) followed by `where` (the rest,
    // "/components/0/fields/speed[2]").
    std::shared_ptr<const WherePath> object;
    std::string where;
    std::string file;  // the file being read, when an included one

    std::string full_where() const { return WherePath::text(object) + where; }

    // Deferred until the whole tree exists: fn(target object or null).
    void defer_object(const json& ref, std::function<void(GameObject*)> fn);
    void defer(std::function<void()> fn) { fixups_.push_back({object, where, file, std::move(fn)}); }

    // Resolves a reference now (during fix-ups): null for JSON null, throws for dangling.
    GameObject* resolve(const json& ref) const;
    void run_fixups();

private:
    struct Fixup {
        std::shared_ptr<const WherePath> object;
        std::string where;
        std::string file;
        std::function<void()> fn;
    };
    std::vector<Fixup> fixups_;
};

[[noreturn]] void throw_field_error(const std::string& message);
std::string json_type_name(const json& v);

// A whole number from `lo` to `hi`, checked in 64 bits before anything is narrowed: a
// fraction, a huge integer or a float beyond the range is refused, never wrapped.
long long read_whole_number(const json& v, long long lo, long long hi);
// A number that a float holds (finite, within float range); a double for read_double_number.
float read_float_number(const json& v);
double read_double_number(const json& v);

template <class T>
T read_whole_as(const json& v) {
    constexpr long long lo = static_cast<long long>(std::numeric_limits<T>::min());
    constexpr long long hi = std::numeric_limits<T>::max() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                                 ? std::numeric_limits<long long>::max()
                                 : static_cast<long long>(std::numeric_limits<T>::max());
    return static_cast<T>(read_whole_number(v, lo, hi));
}

// --- codecs ------------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static void read(const json& v, bool& out, LoadContext&) {
        if (!v.is_boolean()) throw_field_error("expected true or false, found " + json_type_name(v));
        out = v.get<bool>();
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const json& v, T& out, LoadContext&) { out = read_whole_as<T>(v); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const json& v, T& out, LoadContext&) {
        if constexpr (std::is_same_v<T, float>)
            out = read_float_number(v);
        else
            out = static_cast<T>(read_double_number(v));
    }
};

template <>
struct Codec<std::string> {
    static void read(const json& v, std::string& out, LoadContext&) {
        if (!v.is_string()) throw_field_error("expected a string, found " + json_type_name(v));
        out = v.get<std::string>();
    }
};

template <int N>
void read_floats(const json& v, float* out) {
    if (!v.is_array() || v.size() != N)
        throw_field_error("expected an array of " + std::to_string(N) + " numbers, found " + json_type_name(v));
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) throw_field_error("expected numbers in the array");
        out[i] = read_float_number(v[i]);
    }
}

template <>
struct Codec<vec2> {
    static void read(const json& v, vec2& out, LoadContext&) { read_floats<2>(v, &out.x); }
};
template <>
struct Codec<vec3> {
    static void read(const json& v, vec3& out, LoadContext&) { read_floats<3>(v, &out.x); }
};
template <>
struct Codec<vec4> {
    static void read(const json& v, vec4& out, LoadContext&) { read_floats<4>(v, &out.x); }
};
template <>
struct Codec<quat> {
    static void read(const json& v, quat& out, LoadContext&) {
        vec3 e;
        read_floats<3>(v, &e.x);
        out = euler_to_quat(e);
    }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const json& v, E& out, LoadContext&) {
        if (v.is_number_integer()) {
            out = static_cast<E>(read_whole_as<std::underlying_type_t<E>>(v));
            return;
        }
        if constexpr (RegisteredEnum<E>) {
            if (v.is_string()) {
                const auto s = v.get<std::string>();
                for (auto& [n, val] : EnumTable<E>::entries())
                    if (n == s) {
                        out = static_cast<E>(val);
                        return;
                    }
                std::string names;
                for (auto& [n, val] : EnumTable<E>::entries()) names += (names.empty() ? "" : ", ") + n;
                throw_field_error("unknown value \"" + s + "\" (one of: " + names + ")");
            }
        }
        throw_field_error("expected an enumeration name or number, found " + json_type_name(v));
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(const json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) throw_field_error("expected a list, found " + json_type_name(v));
        out.clear();
        out.resize(v.size());
        const std::string base = ctx.where;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.where = base + "[" + std::to_string(i) + "]";
            Codec<T>::read(v[i], out[i], ctx);
        }
        ctx.where = base;
    }
};

template <>
struct Codec<Ref<GameObject>> {
    static void read(const json& v, Ref<GameObject>& out, LoadContext& ctx) {
        ctx.defer_object(v, [&out](GameObject* g) { out = g; });
    }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const json& v, Ref<T>& out, LoadContext& ctx) {
        ctx.defer_object(v, [&out, v](GameObject* g) {
            if (!g) {
                out = nullptr;
                return;
            }
            T* c = g->get_component<T>();
            if (!c) throw_field_error("object '" + g->path() + "' has no component of the type this field needs");
            out = c;
        });
    }
};

template <>
struct Codec<Sprite> {
    static void read(const json& v, Sprite& out, LoadContext&) {
        if (v.is_null()) return void(out = {});
        if (!v.is_string()) throw_field_error("expected a sprite name");
        out.name = v.get<std::string>();
    }
};
template <>
struct Codec<AudioClip> {
    static void read(const json& v, AudioClip& out, LoadContext&) {
        if (v.is_null()) return void(out = {});
        if (!v.is_string()) throw_field_error("expected a sound clip name");
        out.name = v.get<std::string>();
    }
};
template <>
struct Codec<AnimationClip> {
    static void read(const json& v, AnimationClip& out, LoadContext&) {
        if (v.is_null()) return void(out = {});
        if (!v.is_string()) throw_field_error("expected an animation clip name");
        out.name = v.get<std::string>();
    }
};
template <>
struct Codec<LayerMask> {
    static void read(const json& v, LayerMask& out, LoadContext&);
};
template <>
struct Codec<Event> {
    static void read(const json& v, Event& out, LoadContext& ctx);
};

template <class T>
struct Codec<T, std::enable_if_t<requires { RecordFields<T>::describe; }>> {
    static void read(const json& v, T& out, LoadContext& ctx) {
        static const std::vector<FieldInfo> fields = [] {
            FieldList<T> list;
            RecordFields<T>::describe(list);
            return list.fields();
        }();
        if (!v.is_object()) throw_field_error("expected an object, found " + json_type_name(v));
        const std::string base = ctx.where;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const FieldInfo* f = nullptr;
            for (auto& fi : fields)
                if (fi.name == it.key()) f = &fi;
            ctx.where = base + "/" + it.key();
            if (!f) throw_field_error("unknown field \"" + it.key() + "\"");
            f->read(&out, it.value(), ctx);
        }
        ctx.where = base;
    }
};

}  // namespace engine

#define SKYRUN_CAT2(a, b) a##b
#define SKYRUN_CAT(a, b) SKYRUN_CAT2(a, b)

// Registers a component type under its C++ name ("GameManager", "Level_1::Parking").
#define SKYRUN_COMPONENT(Class) SKYRUN_COMPONENT_AS(Class, #Class)
#define SKYRUN_COMPONENT_AS(Class, Name) SKYRUN_COMPONENT_I(Class, Name, SKYRUN_CAT(skyrun_describe_, __LINE__))
#define SKYRUN_COMPONENT_I(Class, Name, Fn)                                                       \
    static void Fn(::engine::TypeBuilder<Class>& t);                                              \
    [[maybe_unused]] static const bool SKYRUN_CAT(Fn, _registered) =                              \
        ::engine::Registry::instance().add<Class>(Name, &Fn);                                     \
    static void Fn([[maybe_unused]] ::engine::TypeBuilder<Class>& t)

// At global scope, after the enum.
#define SKYRUN_ENUM(Type, ...)                                                                    \
    template <>                                                                                   \
    struct engine::EnumTable<Type> {                                                              \
        static const std::vector<std::pair<std::string, int>>& entries() {                        \
            static const std::vector<std::pair<std::string, int>> e = {__VA_ARGS__};              \
            return e;                                                                             \
        }                                                                                         \
    };

// At global scope, after the struct; followed by the body that lists its fields.
#define SKYRUN_RECORD(Type)                                                                       \
    template <>                                                                                   \
    struct engine::RecordFields<Type> {                                                           \
        static void describe(::engine::FieldList<Type>& t);                                       \
    };                                                                                            \
    inline void engine::RecordFields<Type>::describe([[maybe_unused]] ::engine::FieldList<Type>& t)
