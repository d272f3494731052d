#pragma once
// Shared helpers for the checks of the generated pictures, sounds, font and props: where the
// build's assets are and what the generator's manifest lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

namespace art_assets {

inline const std::string kAssets = FP_ASSETS_DIR;

inline std::string assetFile(const std::string& path) { return kAssets + "/" + path; }

inline std::optional<std::string> readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The manifest's entries of one kind, by path; fails the test when the manifest is missing.
inline nlohmann::json manifestSection(const std::string& section) {
    auto text = readText(assetFile("manifest.json"));
    if (!text) {
        ADD_FAILURE() << "no " << assetFile("manifest.json") << ": build the \"assets\" target first";
        return nlohmann::json::array();
    }
    nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
    if (!manifest.is_object() || !manifest.contains(section) || !manifest[section].is_array()) {
        ADD_FAILURE() << "manifest.json has no list \"" << section << "\"";
        return nlohmann::json::array();
    }
    return manifest[section];
}

inline const nlohmann::json* findEntry(const nlohmann::json& section, const std::string& path) {
    for (const auto& e : section)
        if (e.is_object() && e.value("path", "") == path) return &e;
    return nullptr;
}

}  // namespace art_assets
