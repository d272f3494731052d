/*
 * Gathers into one set the characters that the game's sources and content files may put on screen.
 * scanGameTexts lists the files, loads each one whole and sends sources through a small C++
 * scanner and content through a JSON parse; both end in addVisible, which drops control
 * characters. A second pass over the raw text then adds Hangul wherever it stands, even in
 * comments. The passes only add to the set, so their order does not change the result.
 */
#include "font/TextScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "font/Utf8.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

void addVisible(std::string_view utf8, std::set<uint32_t>& out) {
    for (uint32_t c : textCharacters(utf8))
        if (c >= 0x20 && c != 0x7F) out.insert(c);
}

// -1 marks a character that is no hex digit, which is how readLiteral finds the end of an escape
// that is too short.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an ordinary literal starting after its opening quote; returns the position after the
// closing quote (or the end of the text for an unterminated one).
size_t readLiteral(std::string_view s, size_t i, std::set<uint32_t>& out) {
    // Plain bytes and decoded escapes gather here as UTF-8 and are decoded once at the end, so a
    // multi-byte character copied byte by byte is whole again.
    std::string text;
    // A bare line break also ends the literal, so a stray quote costs at most the rest of its
    // line. A backslash before the break is taken as an escape and the literal goes on.
    while (i < s.size() && s[i] != '"' && s[i] != '\n') {
        if (s[i] != '\\') {
            text += s[i++];
            continue;
        }
        if (i + 1 >= s.size()) break;
        char e = s[i + 1];
        i += 2;
        if (e == 'u' || e == 'U') {
            size_t digits = e == 'u' ? 4 : 8;
            uint32_t cp = 0;
            size_t k = 0;
            for (; k < digits && i + k < s.size() && hexValue(s[i + k]) >= 0; ++k) cp = cp * 16 + static_cast<uint32_t>(hexValue(s[i + k]));
            i += k;
            if (k == digits) fp::appendUtf8(text, cp);
        } else if (e == '"' || e == '\\' || e == '\'' || e == '?') {
            text += e;
        }
        // \n, \t, \x.. and octal escapes are not visible characters.
    }
    addVisible(text, out);
    return i < s.size() ? i + 1 : i;
}

// R"delim( ... )delim", starting after R".
size_t readRawLiteral(std::string_view s, size_t i, std::set<uint32_t>& out) {
    size_t open = s.find('(', i);
    // C++ allows at most 16 delimiter characters. Without a parenthesis in reach this is no raw
    // string, and the scan goes on right after the quote.
    if (open == std::string_view::npos || open - i > 16) return i;
    // The body ends only at the same delimiter: for R"x(a"b)x" the search is for )x" and the inner
    // quote stays text.
    std::string close = ")" + std::string(s.substr(i, open - i)) + "\"";
    size_t end = s.find(close, open + 1);
    if (end == std::string_view::npos) end = s.size();
    addVisible(s.substr(open + 1, end - open - 1), out);
    return std::min(s.size(), end + close.size());
}

bool isIdentifierChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

void walkJson(const nlohmann::json& j, std::set<uint32_t>& out) {
    if (j.is_string()) {
        addVisible(j.get_ref<const std::string&>(), out);
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            addVisible(it.key(), out);
            walkJson(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) walkJson(e, out);
    }
}

bool readFile(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// A missing folder gives an empty list, not an error. Endings are compared exactly, dot and case
// included, and the sorting keeps the order of reports independent of the file system.
std::vector<fs::path> filesUnder(const fs::path& root, const std::vector<std::string>& endings) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return files;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; it != end;
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        if (std::find(endings.begin(), endings.end(), ext) != endings.end()) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Each branch consumes a whole comment or literal, so quotes inside comments open nothing and //
// inside a string starts no comment.
void collectCppStrings(std::string_view s, std::set<uint32_t>& out) {
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '\'') {
            // A character literal, or a digit separator (1'000) that ends at the next non-digit.
            if (i > 0 && isIdentifierChar(s[i - 1])) {
                ++i;
                continue;
            }
            // Stepping over the literal as a unit keeps '"' from opening a string, and escapes
            // count as two so that '\'' does not end early.
            ++i;
            while (i < s.size() && s[i] != '\'' && s[i] != '\n') i += (s[i] == '\\') ? 2 : 1;
            ++i;
        } else if (c == '"') {
            // The R must stand alone or follow an encoding prefix such as u8; in BAR"x" it is the
            // end of a name and the string is an ordinary one.
            bool raw = i > 0 && s[i - 1] == 'R' && (i < 2 || !isIdentifierChar(s[i - 2]) || s[i - 2] == 'u' || s[i - 2] == 'U' ||
                                                    s[i - 2] == 'L' || s[i - 2] == '8');
            i = raw ? readRawLiteral(s, i + 1, out) : readLiteral(s, i + 1, out);
        } else {
            ++i;
        }
    }
}

bool collectJsonStrings(std::string_view text, std::set<uint32_t>& out) {
    // With exceptions switched off, bad input comes back as a discarded value. The walk starts
    // after the whole parse, so a failure leaves the set untouched.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return false;
    walkJson(j, out);
    return true;
}

void collectHangul(std::string_view text, std::set<uint32_t>& out) {
    for (uint32_t c : textCharacters(text))
        if (isHangulSyllable(c)) out.insert(c);
}

int scanGameTexts(const std::string& sourceDir, std::set<uint32_t>& out) {
    int files = 0;
    const fs::path root(sourceDir);
    for (const fs::path& file : filesUnder(root / "src", {".h", ".hpp", ".cpp", ".cc", ".inl"})) {
        std::string text;
        if (!readFile(file, text)) {
            std::fprintf(stderr, "assetgen: cannot read %s; its texts are not in the font\n", file.string().c_str());
            continue;
        }
        collectCppStrings(text, out);
        collectHangul(text, out);
        ++files;
    }
    for (const fs::path& file : filesUnder(root / "content", {".json"})) {
        std::string text;
        if (!readFile(file, text)) {
            std::fprintf(stderr, "assetgen: cannot read %s; its texts are not in the font\n", file.string().c_str());
            continue;
        }
        if (!collectJsonStrings(text, out)) {
            std::fprintf(stderr, "assetgen: %s is not valid JSON; taking its quoted texts as they stand\n", file.string().c_str());
            collectCppStrings(text, out);
        }
        collectHangul(text, out);
        ++files;
    }
    return files;
}

}  // namespace assetgen
