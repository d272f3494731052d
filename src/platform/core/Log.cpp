#include "platform/core/Log.h"

#include <iostream>

namespace fp {

namespace {
constexpr size_t kMaxKeptLines = 20000;
}

void Log::write(std::string_view line) {
    if (m_echo) std::cerr << line << '\n';
    if (m_file.is_open()) {
        m_file << line << '\n';
        m_file.flush();
    }
    if (m_keep) {
        if (m_lines.size() >= kMaxKeptLines) m_lines.erase(m_lines.begin(), m_lines.begin() + kMaxKeptLines / 2);
        m_lines.emplace_back(line);
    }
}

bool Log::openFile(const std::string& path) {
    m_file.close();
    m_file.open(path, std::ios::out | std::ios::trunc);
    return m_file.is_open();
}

bool Log::contains(std::string_view fragment) const {
    for (auto& l : m_lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace fp
