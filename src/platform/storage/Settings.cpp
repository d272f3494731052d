#include "platform/storage/Settings.h"

#include <charconv>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
constexpr size_t kMaxSettingsFile = 1 << 20;
constexpr size_t kMaxKeyLength = 200;

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

Settings::Settings(std::string path, Log* log) : m_path(std::move(path)), m_log(log) { load(); }

bool Settings::isValidKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (unsigned char c : key)
        if (c < 0x20 || c == '=' || c == 0x7f || c == '#') return false;
    return trim(key) == key;
}

std::map<std::string, int> Settings::parse(const std::string& text, int* badLines) {
    std::map<std::string, int> values;
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) {
            ++bad;
            continue;
        }
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        int number = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (!isValidKey(key) || value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            ++bad;
            continue;
        }
        values[key] = number;
    }
    if (badLines) *badLines = bad;
    return values;
}

void Settings::load() {
    if (m_path.empty() || !fileExists(m_path)) return;
    std::string error;
    auto text = readFile(m_path, kMaxSettingsFile, &error);
    if (!text) {
        if (m_log) m_log->write("settings: " + error + "; starting with no stored settings");
        return;
    }
    int bad = 0;
    m_values = parse(*text, &bad);
    if (bad > 0 && m_log)
        m_log->write("settings: " + m_path + " has " + std::to_string(bad) +
                     " unreadable line(s); those settings read as missing");
}

void Settings::save() {
    if (m_path.empty()) return;
    std::string text;
    for (auto& [k, v] : m_values) text += k + "=" + std::to_string(v) + "\n";
    std::string error;
    if (!writeFileAtomic(m_path, text, &error) && m_log)
        m_log->write("settings: not saved (" + error + "); the change holds until the game ends");
}

bool Settings::hasKey(const std::string& key) const { return m_values.count(key) != 0; }

int Settings::getInt(const std::string& key, int missing) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? missing : it->second;
}

void Settings::setInt(const std::string& key, int value) {
    if (!isValidKey(key)) {
        if (m_log) m_log->write("settings: refused a key that cannot be stored");
        return;
    }
    m_values[key] = value;
    save();
}

void Settings::deleteKey(const std::string& key) {
    if (m_values.erase(key)) save();
}

void Settings::deleteAll() {
    m_values.clear();
    save();
}

}  // namespace fp
