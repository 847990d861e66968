// How each kind of registered field is checked against scene data, read from it, written to dumps
// and copied into a clone. One Codec per C++ field type; arrays are std::vector of any of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/intern.h"
#include "engine/core/math.h"
#include "engine/data/limits.h"
#include "engine/world/object.h"

namespace lt {

using json = nlohmann::json;

// Ties the C++ type of a component's member to its JSON form and its cloning rule. TypedField
// holds a pointer to the member and, behind the virtual functions of FieldInfo, sends check to
// codec::check_scalar and read, write and copy to the Codec picked by the member's type. Codecs do
// not resolve paths, ids or layer names themselves: they ask the FieldReader, FieldWriter or
// CloneMap they are given, as the checks ask a FieldChecker. A value must pass check before it
// goes to read.
struct StringViewHash {
    using is_transparent = void;
    // Equal text hashes alike as std::string or string_view, which a container needs for looking
    // up a string key by view without building a string.
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The form a value takes in scene data, not its C++ type. An array field has the kind of its
// elements and is told apart by is_array.
enum class FieldKind {
    integer, real, boolean, string, vec2, vec3, vec4, rotation, color,
    enumeration, layer_mask, object, component, template_ref, call
};

// A no-argument operation of a component on the target object, named as registered
// (`{"target": "GameManager", "method": "addCar"}` in scene data): what a button calls.
struct Call {
    ObjectRef target;
    // Empty means no call at all: a null in the data reads as this, and it is written back as
    // null.
    std::string method;
    friend bool operator==(const Call& a, const Call& b) { return a.target == b.target && a.method == b.method; }
};

// Both lookups scan the list in order and the first match wins, so if two names share a value,
// name_of returns the one listed first.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> value_of(std::string_view n) const {
        for (const auto& [k, v] : values)
            if (k == n) return v;
        return std::nullopt;
    }
    // The pointer leads into values, so it holds only while that list is left unchanged; null
    // means the number has no name.
    const std::string* name_of(int v) const {
        for (const auto& [k, x] : values)
            if (x == v) return &k;
        return nullptr;
    }
};

struct FieldInfo;

// Validation of scene data before anything is built. Each returns an error text or nullopt.
class FieldChecker {
public:
    virtual ~FieldChecker() = default;
    // Serves plain object references and component references alike; the field's kind and
    // component_type tell them apart.
    virtual std::optional<std::string> object(std::string_view path, const FieldInfo& field) = 0;
    virtual std::optional<std::string> template_ref(std::string_view id) = 0;
    // Returns false when the name cannot be given a layer, which check_scalar turns into an error.
    virtual bool layer(std::string_view name) = 0;
    // The object at the path has a component with that registered operation.
    virtual std::optional<std::string> call(std::string_view path, std::string_view method) = 0;
};

// Reading validated data into a component.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual ObjectRef object(std::string_view path) = 0;
    virtual TemplateRef template_ref(std::string_view id) = 0;
    // The result is used as a bit position in a 32-bit mask, so it must lie between 0 and 31.
    virtual int layer(std::string_view name) = 0;
};

// Writing a field for a dump: references become paths or template ids.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual json object(const Object* object) = 0;
    virtual json template_ref(const Object* root) = 0;
    virtual std::string layer_name(int layer) = 0;
};

// Cloning: a reference into the copied hierarchy maps to the copy; anything else maps to itself.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    virtual Object* map(Object* original) const = 0;
    virtual Component* map(Component* original) const = 0;
};

class Component;

// A registered field without its C++ type, so that loaders, dumps and cloning can walk the fields
// of any component. The Component passed in must be of the class the field was registered for,
// since TypedField casts without checking.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::integer;
    bool is_array = false;
    int fixed_size = -1;  // arrays: the size the data model fixes, or -1
    bool required = false;
    // Not owned, and dereferenced without a test when an enumeration is checked, read, written or
    // described, so it must be set and outlive the field.
    const EnumInfo* enum_info = nullptr;               // enumeration fields
    // void stands for "not a component reference".
    std::type_index component_type = typeid(void);     // component reference fields

    virtual ~FieldInfo() = default;
    virtual std::optional<std::string> check(const json& value, FieldChecker& checker) const = 0;
    virtual void read(Component& c, const json& value, FieldReader& reader) const = 0;
    virtual json write(const Component& c, FieldWriter& writer) const = 0;
    virtual void copy(Component& dst, const Component& src, const CloneMap& map) const = 0;
    // "an integer", "an array of 5 object paths", ...
    std::string expected() const;
};

// A short text for a JSON value, for error messages.
std::string describe_json(const json& value);
std::string kind_text(FieldKind kind, const FieldInfo& field);

// Writes a float so that it reads back as the same 32-bit value, with no more digits than needed.
json float_json(float value);

namespace codec {
// Shared by every TypedField instantiation, so the rules for a kind depend on the kind alone and
// not on the C++ type.
std::optional<std::string> check_scalar(FieldKind kind, const json& v, const FieldInfo& f, FieldChecker& c);
}  // namespace codec

// Left undefined on purpose of the lookup: a member type with no specialization fails to compile.
// The second parameter gives the enum specialization a place for its condition.
template <class V, class Enable = void>
struct Codec;

// Declares a codec whose read and write are defined in the source file. Copy is plain assignment,
// which suits only types that hold no references into the scene.
#define LT_SIMPLE_CODEC(Type, Kind)                                                       \
    template <>                                                                           \
    struct Codec<Type> {                                                                  \
        static constexpr FieldKind kind = FieldKind::Kind;                                \
        static constexpr bool is_array = false;                                           \
        static void read(Type& out, const json& v, const FieldInfo& f, FieldReader& r);   \
        static json write(const Type& value, const FieldInfo& f, FieldWriter& w);         \
        static void copy(Type& dst, const Type& src, const CloneMap&) { dst = src; }      \
    };

// The C++ type decides the kind: a quat is a rotation, given as Euler degrees, while a vec4 stays
// four plain numbers.
LT_SIMPLE_CODEC(int, integer)
LT_SIMPLE_CODEC(float, real)
LT_SIMPLE_CODEC(bool, boolean)
LT_SIMPLE_CODEC(std::string, string)
LT_SIMPLE_CODEC(vec2, vec2)
LT_SIMPLE_CODEC(vec3, vec3)
LT_SIMPLE_CODEC(vec4, vec4)
LT_SIMPLE_CODEC(quat, rotation)
LT_SIMPLE_CODEC(Color, color)
LT_SIMPLE_CODEC(LayerMask, layer_mask)
#undef LT_SIMPLE_CODEC

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::enumeration;
    static constexpr bool is_array = false;
    using enum_type = E;
    static void read(E& out, const json& v, const FieldInfo& f, FieldReader&) {
        // Data may name the enumerator or give its number. The fallback to 0 is for a name missing
        // from the table, which check refuses beforehand.
        if (v.is_string())
            out = static_cast<E>(f.enum_info->value_of(v.get<std::string>()).value_or(0));
        else
            out = static_cast<E>(v.get<int>());
    }
    static json write(const E& value, const FieldInfo& f, FieldWriter&) {
        // A value with no registered name is written as its number, so the dump still shows it.
        if (const std::string* n = f.enum_info->name_of(static_cast<int>(value))) return *n;
        return static_cast<int>(value);
    }
    static void copy(E& dst, const E& src, const CloneMap&) { dst = src; }
};

template <>
struct Codec<ObjectRef> {
    static constexpr FieldKind kind = FieldKind::object;
    static constexpr bool is_array = false;
    static void read(ObjectRef& out, const json& v, const FieldInfo&, FieldReader& r) {
        out = v.is_null() ? ObjectRef() : r.object(v.get<std::string>());
    }
    static json write(const ObjectRef& value, const FieldInfo&, FieldWriter& w) { return w.object(value.get()); }
    static void copy(ObjectRef& dst, const ObjectRef& src, const CloneMap& map) {
        Object* o = src.get();
        // A live target goes through the map, so a reference inside the cloned hierarchy follows
        // the copy. One that resolves to nothing is copied as it is, as there is no object to map.
        dst = o ? ObjectRef(map.map(o)) : src;
    }
};

template <>
struct Codec<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::template_ref;
    static constexpr bool is_array = false;
    static void read(TemplateRef& out, const json& v, const FieldInfo&, FieldReader& r) {
        out = v.is_null() ? TemplateRef{} : r.template_ref(v.get<std::string>());
    }
    static json write(const TemplateRef& value, const FieldInfo&, FieldWriter& w) {
        return w.template_ref(value.get());
    }
    // A template stays the template; only a reference to the copied root itself would move, and
    // templates are never copied into themselves.
    static void copy(TemplateRef& dst, const TemplateRef& src, const CloneMap&) { dst = src; }
};

Object* component_object(const Component* c);

template <>
struct Codec<Call> {
    static constexpr FieldKind kind = FieldKind::call;
    static constexpr bool is_array = false;
    static void read(Call& out, const json& v, const FieldInfo&, FieldReader& r) {
        // Reset first, so a null leaves neither the old target nor the old method behind.
        out = Call{};
        if (v.is_null()) return;
        out.target = r.object(v["target"].get<std::string>());
        out.method = v["method"].get<std::string>();
    }
    static json write(const Call& value, const FieldInfo&, FieldWriter& w) {
        if (value.method.empty()) return nullptr;
        return json{{"target", w.object(value.target.get())}, {"method", value.method}};
    }
    static void copy(Call& dst, const Call& src, const CloneMap& map) {
        // Only the target is remapped: a button cloned together with its target calls the copy,
        // one whose target lies outside calls the same object as before.
        Codec<ObjectRef>::copy(dst.target, src.target, map);
        dst.method = src.method;
    }
};

template <class T>
struct Codec<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::component;
    static constexpr bool is_array = false;
    using component_type = T;
    static void read(Ref<T>& out, const json& v, const FieldInfo&, FieldReader& r) {
        // Cleared first, so the reference stays null when the path leads to no object. An object
        // without a T gives null as well, since Ref built from a null pointer is empty.
        out = nullptr;
        if (v.is_null()) return;
        if (Object* o = r.object(v.get<std::string>()).get()) out = Ref<T>(o->template get_component<T>());
    }
    static json write(const Ref<T>& value, const FieldInfo&, FieldWriter& w) {
        const T* c = value.get();
        // A component is written as the path of its object, the same form read takes; the type is
        // not recorded because the field implies it.
        return w.object(c ? component_object(c) : nullptr);
    }
    static void copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) {
        T* c = src.get();
        // The map deals in the Component base, so the result is cast back to T; a reference that
        // resolves to nothing is kept as it is.
        dst = c ? Ref<T>(dynamic_cast<T*>(map.map(c))) : src;
    }
};

// What an array's element codec says about the element type, passed on to the array's codec.
template <class E, class = void>
struct ComponentElement {};
// Chosen only when the element codec names a component_type. An array of Ref<T> thus exposes T
// just as a single Ref<T> does, while an array of int inherits the empty version.
template <class E>
struct ComponentElement<E, std::void_t<typename E::component_type>> {
    using component_type = typename E::component_type;
};
template <class E, class = void>
struct EnumElement {};
// The same for enumerations, so code that looks for enum_type finds it on an array of enumerators
// too.
template <class E>
struct EnumElement<E, std::void_t<typename E::enum_type>> {
    using enum_type = typename E::enum_type;
};

template <class X>
struct Codec<std::vector<X>> : ComponentElement<Codec<X>>, EnumElement<Codec<X>> {
    using element = Codec<X>;
    // The element's kind, so check_scalar can be applied to each element; is_array is what says
    // there are several.
    static constexpr FieldKind kind = element::kind;
    static constexpr bool is_array = true;
    static void read(std::vector<X>& out, const json& v, const FieldInfo& f, FieldReader& r) {
        // Clearing before resizing gives every element its default value, so nothing of the
        // previous contents survives.
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) element::read(out[i], v[i], f, r);
    }
    static json write(const std::vector<X>& value, const FieldInfo& f, FieldWriter& w) {
        json a = json::array();
        for (const X& x : value) a.push_back(element::write(x, f, w));
        return a;
    }
    static void copy(std::vector<X>& dst, const std::vector<X>& src, const CloneMap& map) {
        // dst and src must be different vectors, as clearing dst would otherwise empty the source
        // before it is read.
        dst.clear();
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) element::copy(dst[i], src[i], map);
    }
};

template <class C, class V>
struct TypedField final : FieldInfo {
    // Sets the member only. The name, kind, array flag and the rest keep FieldInfo's defaults
    // until the code that creates the field fills them in, and check goes by those, not by the
    // Codec's kind.
    explicit TypedField(V C::*m) : member(m) {}
    V C::*member;

    std::optional<std::string> check(const json& value, FieldChecker& checker) const override {
        // A single value goes straight to the kind's rules. An array must first be an array,
        // within the general limit and of the fixed size if there is one, and only then are its
        // elements checked.
        if (!Codec<V>::is_array) return codec::check_scalar(kind, value, *this, checker);
        if (!value.is_array()) return "expected " + expected() + ", found " + describe_json(value);
        if (value.size() > limits::kMaxArrayElements)
            return "an array of " + std::to_string(value.size()) + " elements, more than the " +
                   std::to_string(limits::kMaxArrayElements) + " a field may hold";
        // Testing for a negative size first matters: -1 cast to size_t would be a huge count that
        // no array matches.
        if (fixed_size >= 0 && value.size() != static_cast<std::size_t>(fixed_size))
            return "expected " + expected() + ", found " + std::to_string(value.size()) + " elements";
        // Stops at the first bad element and puts its index in front, counted from 0: "element 2:
        // expected a number, found null".
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto e = codec::check_scalar(kind, value[i], *this, checker))
                return "element " + std::to_string(i) + ": " + *e;
        return std::nullopt;
    }
    void read(Component& c, const json& value, FieldReader& reader) const override {
        // The cast is not checked at run time; c must really be a C.
        Codec<V>::read(static_cast<C&>(c).*member, value, *this, reader);
    }
    json write(const Component& c, FieldWriter& writer) const override {
        return Codec<V>::write(static_cast<const C&>(c).*member, *this, writer);
    }
    void copy(Component& dst, const Component& src, const CloneMap& map) const override {
        Codec<V>::copy(static_cast<C&>(dst).*member, static_cast<const C&>(src).*member, map);
    }
};

}  // namespace lt
