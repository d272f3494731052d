#pragma once
// Stored settings: integers by key, kept in a small text file ("key=value" per line).
// Every change is written at once, atomically. A damaged or hand-edited file never stops the
// game: what can be read is kept, the rest reads as missing, and the log says so once.
#include <functional>
#include <map>
#include <string>

namespace fp {

class Log;

class Settings {
public:
    // `path` empty: kept in memory only.
    Settings(std::string path, Log* log);

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int missing = 0) const;
    void setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();
    const std::string& path() const { return m_path; }

    // For tests: parse text the way a file is read.
    static std::map<std::string, int> parse(const std::string& text, int* badLines);
    static bool isValidKey(const std::string& key);

private:
    void load();
    void save();

    std::string m_path;
    Log* m_log;
    std::map<std::string, int> m_values;
};

}  // namespace fp
