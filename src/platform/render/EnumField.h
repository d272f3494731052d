/*
 * Looks a JSON string up in a table of words and values, as the shared reader for enumeration
 * fields.
 */
#pragma once
// Content names enumerations by word ("transparent", "orthographic") rather than by number.
#include <string>
#include <utility>

#include "platform/core/Registry.h"

namespace fp {

template <class E, size_t N>
void readNamedEnum(E& value, const Json& j, const std::pair<const char*, E> (&names)[N]) {
    if (j.is_string()) {
        const std::string& word = j.get_ref<const std::string&>();
        for (const auto& [name, e] : names)
            if (word == name) {
                value = e;
                return;
            }
    }
    // Reached for a value that is not a string as well as for an unknown word. The target keeps
    // its old value, and the message lists the accepted words in table order.
    std::string choices;
    for (const auto& entry : names) choices += std::string(choices.empty() ? "" : ", ") + "\"" + entry.first + "\"";
    throw ContentError("expected one of " + choices + ", found " + j.dump());
}

}  // namespace fp
