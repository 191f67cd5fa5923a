/*
 * Keeps the table of registered component types and turns JSON scene values into typed fields,
 * layer masks and event bindings. Reading runs in two passes: codecs check and store plain values
 * at once, while references go through LoadContext::defer_object and wait until run_fixups, when
 * the objects they name can be found. Bad content leaves by throwing SceneError, whose place in
 * the scene is added further up. Type and operation pointers handed out by the registry are kept
 * in event bindings, and Event::fire later calls through them.
 */
#include "engine/core/registry.h"

#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

// The static is built on the first call, so registrations that run as static initialisers in
// different source files can reach it in whatever order they happen to start.
Registry& Registry::instance() {
    static Registry r;
    return r;
}

// Takes ownership. On a duplicate name the new TypeInfo is dropped and the first one stays in
// force. The maps hold raw pointers, which stay valid when types_ grows because each TypeInfo has
// its own heap allocation.
bool Registry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo* raw = info.get();
    if (by_name_.count(raw->name)) {
        log_error("registry: component type '" + raw->name + "' registered twice");
        return false;
    }
    by_name_.emplace(raw->name, raw);
    // emplace keeps an existing entry, so a class registered under two names is found by type as
    // the first of them.
    by_type_.emplace(raw->type, raw);
    types_.push_back(std::move(info));
    return true;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

// Own fields are searched first, so a type can replace a field of its base. The base is looked up
// at query time, because it may be registered after the derived type; an unregistered base just
// ends the search.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    if (base_type)
        if (const TypeInfo* b = Registry::instance().find(*base_type)) return b->field(n);
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    if (base_type)
        if (const TypeInfo* b = Registry::instance().find(*base_type)) return b->op(n);
    return nullptr;
}

void Event::fire() const {
    // Copy first: a handler may rewire or destroy the widget that fired.
    const auto bindings_copy = bindings;
    // Both lists are copied before the first handler runs, so neither loop touches the Event again
    // even if a handler destroys it.
    const auto listeners_copy = listeners;
    // The target is tested right before its own call, since an earlier binding may have destroyed
    // it. Its Ref then reads null and the binding is skipped.
    for (auto& b : bindings_copy)
        if (Component* c = b.target.get()) b.op->call(*c, b.arg);
    for (auto& l : listeners_copy) l();
}

void throw_field_error(const std::string& message) { throw SceneError{"", message, ""}; }

std::string json_type_name(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    // Integers must be tested before is_number, which is true for them as well.
    if (v.is_number_integer()) return "a whole number";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    return "an object";
}

// Walks from the innermost part up to the root, then joins in reverse: "/children/0" below
// "/objects/3" gives "/objects/3/children/0". A null chain gives an empty string.
std::string WherePath::text(const std::shared_ptr<const WherePath>& at) {
    std::vector<const std::string*> parts;
    size_t n = 0;
    for (const WherePath* p = at.get(); p; p = p->up.get()) {
        parts.push_back(&p->part);
        n += p->part.size();
    }
    std::string out;
    out.reserve(n);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += **it;
    return out;
}

long long read_whole_number(const json& v, long long lo, long long hi) {
    auto out_of_range = [&] {
        throw_field_error("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                          ", found " + v.dump());
    };
    long long n = 0;
    // Unsigned values go first because is_number_integer accepts them too, and reading one above
    // the long long maximum as signed would change its value. The test for a negative hi keeps the
    // cast of hi from turning it into a huge limit.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (hi < 0 || u > static_cast<unsigned long long>(hi)) out_of_range();
        n = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        n = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float with no fraction counts as whole: 3.0 is read as 3, while 2.5 is refused.
        if (!std::isfinite(d) || d != std::trunc(d)) throw_field_error("expected a whole number, found " + v.dump());
        // 2^63 is the first double past long long; only then is the cast defined.
        if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) out_of_range();
        n = static_cast<long long>(d);
    } else {
        throw_field_error("expected a whole number, found " + json_type_name(v));
    }
    if (n < lo || n > hi) out_of_range();
    return n;
}

double read_double_number(const json& v) {
    if (!v.is_number()) throw_field_error("expected a number, found " + json_type_name(v));
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw_field_error("expected a finite number, found " + v.dump());
    return d;
}

float read_float_number(const json& v) {
    const double d = read_double_number(v);
    // A finite double can still be beyond a float: 1e39 is refused here, before the cast.
    if (d > FLT_MAX || d < -FLT_MAX) throw_field_error("a number too large for this field: " + v.dump());
    return static_cast<float>(d);
}

void LoadContext::defer_object(const json& ref, std::function<void(GameObject*)> fn) {
    GameObject* self_obj = self;
    json r = ref;
    // Syntax is checked now so the message points at the field; the target is found later.
    if (!(r.is_null() || r.is_string() || (r.is_object() && r.size() == 1 && r.contains("id") && r["id"].is_string())))
        throw_field_error("expected a reference: a path string, {\"id\": \"...\"} or null; found " + json_type_name(r));
    // The place and the owning object are stored with the fix-up, as the context has moved on by
    // the time it runs. self is swapped in only for resolve, which needs it for "." and "./"
    // paths, and is restored on both the normal and the throwing path. The lambda holds this, so
    // the context must stay at the same address until run_fixups.
    fixups_.push_back({object, where, file, [this, r, fn, self_obj] {
                           GameObject* saved = self;
                           self = self_obj;
                           GameObject* g = nullptr;
                           try {
                               g = resolve(r);
                           } catch (...) {
                               self = saved;
                               throw;
                           }
                           self = saved;
                           fn(g);
                       }});
}

// Relies on the shape check in defer_object: r["id"] on a const object must not be asked for a
// missing key. Null and the empty string both mean no target, whereas a path or id that finds
// nothing throws. "./A/B" looks up "A/B" from self.
GameObject* LoadContext::resolve(const json& r) const {
    if (r.is_null()) return nullptr;
    if (r.is_object()) {
        const std::string id = r["id"].get<std::string>();
        GameObject* g = scene->find_by_id(id);
        if (!g) throw_field_error("no object with id \"" + id + "\"");
        return g;
    }
    const std::string path = r.get<std::string>();
    if (path.empty()) return nullptr;
    GameObject* g = nullptr;
    if (path == ".")
        g = self;
    else if (path.rfind("./", 0) == 0)
        g = self ? self->find(path.substr(2)) : nullptr;
    else
        g = scene->find(path);
    if (!g) throw_field_error("no object at path \"" + path + "\"");
    return g;
}

void LoadContext::run_fixups() {
    // Fix-ups may add fix-ups (events inside records); walk by index.
    for (size_t i = 0; i < fixups_.size(); ++i) {
        // Restoring the place lets fix-ups added by this one, and any error it throws, carry the
        // right location.
        object = fixups_[i].object;
        where = fixups_[i].where;
        file = fixups_[i].file;
        // Copied out because a nested defer can reallocate fixups_ and would destroy the function
        // while it runs.
        auto fn = fixups_[i].fn;
        try {
            fn();
        } catch (SceneError& e) {
            // Only blanks are filled, so a location set nearer the fault is kept.
            if (e.where.empty()) e.where = full_where();
            if (e.file.empty()) e.file = file;
            throw;
        }
    }
    fixups_.clear();
}

void Codec<LayerMask>::read(const json& v, LayerMask& out, LoadContext&) {
    if (v.is_number_unsigned() || v.is_number_integer()) {
        // 32 bits, written signed (-1: every layer) or unsigned.
        out.bits = static_cast<unsigned>(read_whole_number(v, -0x80000000LL, 0xffffffffLL));
        return;
    }
    if (v.is_array()) {
        out.bits = 0;
        for (auto& l : v) {
            if (!l.is_number_integer() || l.get<long long>() < 0 || l.get<long long>() > 31 ||
                (l.is_number_unsigned() && l.get<unsigned long long>() > 31))
                throw_field_error("a layer mask lists layers 0 to 31");
            // Each layer sets its own bit: [0, 3] gives 1 | 8 = 9. Repeats change nothing, and an
            // empty list leaves the mask at 0.
            out.bits |= 1u << l.get<int>();
        }
        return;
    }
    throw_field_error("expected a layer mask (a number or a list of layers), found " + json_type_name(v));
}

void Codec<Event>::read(const json& v, Event& out, LoadContext& ctx) {
    if (!v.is_array()) throw_field_error("expected a list of event bindings, found " + json_type_name(v));
    // Sized once up front, because the deferred lambdas below keep references to the slots. The
    // Event must not be moved, nor its bindings resized, until the fix-ups have run.
    out.bindings.assign(v.size(), EventBinding{});
    const std::string base = ctx.where;
    for (size_t i = 0; i < v.size(); ++i) {
        // Not restored when something throws, so where still names the failing binding.
        ctx.where = base + "[" + std::to_string(i) + "]";
        const json& b = v[i];
        if (!b.is_object()) throw_field_error("an event binding is an object {target, component, call, arg}");
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "call" && it.key() != "arg")
                throw_field_error("unknown key \"" + it.key() + "\" in an event binding");
        if (!b.contains("component") || !b["component"].is_string())
            throw_field_error("an event binding needs \"component\": the script type");
        if (!b.contains("call") || !b["call"].is_string())
            throw_field_error("an event binding needs \"call\": the operation name");
        const std::string type_name = b["component"].get<std::string>();
        const TypeInfo* type = Registry::instance().find(type_name);
        if (!type) throw_field_error("unknown component type \"" + type_name + "\"");
        const std::string call = b["call"].get<std::string>();
        const OpInfo* op = type->op(call);
        if (!op) throw_field_error(type_name + " has no bindable operation \"" + call + "\"");
        const bool has_arg = b.contains("arg");
        // Stricter than read_whole_number: a float such as 3.0 is refused here even though it is
        // whole.
        if (has_arg && !b["arg"].is_number_integer())
            throw_field_error("an event's \"arg\" is a whole number");
        if (has_arg && !op->takes_int) throw_field_error(type_name + "." + call + " takes no argument");
        if (!has_arg && op->takes_int)
            throw_field_error(type_name + "." + call + " takes a whole-number argument: add \"arg\"");
        EventBinding& slot = out.bindings[i];
        slot.op = op;
        slot.arg = 0;
        if (has_arg) {
            try {
                slot.arg = read_whole_as<int>(b["arg"]);
            } catch (SceneError& e) {
                throw_field_error("an event's \"arg\": " + e.message);
            }
        }
        // With no "target" the binding points at the object that holds the event.
        const json target = b.contains("target") ? b["target"] : json(".");
        ctx.defer_object(target, [&slot, type, type_name](GameObject* g) {
            if (!g) throw_field_error("an event binding needs a target object");
            for (auto& c : g->components()) {
                // Climbs the registered bases of each component, so a binding that names a base
                // type also matches a derived component. The first matching component wins.
                for (const TypeInfo* t = c->type_info(); t;
                     t = t->base_type ? Registry::instance().find(*t->base_type) : nullptr)
                    if (t == type) {
                        slot.target = c.get();
                        return;
                    }
            }
            throw_field_error("object '" + g->path() + "' has no " + type_name + " component");
        });
    }
    ctx.where = base;
}

}  // namespace engine
