#pragma once
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// The developer log: plain lines to stderr and to a log file; tests read them back.
class Log {
public:
    // Each log file stops growing here, so a parent can always send both files.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    void write(std::string_view line);
    void setEchoToStderr(bool echo) { m_echo = echo; }
    // Appends every later line to `path`. The file of the previous run is kept beside it as
    // `path`.1 (if it cannot be, the new lines follow it in the same file). Only a regular file
    // is written: a FIFO, folder or link at `path` is left alone and the call returns false.
    bool openFile(const std::string& path);
    static std::string previousRunPath(const std::string& path) { return path + ".1"; }
    void setKeepLines(bool keep) { m_keep = keep; }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(std::string_view fragment) const;
    void clearLines() { m_lines.clear(); }

private:
    void closeFile();
    void writeToFile(std::string_view line);

    bool m_echo = true;
    bool m_keep = true;
    int m_fd = -1;
    size_t m_fileBytes = 0;
    bool m_fileFull = false;
    std::vector<std::string> m_lines;
};

}  // namespace fp
