#pragma once
// Files of the game's own folders.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Writes `bytes` to `path` so that a crash or power loss leaves either the old file or the
// new one, never a torn one: temporary file in the same folder, flush, fsync, rename, fsync
// of the folder. On failure returns false, leaves any earlier file as it was and puts the
// reason in `error`.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file of at most `maxBytes`; nullopt (with the reason) if it cannot, or if it
// is larger.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, std::string* error = nullptr);

bool fileExists(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path, std::string* error = nullptr);
// Renames, replacing the target; false with the reason on failure.
bool renameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
bool copyFileAtomic(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace fp
