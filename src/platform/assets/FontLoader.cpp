/*
 * Turns a font's JSON metrics into a Font and loads the atlas picture that goes with it.
 * loadFontFile reads the text under a size cap and hands it, with the file's folder, to parseFont,
 * which also takes text already in memory. Bad JSON, a missing or overlong glyph list or an
 * unreadable atlas gives nullptr and a message in error; a fault in a single glyph or number costs
 * just that entry or falls back to a default.
 */
#include "platform/assets/FontLoader.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/assets/PngLoader.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {

constexpr size_t kMaxFontFile = 16u << 20;
constexpr size_t kMaxGlyphs = 20000;

// The exact count lets parseFont index the array without further checks: a "uv" of three numbers
// is refused whole, and the glyph keeps its default.
bool finiteNumbers(const nlohmann::json& j, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (auto& v : j)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}

float numberOr(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) return fallback;
    return it->get<float>();
}

}  // namespace

std::shared_ptr<Font> parseFont(const std::string& text, const std::string& folder, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception&) {
        error = "not valid JSON";
        return nullptr;
    }
    if (!j.is_object() || !j.contains("glyphs") || !j["glyphs"].is_array()) {
        error = "no glyph list";
        return nullptr;
    }
    if (j["glyphs"].size() > kMaxGlyphs) {
        error = "more glyphs than a font of the game can have";
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->name = j.value("name", std::string("font"));
    font->lineHeight = numberOr(j, "lineHeight", font->lineHeight);
    font->ascent = numberOr(j, "ascent", font->ascent);
    font->emSize = numberOr(j, "emSize", font->emSize);
    font->distanceRange = numberOr(j, "distanceRange", font->distanceRange);
    for (const auto& g : j["glyphs"]) {
        // A malformed entry is skipped, and the rest of the font still loads.
        if (!g.is_object() || !g.contains("code") || !g["code"].is_number_unsigned()) continue;
        auto code = g["code"].get<uint64_t>();
        // Checked while still 64 bits wide: the cast to 32 bits would turn 0x100000041 into 0x41,
        // the letter A. 0x10FFFF is the last Unicode code point.
        if (code > 0x10FFFF) continue;
        Glyph glyph;
        glyph.advance = numberOr(g, "advance", Font::fallbackAdvance(static_cast<uint32_t>(code)));
        if (g.contains("bearing") && finiteNumbers(g["bearing"], 2))
            glyph.bearing = {g["bearing"][0].get<float>(), g["bearing"][1].get<float>()};
        if (g.contains("size") && finiteNumbers(g["size"], 2))
            glyph.size = {g["size"][0].get<float>(), g["size"][1].get<float>()};
        if (g.contains("uv") && finiteNumbers(g["uv"], 4))
            glyph.uv = {g["uv"][0].get<float>(), g["uv"][1].get<float>(), g["uv"][2].get<float>(), g["uv"][3].get<float>()};
        // A code listed twice keeps the later glyph.
        font->glyphs[static_cast<uint32_t>(code)] = glyph;
    }
    if (j.contains("atlas") && j["atlas"].is_string()) {
        // The atlas lies beside the metrics; only its file name is taken from the file.
        std::string atlasName = std::filesystem::path(j["atlas"].get<std::string>()).filename().string();
        std::string atlasError;
        font->atlas = loadPngFile(folder + "/" + atlasName, atlasError);
        // A font that names no atlas is still returned, but one whose named atlas does not load
        // fails as a whole.
        if (!font->atlas) {
            error = "atlas " + atlasName + ": " + atlasError;
            return nullptr;
        }
    }
    return font;
}

std::shared_ptr<Font> loadFontFile(const std::string& file, std::string& error) {
    auto text = readFile(file, kMaxFontFile, &error);
    if (!text) return nullptr;
    return parseFont(*text, std::filesystem::path(file).parent_path().string(), error);
}

}  // namespace fp
