#pragma once
// Reading the JSON recipes under content/assets/. A recipe is outside input: a missing file or
// broken JSON is reported and the caller decides; a single bad value is reported and replaced by
// its default, so one typo never takes the whole build down.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

using Json = nlohmann::json;

// A path a recipe names for a generated file: relative, inside the assets folder (no "..",
// no leading "/"), letters, digits, "_", "-" and "." only.
bool isSafeRecipePath(const std::string& path);

// nullopt (after printing why) when the file is missing or is not a JSON object.
std::optional<Json> loadRecipe(const std::string& file);

// Reads fields of one recipe object and prints a warning for every value it had to replace.
class RecipeReader {
public:
    RecipeReader(std::string file, std::string where) : m_file(std::move(file)), m_where(std::move(where)) {}

    double number(const Json& obj, const char* key, double fallback, double lo, double hi) const;
    int integer(const Json& obj, const char* key, int fallback, int lo, int hi) const;
    bool flag(const Json& obj, const char* key, bool fallback) const;
    std::string text(const Json& obj, const char* key, const std::string& fallback) const;
    // [r, g, b] or [r, g, b, a], components 0..1.
    std::vector<float> color(const Json& obj, const char* key, std::vector<float> fallback) const;
    // A list of numbers, each within lo..hi; a bad list gives `fallback`.
    std::vector<double> numbers(const Json& obj, const char* key, std::vector<double> fallback, double lo,
                                double hi) const;

    RecipeReader at(const std::string& child) const { return {m_file, m_where + "." + child}; }
    void warn(const std::string& key, const std::string& message) const;
    const std::string& file() const { return m_file; }

private:
    std::string m_file;
    std::string m_where;
};

}  // namespace assetgen
