#pragma once
// Finding a component of a final type by its exact type. The UI looks at every node of a canvas
// several times a frame; comparing types is much cheaper there than a dynamic_cast search.
#include <type_traits>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace fp {

template <class T>
T* exactComponent(const Node& node) {
    static_assert(std::is_final_v<T>, "only a final type is found by its exact type");
    for (auto& c : node.components()) {
        const Component& ref = *c;
        if (typeid(ref) == typeid(T)) return static_cast<T*>(c.get());
    }
    return nullptr;
}

}  // namespace fp
