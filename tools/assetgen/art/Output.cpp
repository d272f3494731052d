/*
 * Puts generated bytes on disk and keeps the manifest that lists them. Text and manifest writes
 * both go through writeFileBytes, so they share its temporary file and its error messages. The
 * manifest is read, merged by path within one section and written back whole. Calls that update
 * the same manifest must therefore not overlap, or the later one loses the other's entries.
 */
#include "art/Output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace assetgen {

namespace fs = std::filesystem;

bool writeFileBytes(const std::string& file, const void* data, size_t size) {
    std::error_code ec;
    fs::path path(file);
    // A bare file name has no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create the folder of %s: %s\n", file.c_str(), ec.message().c_str());
        return false;
    }
    // Written beside and renamed, so a reader never sees half a file.
    std::string temp = file + ".part";
    {
        // Binary mode keeps line ends as given on every platform, and truncating clears a
        // temporary file left by an interrupted run.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", temp.c_str());
            return false;
        }
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::fprintf(stderr, "assetgen: writing %s failed\n", temp.c_str());
            return false;
        }
    }
    // The block above has closed the stream, which Windows needs before a file can be renamed. An
    // existing file of that name is replaced.
    fs::rename(temp, file, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot move %s into place: %s\n", file.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool writeTextFile(const std::string& file, const std::string& text) {
    return writeFileBytes(file, text.data(), text.size());
}

bool updateManifest(const std::string& outDir, const std::string& section, const nlohmann::json& entries) {
    const std::string file = (fs::path(outDir) / "manifest.json").string();
    nlohmann::json manifest = nlohmann::json::object();
    if (std::ifstream in(file, std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        // Parsing without exceptions gives a discarded value for broken text, which is not an
        // object and so starts the manifest anew.
        nlohmann::json old = nlohmann::json::parse(text.str(), nullptr, false);
        if (old.is_object())
            manifest = old;
        else
            std::fprintf(stderr, "assetgen: %s was damaged; writing it afresh\n", file.c_str());
    }
    // The map sorts by path and keeps one entry for each. Old entries go in first, so new ones
    // win: old a and c with new b and c give a, b and the new c. Paths no longer generated stay
    // listed.
    std::map<std::string, nlohmann::json> byPath;
    auto collect = [&](const nlohmann::json& list) {
        if (!list.is_array()) return;
        for (const auto& entry : list)
            if (entry.is_object() && entry.contains("path") && entry["path"].is_string())
                byPath[entry["path"].get<std::string>()] = entry;
    };
    if (manifest.contains(section)) collect(manifest[section]);
    collect(entries);
    nlohmann::json merged = nlohmann::json::array();
    for (auto& [path, entry] : byPath) merged.push_back(entry);
    manifest[section] = merged;
    return writeTextFile(file, manifest.dump(1) + "\n");
}

}  // namespace assetgen
