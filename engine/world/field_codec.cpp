// Field codecs: checks, reads and writes of the scalar kinds.
#include "engine/world/field_codec.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/text.h"
#include "engine/data/limits.h"
#include "engine/world/component.h"
#include "engine/world/registry.h"

namespace lt {

// Judges JSON values against the registered field kinds, converts accepted ones to C++ values and
// writes them back for dumps. check_scalar is the gate: the read functions index and convert
// without looking again, so they rely on it having returned nullopt for the same value. Its errors
// pair kind_text, what was wanted, with describe_json, what was found. The codecs that write
// floats all go through float_json, which turns infinities and NaN into null.
json float_json(float value) {
    if (!std::isfinite(value)) return nullptr;
    // Going through the shortest text keeps the float's rounding noise out of the dump: 0.1f
    // widened straight to double would print as 0.10000000149011612, this way it prints as 0.1.
    return std::strtod(shortest_float(value).c_str(), nullptr);
}

std::string describe_json(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            std::string s = v.get<std::string>();
            // A string over 40 bytes keeps its first 37 and gains three dots, so an error message
            // stays short whatever the data holds.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "\"" + s + "\"";
        }
        case json::value_t::array: return "an array of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return v.dump();
        default: return "a value";
    }
}

// The wording has to read well after "expected " and after "an array of ". For an enumeration
// f.enum_info must be set, because its names are listed.
std::string kind_text(FieldKind kind, const FieldInfo& f) {
    switch (kind) {
        case FieldKind::integer: return "an integer";
        case FieldKind::real: return "a number";
        case FieldKind::boolean: return "true or false";
        case FieldKind::string: return "a string";
        case FieldKind::vec2: return "[x, y]";
        case FieldKind::vec3: return "[x, y, z]";
        case FieldKind::vec4: return "[x, y, z, w]";
        case FieldKind::rotation: return "Euler degrees [x, y, z]";
        case FieldKind::color: return "a colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"";
        case FieldKind::enumeration: {
            std::string t = "one of";
            // Starts as a space and becomes a comma after the first name: the names low and high
            // give "one of low, high".
            const char* sep = " ";
            for (const auto& [name, value] : f.enum_info->values) {
                t += sep + name;
                sep = ", ";
            }
            return t;
        }
        case FieldKind::layer_mask: return "a list of layer names or an integer mask";
        case FieldKind::object: return "an object path or null";
        case FieldKind::component: return "the path of an object with a component of the field's type, or null";
        case FieldKind::template_ref: return "a template id or null";
        case FieldKind::call: return "{\"target\": <object path>, \"method\": <operation>} or null";
    }
    return "a value";
}

// A real array fixed at 3 gives "an array of 3 of a number"; without a fixed size the count is
// left out.
std::string FieldInfo::expected() const {
    if (!is_array) return kind_text(kind, *this);
    std::string t = "an array";
    if (fixed_size >= 0) t += " of " + std::to_string(fixed_size);
    return t + " of " + kind_text(kind, *this);
}

namespace {

// A number that reads as a finite 32-bit float: 1e39 would become infinity.
bool is_number(const json& v) {
    // Only a JSON float can be out of range. The largest 64-bit integer, about 1.8e19, is far
    // below the float limit of about 3.4e38, so integers pass below.
    if (v.is_number_float()) return std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
    return v.is_number();
}

bool numbers(const json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& x : v)
        if (!is_number(x)) return false;
    return true;
}

// Integers beyond 64 bits arrive as unsigned; below -2^63 they are floats and never integers.
std::optional<std::int64_t> integer_of(const json& v) {
    // The library also reports unsigned numbers as integers, so this test must come first; a value
    // of 2^63 or more has no signed form and gives nullopt.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// Takes 64 bits so that the range is tested before anything is narrowed.
bool fits_int32(std::int64_t x) {
    return x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max();
}

// For an array of numbers: the first that does not fit a 32-bit float, or nullopt.
std::optional<std::string> float_overflow(const json& v) {
    if (!v.is_array()) return std::nullopt;
    // Elements that are not numbers are passed over here; the shape check in numbers() rejects
    // them.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].is_number() && !is_number(v[i]))
            return "element " + std::to_string(i) + ": " + v[i].dump() +
                   " does not fit a 32-bit float (within 3.4e38 either way)";
    return std::nullopt;
}

// A text too long for its place, or nullopt.
std::optional<std::string> too_long(const std::string& s) {
    if (s.size() <= limits::kMaxStringBytes) return std::nullopt;
    return "a string of " + std::to_string(s.size()) + " bytes, more than the " +
           std::to_string(limits::kMaxStringBytes) + " allowed";
}

bool hex_colour(const std::string& s) {
    // Seven characters are "#rrggbb", nine add two digits of alpha.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // The cast is needed because isxdigit is undefined for a negative char, which bytes above 127
    // can be.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Reads the two digits starting at index at, in a string hex_colour has accepted: "80" is 128,
// giving about 0.502.
float hex_byte(const std::string& s, std::size_t at) {
    return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
}

}  // namespace

namespace codec {

// Returns nullopt when the value may be read as this kind, else the error text. What depends on
// the scene (layers, objects, templates, calls) is asked of c, and only after the value's own form
// has passed. For an array field this runs once per element, with the array's own f.
std::optional<std::string> check_scalar(FieldKind kind, const json& v, const FieldInfo& f, FieldChecker& c) {
    auto fail = [&] { return std::optional<std::string>("expected " + kind_text(kind, f) + ", found " + describe_json(v)); };
    switch (kind) {
        case FieldKind::integer:
            if (v.is_number_integer()) {
                // 3000000000 is an integer but too wide, so it gets the 32-bit message; 1.0 is a
                // JSON float and is refused by the fail() below.
                if (const auto x = integer_of(v); x && fits_int32(*x)) return std::nullopt;
                return "expected a 32-bit integer, found " + v.dump();
            }
            return fail();
        case FieldKind::real:
            if (v.is_number() && !is_number(v))
                return "expected a number that fits a 32-bit float (within 3.4e38 either way), found " + describe_json(v);
            return is_number(v) ? std::nullopt : fail();
        case FieldKind::boolean: return v.is_boolean() ? std::nullopt : fail();
        case FieldKind::string:
            if (!v.is_string()) return fail();
            return too_long(v.get_ref<const std::string&>());
        case FieldKind::vec2:
            // Overflow is asked about before shape in all the vector kinds. Otherwise [1, 1e39]
            // would be reported as a wrong shape, "found an array of 2", instead of naming element
            // 1.
            if (auto e = float_overflow(v)) return e;
            return numbers(v, 2) ? std::nullopt : fail();
        case FieldKind::vec3:
        case FieldKind::rotation:
            if (auto e = float_overflow(v)) return e;
            return numbers(v, 3) ? std::nullopt : fail();
        case FieldKind::vec4:
            if (auto e = float_overflow(v)) return e;
            return numbers(v, 4) ? std::nullopt : fail();
        case FieldKind::color:
            if (auto e = float_overflow(v)) return e;
            if (numbers(v, 3) || numbers(v, 4)) return std::nullopt;
            if (v.is_string() && hex_colour(v.get<std::string>())) return std::nullopt;
            return fail();
        case FieldKind::enumeration:
            if (v.is_string() && f.enum_info->value_of(v.get<std::string>())) return std::nullopt;
            // A number is accepted only if it belongs to one of the listed values, so a read
            // cannot produce an enumerator the table lacks.
            if (const auto x = integer_of(v); x && fits_int32(*x) && f.enum_info->name_of(static_cast<int>(*x)))
                return std::nullopt;
            return fail();
        case FieldKind::layer_mask:
            if (v.is_number_integer()) {
                // Bits as an unsigned mask, or a negative one such as -1 for every layer.
                const auto x = integer_of(v);
                // The range runs from -2^31 to 2^32 - 1, so both -1 and 4294967295 are accepted,
                // and both read as all 32 bits set.
                if (x && *x >= std::numeric_limits<std::int32_t>::min() && *x <= std::numeric_limits<std::uint32_t>::max())
                    return std::nullopt;
                return "expected a 32-bit layer mask, found " + v.dump();
            }
            if (v.is_array()) {
                for (const auto& x : v) {
                    if (!x.is_string()) return fail();
                    // The length is checked before the name reaches the checker, which may have to
                    // find a free layer for a new name.
                    if (x.get_ref<const std::string&>().size() > limits::kMaxNameBytes)
                        return "a layer name longer than " + std::to_string(limits::kMaxNameBytes) + " bytes";
                    if (!c.layer(x.get<std::string>()))
                        return "unknown layer " + describe_json(x) + " (no free layer left)";
                }
                return std::nullopt;
            }
            return fail();
        case FieldKind::object:
        case FieldKind::component:
            // Null means "no reference" and is an error only for a required field.
            if (v.is_null()) return f.required ? std::optional<std::string>("a reference is required, found null") : std::nullopt;
            if (!v.is_string()) return fail();
            if (auto e = too_long(v.get_ref<const std::string&>())) return e;
            // The field goes along because the checker needs more than the path: for a component
            // field, component_type tells which component is wanted.
            return c.object(v.get<std::string>(), f);
        case FieldKind::template_ref:
            if (v.is_null()) return f.required ? std::optional<std::string>("a template is required, found null") : std::nullopt;
            if (!v.is_string()) return fail();
            return c.template_ref(v.get<std::string>());
        case FieldKind::call: {
            if (v.is_null()) return std::nullopt;
            // Exactly two keys, both of them known, so a misspelt or extra key is refused. The
            // contains tests must precede the indexing: looking up an absent key in a const json
            // is undefined.
            if (!v.is_object() || v.size() != 2 || !v.contains("target") || !v["target"].is_string() ||
                !v.contains("method") || !v["method"].is_string())
                return fail();
            if (auto e = too_long(v["target"].get_ref<const std::string&>())) return "target: " + *e;
            if (auto e = too_long(v["method"].get_ref<const std::string&>())) return "method: " + *e;
            return c.call(v["target"].get<std::string>(), v["method"].get<std::string>());
        }
    }
    // Every listed kind returns above; this is reached only by a value outside the enumeration.
    return fail();
}

}  // namespace codec

// Defined here, where Component is complete; the header only declares that class.
Object* component_object(const Component* c) { return c ? &c->object() : nullptr; }

// Needs an array of at least three numbers, which check_scalar has established for the vec3 and
// rotation kinds.
static vec3 vec3_of(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }
static json array_of(std::initializer_list<float> xs) {
    json a = json::array();
    for (float x : xs) a.push_back(float_json(x));
    return a;
}

// The readers from here on take a value of the right form for granted; get would throw on another
// type, and a number out of range would be narrowed without notice.
void Codec<int>::read(int& out, const json& v, const FieldInfo&, FieldReader&) { out = v.get<int>(); }
json Codec<int>::write(const int& value, const FieldInfo&, FieldWriter&) { return value; }
void Codec<float>::read(float& out, const json& v, const FieldInfo&, FieldReader&) { out = v.get<float>(); }
json Codec<float>::write(const float& value, const FieldInfo&, FieldWriter&) { return float_json(value); }
void Codec<bool>::read(bool& out, const json& v, const FieldInfo&, FieldReader&) { out = v.get<bool>(); }
json Codec<bool>::write(const bool& value, const FieldInfo&, FieldWriter&) { return value; }
void Codec<std::string>::read(std::string& out, const json& v, const FieldInfo&, FieldReader&) {
    out = v.get<std::string>();
}
json Codec<std::string>::write(const std::string& value, const FieldInfo&, FieldWriter&) { return value; }
void Codec<vec2>::read(vec2& out, const json& v, const FieldInfo&, FieldReader&) {
    out = {v[0].get<float>(), v[1].get<float>()};
}
json Codec<vec2>::write(const vec2& x, const FieldInfo&, FieldWriter&) { return array_of({x.x, x.y}); }
void Codec<vec3>::read(vec3& out, const json& v, const FieldInfo&, FieldReader&) { out = vec3_of(v); }
json Codec<vec3>::write(const vec3& x, const FieldInfo&, FieldWriter&) { return array_of({x.x, x.y, x.z}); }
void Codec<vec4>::read(vec4& out, const json& v, const FieldInfo&, FieldReader&) {
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}
json Codec<vec4>::write(const vec4& x, const FieldInfo&, FieldWriter&) { return array_of({x.x, x.y, x.z, x.w}); }
// Scene data holds Euler degrees while the component holds a quaternion, so both directions
// convert.
void Codec<quat>::read(quat& out, const json& v, const FieldInfo&, FieldReader&) { out = euler_to_quat(vec3_of(v)); }
json Codec<quat>::write(const quat& q, const FieldInfo&, FieldWriter&) {
    // Several sets of angles describe one rotation, so a dump may show other angles than the scene
    // data did.
    const vec3 e = quat_to_euler(q);
    return array_of({e.x, e.y, e.z});
}
void Codec<Color>::read(Color& out, const json& v, const FieldInfo&, FieldReader&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The digits start after the '#', at 1, 3 and 5, with alpha at 7 if present: "#ff8000"
        // gives about (1, 0.502, 0) and alpha 1.
        out = {hex_byte(s, 1), hex_byte(s, 3), hex_byte(s, 5), s.size() == 9 ? hex_byte(s, 7) : 1.0f};
        return;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}
json Codec<Color>::write(const Color& c, const FieldInfo&, FieldWriter&) { return array_of({c.r, c.g, c.b, c.a}); }
void Codec<LayerMask>::read(LayerMask& out, const json& v, const FieldInfo&, FieldReader& r) {
    if (v.is_number_integer()) {
        // Going through 64 bits lets both accepted forms arrive intact; the cast then wraps -1 to
        // 0xffffffff.
        out.bits = static_cast<std::uint32_t>(v.get<std::int64_t>());
        return;
    }
    out.bits = 0;
    // Shifting needs an index from 0 to 31. An empty list leaves the mask at 0, and a repeated
    // name changes nothing.
    for (const auto& name : v) out.bits |= 1u << r.layer(name.get<std::string>());
}
json Codec<LayerMask>::write(const LayerMask& m, const FieldInfo&, FieldWriter& w) {
    json a = json::array();
    // The mask is written as a list of names even if it was read as a number, lowest layer first;
    // a full mask gives 32 entries.
    for (int i = 0; i < 32; ++i)
        if (m.contains(i)) a.push_back(w.layer_name(i));
    return a;
}

}  // namespace lt
