#pragma once
// The input's small touch ids for a device's own finger identifiers: a new finger gets the
// lowest id no finger down holds, and keeps it until it is lifted.
#include <algorithm>
#include <cstddef>
#include <map>

namespace fp {

template <class Key>
class FingerIds {
public:
    // The finger's id; -1 for a finger not down unless `create` gives it one.
    int idFor(const Key& key, bool create) {
        auto it = m_ids.find(key);
        if (it != m_ids.end()) return it->second;
        if (!create) return -1;
        int id = 0;
        while (std::any_of(m_ids.begin(), m_ids.end(), [id](const auto& f) { return f.second == id; })) ++id;
        m_ids.emplace(key, id);
        return id;
    }
    void erase(const Key& key) { m_ids.erase(key); }
    void clear() { m_ids.clear(); }
    size_t size() const { return m_ids.size(); }

private:
    std::map<Key, int> m_ids;
};

}  // namespace fp
