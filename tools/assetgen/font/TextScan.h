#pragma once
// Finds every character the game can show: the string literals of its sources and the strings
// of its content files, so the font atlas holds exactly what the texts need.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace assetgen {

// The characters inside "..." literals of C++ source text (escapes decoded, raw strings
// included); comments and character literals are skipped.
void collectCppStrings(std::string_view source, std::set<uint32_t>& out);
// The characters of every string (keys and values) of a JSON text; false if it is not JSON.
bool collectJsonStrings(std::string_view text, std::set<uint32_t>& out);
// Every Hangul syllable anywhere in the text, whatever it is part of.
void collectHangul(std::string_view text, std::set<uint32_t>& out);

// Walks <sourceDir>/src (C++ files) and <sourceDir>/content (JSON files). Returns the number of
// files read; unreadable or damaged files are reported and skipped.
int scanGameTexts(const std::string& sourceDir, std::set<uint32_t>& out);

}  // namespace assetgen
