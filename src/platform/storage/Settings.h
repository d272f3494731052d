#pragma once
// Stored settings: integers by key, kept in a small text file ("key=value" per line).
// Every change is written at once, atomically (on the disk writer's thread when one is given). A damaged or hand-edited file never stops the
// game: every line that parses is kept (a huge file is read up to a limit), the rest reads as
// missing, and the log says so once. The file is never rewritten with fewer of the settings it
// held: a file that exists but cannot be read is left as it is, changes hold for the run, and
// they are written together with its settings once it can be read.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace fp {

class DiskWriter;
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
    // Later writes go through `writer` (which must outlive this) instead of being made at once.
    void writeThrough(DiskWriter* writer) { m_writer = writer; }

    // For tests: parse text the way a file is read (up to kMaxLines lines).
    static std::map<std::string, int> parse(const std::string& text, int* badLines);
    static constexpr size_t kMaxFileBytesRead = 1 << 20;
    static constexpr int kMaxLines = 10000;
    static bool isValidKey(const std::string& key);

private:
    void load();
    void save();
    bool catchUpWithUnreadFile();
    void note(const std::string& line) const;

    std::string m_path;
    Log* m_log;
    DiskWriter* m_writer = nullptr;
    std::map<std::string, int> m_values;
    // While the file exists but cannot be read: the changes of this run, a deletion as nullopt.
    bool m_fileUnread = false;
    bool m_deletedAll = false;
    std::map<std::string, std::optional<int>> m_unsavedChanges;
};

}  // namespace fp
