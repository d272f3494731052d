/*
 * Sends each line to stderr, to a size-limited file and to a list in memory, each of which can be
 * off without affecting the others. openFile() sets the old file aside and starts the byte count
 * that writeToFile() checks before every write.
 */
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace fp {

namespace {
constexpr size_t kMaxKeptLines = 4096;
constexpr std::string_view kFullNote = "log: this file is full; later lines are not kept in it";

// lstat does not follow links, so a link to a regular file does not count as one.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void writeAll(int fd, std::string_view bytes) {
    // write() may take only part of the bytes, so the rest is tried again; any error but an
    // interrupted call drops it.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}
}  // namespace

Log::~Log() { closeFile(); }

void Log::closeFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_fileBytes = 0;
    m_fileFull = false;
}

void Log::writeToFile(std::string_view line) {
    if (m_fd < 0 || m_fileFull) return;
    std::string text(line);
    text += '\n';
    // Room for the closing note is always held back, so in a file that started empty the note
    // still fits under the limit.
    if (m_fileBytes + text.size() + kFullNote.size() + 1 > kMaxFileBytes) {
        m_fileFull = true;
        text = std::string(kFullNote) + '\n';
    }
    writeAll(m_fd, text);
    m_fileBytes += text.size();
}

void Log::write(std::string_view line) {
    if (m_echo) std::cerr << line << '\n';
    writeToFile(line);
    if (m_keep) {
        // Dropping the older half at once, 2048 of 4096 lines, keeps the costly shift of the
        // vector rare.
        if (m_lines.size() >= kMaxKeptLines) m_lines.erase(m_lines.begin(), m_lines.begin() + kMaxKeptLines / 2);
        m_lines.emplace_back(line);
    }
}

bool Log::openFile(const std::string& path) {
    closeFile();
    // The last run's log is what a parent sends when something went wrong: keep it.
    bool kept = !isRegularFile(path) || ::rename(path.c_str(), previousRunPath(path).c_str()) == 0;
    // O_NOFOLLOW: never write through a link; O_NONBLOCK: a FIFO without a reader fails at once.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Truncate only if nothing would be lost; after a failed rename the old lines are still in
    // this file.
    int fd = ::open(path.c_str(), kept ? flags | O_TRUNC : flags, 0644);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    // Not zero when the old lines stayed in the file, so they count towards the limit.
    m_fileBytes = static_cast<size_t>(st.st_size);
    m_fileFull = m_fileBytes >= kMaxFileBytes;
    return true;
}

bool Log::contains(std::string_view fragment) const {
    for (auto& l : m_lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace fp
