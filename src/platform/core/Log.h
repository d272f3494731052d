#pragma once
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// The developer log: plain lines to stderr and to a log file; tests read them back.
class Log {
public:
    void write(std::string_view line);
    void setEchoToStderr(bool echo) { m_echo = echo; }
    // Appends every later line to `path` (the file is started afresh). False if it cannot open.
    bool openFile(const std::string& path);
    void setKeepLines(bool keep) { m_keep = keep; }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(std::string_view fragment) const;
    void clearLines() { m_lines.clear(); }

private:
    bool m_echo = true;
    bool m_keep = true;
    std::ofstream m_file;
    std::vector<std::string> m_lines;
};

}  // namespace fp
