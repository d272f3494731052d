/*
 * Looks up registered types by name or by C++ type, and uses the result to name components, remap
 * their references and show them as JSON. A failed lookup gives nullptr, for which nameOf and
 * remapReferences have a fallback.
 */
#include "platform/core/Registry.h"

namespace fp {

const FieldInfo* ComponentType::findField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const HandlerInfo* ComponentType::findHandler(const std::string& n) const {
    for (auto& h : handlers)
        if (h.name == n) return &h;
    return nullptr;
}

const ComponentType* ComponentRegistry::find(const std::string& name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

Json show::component(const Component* c, const ComponentRegistry& registry) {
    if (!c) return Json();
    return {{"node", c->node() ? c->node()->path() : std::string()}, {"component", registry.nameOf(*c)}};
}

Json show::value(const Binding& v, const ComponentRegistry& registry) {
    Json shown = component(v.target, registry);
    // Without a target, shown is still JSON null here; the first [] assignment turns it into an
    // object.
    if (v.handler) shown["handler"] = v.handler->name;
    if (v.hasArgument) shown["arg"] = v.argument;
    return shown;
}

std::string ComponentRegistry::nameOf(const Component& c) const {
    const ComponentType* t = typeOf(c);
    // An unregistered type falls back to typeid's name, whose text depends on the compiler.
    return t ? t->name : std::string(typeid(c).name());
}

void ComponentRegistry::remapReferences(Component& c, const Remap& remap) const {
    const ComponentType* t = typeOf(c);
    if (!t) return;
    // Calling an empty std::function would throw, so fields without a remapper are skipped.
    for (auto& f : t->fields)
        if (f.remap) f.remap(c, remap);
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : m_byName) out.push_back(n);
    return out;
}

}  // namespace fp
