/*
 * Keeps integer settings in memory and mirrors them to a text file of key=value lines. The
 * constructor loads the file; after that a change updates m_values and calls save(), which
 * rewrites the file in full, through the disk writer if there is one. If the file cannot be read,
 * m_fileUnread is set and changes are also recorded in m_unsavedChanges and m_deletedAll; a later
 * save tries the read again and merges them before it writes. This keeps stored settings from
 * being overwritten by a partial set.
 */
#include "platform/storage/Settings.h"

#include <charconv>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/storage/DiskWriter.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
constexpr size_t kMaxKeyLength = 200;

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

struct Parsed {
    std::map<std::string, int> values;
    int badLines = 0;
    bool stoppedAtLineLimit = false;
};

// Every line that parses, whatever surrounds it; a line that does not is counted and dropped.
Parsed parseLines(const std::string& text) {
    Parsed p;
    std::istringstream in(text);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count towards the limit too.
        if (++lines > Settings::kMaxLines) {
            p.stoppedAtLineLimit = true;
            break;
        }
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) {
            ++p.badLines;
            continue;
        }
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        int number = 0;
        // The whole value must be a number that fits an int: "80" passes, while "80x" stops before
        // the x and "99999999999" is out of range, so both count as bad lines.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (!Settings::isValidKey(key) || value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            ++p.badLines;
            continue;
        }
        // A key that occurs twice keeps its last value.
        p.values[key] = number;
    }
    return p;
}

// The lines of a file read in full, or of the first part of one too large: there the last line
// may be cut short ("isNewDino=12" read as "isNewDino=1"), so it is not used.
std::string wholeLines(const FileRead& read) {
    if (read.status != FileRead::Status::TooLarge) return read.bytes;
    auto lastNewline = read.bytes.find_last_of('\n');
    return lastNewline == std::string::npos ? std::string() : read.bytes.substr(0, lastNewline + 1);
}
}  // namespace

Settings::Settings(std::string path, Log* log) : m_path(std::move(path)), m_log(log) { load(); }

// Refuses what would not survive a write and a read: '=' would split the key early, a leading '#'
// would turn the line into a comment, a newline would break it, and outer spaces would be trimmed.
bool Settings::isValidKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (unsigned char c : key)
        if (c < 0x20 || c == '=' || c == 0x7f || c == '#') return false;
    return trim(key) == key;
}

std::map<std::string, int> Settings::parse(const std::string& text, int* badLines) {
    Parsed p = parseLines(text);
    if (badLines) *badLines = p.badLines;
    return std::move(p.values);
}

void Settings::note(const std::string& line) const {
    if (m_log) m_log->write("settings: " + line);
}

void Settings::load() {
    if (m_path.empty()) return;
    FileRead read = readRegularFile(m_path, kMaxFileBytesRead);
    switch (read.status) {
        case FileRead::Status::Missing: return;
        case FileRead::Status::NotRegularFile:
            note(read.error + "; starting with no stored settings");
            return;
        case FileRead::Status::CannotRead:
            // Stops save() from replacing a file whose contents are unknown until
            // catchUpWithUnreadFile() succeeds.
            m_fileUnread = true;
            note(read.error + "; it is left as it is, and changes hold for this run until it can be read");
            return;
        case FileRead::Status::Ok:
        case FileRead::Status::TooLarge: break;
    }
    Parsed parsed = parseLines(wholeLines(read));
    m_values = std::move(parsed.values);
    std::string problems;
    if (read.status == FileRead::Status::TooLarge)
        problems = "is larger than " + std::to_string(kMaxFileBytesRead) + " bytes, so only its start was read";
    else if (parsed.stoppedAtLineLimit)
        problems = "has more than " + std::to_string(kMaxLines) + " lines, so only the first were read";
    if (parsed.badLines > 0)
        problems += (problems.empty() ? "has " : "; it has ") + std::to_string(parsed.badLines) +
                    " unreadable line(s), which read as missing";
    if (!problems.empty())
        note(m_path + " " + problems + "; kept " + std::to_string(m_values.size()) + " setting(s)");
}

// A file that could not be read at start may be readable now: its settings come back under the
// changes of this run, so the write that follows keeps them.
bool Settings::catchUpWithUnreadFile() {
    // Writes already queued on this writer land first, so the read below sees their result.
    if (m_writer) m_writer->finish();
    FileRead read = readRegularFile(m_path, kMaxFileBytesRead);
    if (read.status == FileRead::Status::CannotRead) return false;
    std::map<std::string, int> values;
    // After deleteAll() the stored values are left out, and just the changes made since are
    // applied.
    if (!m_deletedAll && (read.ok() || read.status == FileRead::Status::TooLarge))
        values = parseLines(wholeLines(read)).values;
    // An entry without a value records a deletion: stored a=1 and b=2, with a changed to 5 and b
    // deleted, gives a=5 alone.
    for (auto& [key, value] : m_unsavedChanges) {
        if (value)
            values[key] = *value;
        else
            values.erase(key);
    }
    m_values = std::move(values);
    m_unsavedChanges.clear();
    m_fileUnread = false;
    m_deletedAll = false;
    return true;
}

void Settings::save() {
    if (m_path.empty()) return;
    if (m_fileUnread && !catchUpWithUnreadFile()) {
        note("not saved: " + m_path + " cannot be read, so it is left as it is; the change holds until the game ends");
        return;
    }
    // Built from m_values alone, so comments and unreadable lines of an earlier file are gone
    // after a save.
    std::string text;
    for (auto& [k, v] : m_values) text += k + "=" + std::to_string(v) + "\n";
    // The job owns its copies of path and text, so later changes to the settings do not affect a
    // write already queued. The reply uses `this`, so it must run while the object lives.
    auto write = [this, path = m_path, text = std::move(text)]() -> DiskWriter::Reply {
        std::string error;
        if (writeFileAtomic(path, text, &error)) return {};
        return [this, error] { note("not saved (" + error + "); the change holds until the game ends"); };
    };
    if (m_writer)
        m_writer->post(std::move(write));
    else if (DiskWriter::Reply failed = write())
        failed();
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
    if (m_fileUnread) m_unsavedChanges[key] = value;
    save();
}

void Settings::deleteKey(const std::string& key) {
    if (m_fileUnread) m_unsavedChanges[key] = std::nullopt;
    // While the file is unread the key may be stored there without being in m_values, so a save is
    // tried even if nothing was erased here.
    if (m_values.erase(key) || m_fileUnread) save();
}

void Settings::deleteAll() {
    if (m_fileUnread) {
        // Changes recorded earlier are void once everything is deleted; later ones are recorded
        // anew on top of the flag.
        m_deletedAll = true;
        m_unsavedChanges.clear();
    }
    m_values.clear();
    save();
}

}  // namespace fp
