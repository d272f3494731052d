/*
 * Describes component types at run time so that content can fill, copy and show their members
 * without knowing the C++ classes. ComponentRegistry::add records a type and returns a
 * TypeBuilder, which turns member pointers into type-erased functions kept in FieldInfo and
 * HandlerInfo. FieldTraits picks at compile time how a member is read from JSON and remapped, and
 * the show functions turn it back into JSON. Plain values are stored at once, while references
 * pass through FieldContext with callbacks that hold the member's address, so a component must
 * stay in place until those callbacks have run.
 */
#pragma once
// The component registry: type names -> factories, public fields readable from content and
// handlers that content can bind controls to. Reference fields are also remapped when a
// node tree is copied, so a copy's references into its own tree point at the copy.
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace fp {

using Json = nlohmann::json;

// A content error: the loader adds the file and the place inside it.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handler with its class erased. call has one signature for both kinds: a handler without a
// parameter ignores the int, and takesInt tells the two apart.
struct HandlerInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

// A control's binding to a handler of a component: (node, component, handler, optional int).
struct Binding {
    Component* target = nullptr;
    // Points into ComponentType::handlers, so adding a handler to that type later could reallocate
    // the vector and leave this pointer dangling.
    const HandlerInfo* handler = nullptr;
    bool hasArgument = false;
    int argument = 0;
    // Does nothing unless both target and handler are set. Without an argument from content the
    // handler is passed the default 0.
    void invoke() const {
        if (target && handler) handler->call(*target, argument);
    }
};

// Maps an old reference to the one that replaces it. The result is stored as it is, so a reference
// that should survive unchanged has to be returned by the callback, and an empty field passes in
// nullptr.
struct Remap {
    std::function<Node*(Node*)> node;
    std::function<Component*(Component*)> component;
};

// What a field reader needs from the loader. References are resolved once the whole file is
// built, so `assign` runs later.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual void resolveNode(const Json& ref, std::function<void(Node*)> assign) = 0;
    // accepts tells whether a candidate has the type the field needs; the loader sees only
    // Component pointers and cannot test this itself.
    virtual void resolveComponent(const Json& ref, std::function<bool(Component*)> accepts, const char* what,
                                  std::function<void(Component*)> assign) = 0;
    virtual void resolveBinding(const Json& ref, std::function<void(Binding)> assign) = 0;
    // Loads an asset of the given type; throws ContentError when it is missing or damaged.
    virtual std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) = 0;
};

// Marks a type as an asset that fields hold by shared_ptr and content names by path.
template <class T>
struct IsAsset : std::false_type {};

// Left undefined on purpose: a member whose type has no specialization fails to compile in the
// two-argument TypeBuilder::field instead of failing at load time.
template <class T, class Enable = void>
struct FieldTraits;

namespace detail {
// Quotes the offending JSON in the message, for example "expected 3 numbers, found [1,2]".
[[noreturn]] inline void expected(const char* what, const Json& j) {
    throw ContentError(std::string("expected ") + what + ", found " + j.dump());
}
// Whole numbers pass too, so content may write 1 for 1.0.
inline float number(const Json& j) {
    if (!j.is_number()) expected("a number", j);
    return j.get<float>();
}
template <size_t N>
std::array<float, N> numbers(const Json& j) {
    // The length must match exactly; missing numbers are not filled in and extra ones are not
    // dropped.
    if (!j.is_array() || j.size() != N) expected((std::to_string(N) + " numbers").c_str(), j);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = number(j[i]);
    return out;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static void read(bool& v, const Json& j, FieldContext&) {
        // Strict: 0, 1 and "true" are rejected, not converted.
        if (!j.is_boolean()) detail::expected("true or false", j);
        v = j.get<bool>();
    }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(T& v, const Json& j, FieldContext&) {
        // Tests how the number is written, not its value: 3 passes, while 3.0 is parsed as
        // floating point and is rejected.
        if (!j.is_number_integer()) detail::expected("a whole number", j);
        auto x = j.get<long long>();
        // Compares in long long before narrowing, since the cast below would change a value that
        // does not fit. For uint8_t, 300 is above 255 and throws.
        if (x < static_cast<long long>(std::numeric_limits<T>::min()) ||
            x > static_cast<long long>(std::numeric_limits<T>::max()))
            detail::expected("a whole number in range", j);
        v = static_cast<T>(x);
    }
};
// Enums are written in content as their numeric value, not by name.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(T& v, const Json& j, FieldContext&) {
        if (!j.is_number_integer()) detail::expected("a whole number", j);
        v = static_cast<T>(j.get<int>());
    }
};
template <>
struct FieldTraits<float> {
    static void read(float& v, const Json& j, FieldContext&) { v = detail::number(j); }
};
template <>
struct FieldTraits<std::string> {
    static void read(std::string& v, const Json& j, FieldContext&) {
        if (!j.is_string()) detail::expected("a text", j);
        v = j.get<std::string>();
    }
};
template <>
struct FieldTraits<Vec2> {
    static void read(Vec2& v, const Json& j, FieldContext&) {
        auto a = detail::numbers<2>(j);
        v = {a[0], a[1]};
    }
};
template <>
struct FieldTraits<Vec3> {
    static void read(Vec3& v, const Json& j, FieldContext&) {
        auto a = detail::numbers<3>(j);
        v = {a[0], a[1], a[2]};
    }
};
template <>
struct FieldTraits<Vec4> {
    static void read(Vec4& v, const Json& j, FieldContext&) {
        auto a = detail::numbers<4>(j);
        v = {a[0], a[1], a[2], a[3]};
    }
};
template <>
struct FieldTraits<Color> {
    static void read(Color& v, const Json& j, FieldContext&) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::expected("a colour [r, g, b] or [r, g, b, a]", j);
        // Alpha defaults to opaque: [1, 0.5, 0] gives (1, 0.5, 0, 1).
        v = Color(detail::number(j[0]), detail::number(j[1]), detail::number(j[2]),
                  j.size() == 4 ? detail::number(j[3]) : 1.0f);
    }
};
template <>
struct FieldTraits<Node*> {
    static void read(Node*& v, const Json& j, FieldContext& ctx) {
        // Cleared first, so the field is null until the deferred callback runs, and stays null
        // when content says null.
        v = nullptr;
        if (j.is_null()) return;
        // The callback captures the member by reference and may run after read has returned, so
        // the member must not move or be destroyed before then.
        ctx.resolveNode(j, [&v](Node* n) { v = n; });
    }
    static void remap(Node*& v, const Remap& r) { v = r.node(v); }
};
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(T*& v, const Json& j, FieldContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        // The type is tested twice: the first lambda lets the loader refuse a component of the
        // wrong class, and the second converts the accepted one to T* for storing.
        ctx.resolveComponent(
            j, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, typeid(T).name(),
            [&v](Component* c) { v = dynamic_cast<T*>(c); });
    }
    // If the replacement is not a T, the cast gives nullptr, so the field never holds a pointer of
    // the wrong type.
    static void remap(T*& v, const Remap& r) { v = dynamic_cast<T*>(r.component(v)); }
};
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<IsAsset<T>::value>> {
    static void read(std::shared_ptr<T>& v, const Json& j, FieldContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        // Accepts a bare path string or an object holding it under "asset".
        const Json& path = j.is_object() && j.contains("asset") ? j["asset"] : j;
        if (!path.is_string()) detail::expected("an asset path", j);
        // The cast from shared_ptr<void> is unchecked: loadAsset must return an object of exactly
        // the type asked for by typeid(T).
        v = std::static_pointer_cast<T>(ctx.loadAsset(typeid(T), path.get<std::string>()));
    }
};
template <>
struct FieldTraits<Binding> {
    static void read(Binding& v, const Json& j, FieldContext& ctx) {
        // Unlike the pointer readers, this neither clears the member nor handles null itself; a
        // null goes to resolveBinding, and the old value stays until assign is called.
        ctx.resolveBinding(j, [&v](Binding b) { v = b; });
    }
    // Only the target changes. The handler belongs to the component type, so the copy's binding
    // can share it.
    static void remap(Binding& v, const Remap& r) { v.target = r.component(v.target); }
};

// True when FieldTraits<T> has a remap function that can be called. TypeBuilder::field uses it to
// decide whether to store a remapper, and the list traits use it to decide whether to visit their
// elements.
template <class T, class = void>
struct HasRemap : std::false_type {};
template <class T>
struct HasRemap<T, std::void_t<decltype(FieldTraits<T>::remap(std::declval<T&>(), std::declval<const Remap&>()))>>
    : std::true_type {};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void read(std::vector<T>& v, const Json& j, FieldContext& ctx) {
        // Checked before clear, so a value that is not a list leaves the old contents alone. An
        // element that fails later leaves the list partly read.
        if (!j.is_array()) detail::expected("a list", j);
        v.clear();
        v.resize(j.size());  // sized first: deferred references hold element addresses
        for (size_t i = 0; i < j.size(); ++i) FieldTraits<T>::read(v[i], j[i], ctx);
    }
    static void remap(std::vector<T>& v, const Remap& r) {
        // A list type has remap whatever it holds, so this test is what makes it an empty function
        // for plain elements, whose traits have no remap to call.
        if constexpr (HasRemap<T>::value)
            for (auto& x : v) FieldTraits<T>::remap(x, r);
    }
};
template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
    static void read(std::array<T, N>& v, const Json& j, FieldContext& ctx) {
        // The size is part of the type, so a shorter or longer list is an error. The elements
        // already exist, and deferred references can hold their addresses without any resizing.
        if (!j.is_array() || j.size() != N) detail::expected(("a list of " + std::to_string(N)).c_str(), j);
        for (size_t i = 0; i < N; ++i) FieldTraits<T>::read(v[i], j[i], ctx);
    }
    static void remap(std::array<T, N>& v, const Remap& r) {
        if constexpr (HasRemap<T>::value)
            for (auto& x : v) FieldTraits<T>::remap(x, r);
    }
};

class ComponentRegistry;

// What a field holds, as tests and tools see it: plain values as content writes them, nodes by
// their path, components by node path and type, bindings with their handler, assets by address
// (only the loader knows their paths). Types without a form show as "(not shown)".
namespace show {
Json component(const Component* c, const ComponentRegistry& registry);
inline Json value(bool v, const ComponentRegistry&) { return v; }
inline Json value(float v, const ComponentRegistry&) { return v; }
inline Json value(const std::string& v, const ComponentRegistry&) { return v; }
inline Json value(const Vec2& v, const ComponentRegistry&) { return {v.x, v.y}; }
inline Json value(const Vec3& v, const ComponentRegistry&) { return {v.x, v.y, v.z}; }
inline Json value(const Vec4& v, const ComponentRegistry&) { return {v.x, v.y, v.z, v.w}; }
inline Json value(const Color& v, const ComponentRegistry&) { return {v.r, v.g, v.b, v.a}; }
// A null pointer shows as JSON null, which differs from a node, shown as an object with its path.
inline Json value(const Node* v, const ComponentRegistry&) { return v ? Json{{"node", v->path()}} : Json(); }
Json value(const Binding& v, const ComponentRegistry& registry);
template <class T>
std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, Json> value(T v, const ComponentRegistry&) {
    return static_cast<long long>(v);
}
template <class T>
std::enable_if_t<std::is_enum_v<T>, Json> value(T v, const ComponentRegistry&) {
    // Shows the number, the same form the enum reader takes.
    return static_cast<long long>(v);
}
template <class T>
std::enable_if_t<std::is_base_of_v<Component, T>, Json> value(const T* v, const ComponentRegistry& registry) {
    return component(v, registry);
}
template <class T>
std::enable_if_t<IsAsset<T>::value, Json> value(const std::shared_ptr<T>& v, const ComponentRegistry&) {
    // The address tells whether two fields share one asset object, but it is not stable from one
    // run to the next.
    return v ? Json{{"asset", reinterpret_cast<uintptr_t>(v.get())}} : Json();
}
// Declared ahead of its definition because the list overloads below call it for their elements,
// while any itself calls value; this lets nested lists work.
template <class T>
Json any(const T& v, const ComponentRegistry& registry);
template <class T>
Json value(const std::vector<T>& v, const ComponentRegistry& registry) {
    Json list = Json::array();
    for (const auto& x : v) list.push_back(any(x, registry));
    return list;
}
template <class T, size_t N>
Json value(const std::array<T, N>& v, const ComponentRegistry& registry) {
    Json list = Json::array();
    for (const auto& x : v) list.push_back(any(x, registry));
    return list;
}
template <class T, class = void>
struct Shown : std::false_type {};
// Detects whether a value overload accepts a T by testing the call in an unevaluated context; when
// none fits, the general template above gives false.
template <class T>
struct Shown<T, std::void_t<decltype(value(std::declval<const T&>(), std::declval<const ComponentRegistry&>()))>>
    : std::true_type {};
template <class T>
Json any(const T& v, const ComponentRegistry& registry) {
    // Must be if constexpr: with a plain if, the value call would have to compile even for types
    // that have no overload.
    if constexpr (Shown<T>::value)
        return value(v, registry);
    else
        return "(not shown)";
}
}  // namespace show

// One member seen through functions that take the base Component. Each function casts to the class
// it was registered for, so it may only be given components of that class.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, FieldContext&)> read;
    std::function<void(Component&, const Remap&)> remap;  // empty for plain values
    std::function<Json(const Component&, const ComponentRegistry&)> show;
    bool required = false;  // content that leaves it out does not load
};

struct ComponentType {
    std::string name;
    // typeid(void) is a placeholder that matches no component until add sets the real type.
    std::type_index type = typeid(void);
    // Empty when the class has no default constructor, so test it before calling.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;  // stable addresses: filled before any binding is made
    // A linear search that returns the first match or nullptr. The pointer refers into fields and
    // is valid only until that vector grows.
    const FieldInfo* findField(const std::string& n) const;
    const HandlerInfo* findHandler(const std::string& n) const;
};

// Fills one ComponentType through chained calls. It holds only a reference, so the registry that
// owns the type must outlive it.
template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : m_type(t) {}

    template <class M>
    TypeBuilder& field(const char* name, M C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const Json& j, FieldContext& ctx) {
            // The member pointer is captured by value and fixes M, so the right FieldTraits is
            // chosen when the field is registered, with no type lookup when it is read.
            FieldTraits<M>::read(static_cast<C&>(c).*member, j, ctx);
        };
        // Without a remap in the traits, f.remap stays an empty std::function, which
        // remapReferences tests for.
        if constexpr (HasRemap<M>::value)
            f.remap = [member](Component& c, const Remap& r) { FieldTraits<M>::remap(static_cast<C&>(c).*member, r); };
        f.show = showOf(member);
        m_type.fields.push_back(std::move(f));
        return *this;
    }
    // A plain-value field that content writes in a form of its own: `read(member, json)` throws
    // ContentError for what it does not take.
    template <class M, class Read>
    TypeBuilder& field(const char* name, M C::*member, Read read) {
        FieldInfo f;
        f.name = name;
        // The context is not passed on and no remapper is set, so this form suits only members
        // without references; a pointer read this way would still lead to the original after a
        // copy.
        f.read = [member, read](Component& c, const Json& j, FieldContext&) { read(static_cast<C&>(c).*member, j); };
        f.show = showOf(member);
        m_type.fields.push_back(std::move(f));
        return *this;
    }
    // A field that content must always give: without it the component would show nothing.
    template <class M>
    TypeBuilder& requiredField(const char* name, M C::*member) {
        field(name, member);
        // field has just appended the entry, so back() is the one to mark; the order of these two
        // lines matters.
        m_type.fields.back().required = true;
        return *this;
    }
    TypeBuilder& handler(const char* name, void (C::*fn)()) {
        // The member function's signature selects the overload. This wrapper drops the int so that
        // both kinds fit HandlerInfo::call.
        m_type.handlers.push_back({name, false, [fn](Component& c, int) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& handler(const char* name, void (C::*fn)(int)) {
        m_type.handlers.push_back({name, true, [fn](Component& c, int a) { (static_cast<C&>(c).*fn)(a); }});
        return *this;
    }

private:
    template <class M>
    static auto showOf(M C::*member) {
        return [member](const Component& c, const ComponentRegistry& registry) {
            return show::any(static_cast<const C&>(c).*member, registry);
        };
    }

    ComponentType& m_type;
};

class ComponentRegistry {
public:
    template <class C>
    TypeBuilder<C> add(const std::string& name) {
        auto t = std::make_unique<ComponentType>();
        t->name = name;
        t->type = typeid(C);
        // A class without a default constructor can still be registered, for lookup, remapping and
        // showing; only create stays empty.
        if constexpr (std::is_default_constructible_v<C>) t->create = [] { return std::make_unique<C>(); };
        // Taken before t is moved into the map, after which t is null. The object itself lives on
        // the heap, so ref stays valid when the maps grow.
        ComponentType& ref = *t;
        m_byType[ref.type] = &ref;
        m_byName[name] = std::move(t);
        return TypeBuilder<C>(ref);
    }
    const ComponentType* find(const std::string& name) const;
    const ComponentType* find(std::type_index type) const;
    // typeid on a reference gives the object's actual class, and the match is exact: a subclass
    // that is not registered is not found through its registered base.
    const ComponentType* typeOf(const Component& c) const { return find(typeid(c)); }
    std::string nameOf(const Component& c) const;
    void remapReferences(Component& c, const Remap& remap) const;
    // In sorted order, since m_byName is a std::map.
    std::vector<std::string> names() const;

private:
    // Owns the types; m_byType only points at the same objects, so an entry removed here must be
    // removed there as well.
    std::map<std::string, std::unique_ptr<ComponentType>> m_byName;
    std::map<std::type_index, const ComponentType*> m_byType;
};

}  // namespace fp
