#pragma once
// Writing generated files into the assets folder and the shared manifest; the generators that
// include it also run their jobs with common/Parallel.h.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "common/Parallel.h"

namespace assetgen {

// Creates the folders on the way; false (after printing why) when the file cannot be written.
bool writeFileBytes(const std::string& file, const void* data, size_t size);
bool writeTextFile(const std::string& file, const std::string& text);

// <out>/manifest.json lists the generated files by kind ("pictures", "sounds", "models", "fonts").
// Each entry is an object with at least "path" (relative to the assets folder). Entries with a
// path already listed are replaced, the others kept, so generators run one at a time (--only)
// keep each other's entries; entries are sorted by path so the file is the same on every run.
bool updateManifest(const std::string& outDir, const std::string& section, const nlohmann::json& entries);

}  // namespace assetgen
