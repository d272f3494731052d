/*
 * Starts from the built-in colours and lets the recipe file replace them one by one. Without a
 * readable recipe the built-in set is returned as it is.
 */
#include "art/Palette.h"

#include <cstdio>
#include <utility>

#include "art/Recipe.h"

namespace assetgen {

Palette loadPalette(const std::string& contentDir) {
    Palette p;
    const std::string file = contentDir + "/assets/art/palette.json";
    std::optional<Json> recipe = loadRecipe(file);
    if (!recipe) {
        std::fprintf(stderr, "assetgen: using the built-in colours\n");
        return p;
    }
    RecipeReader read(file, "palette");
    // Ties a recipe key to its field. A colour added to Palette needs a row here too, or its key
    // is reported as unknown and its default stays.
    std::pair<const char*, raster::Rgba*> entries[] = {
        {"outline", &p.outline},     {"cream", &p.cream},         {"panelEdge", &p.panelEdge},
        {"sand", &p.sand},           {"bone", &p.bone},           {"green", &p.green},
        {"yellow", &p.yellow},       {"orange", &p.orange},       {"red", &p.red},
        {"blue", &p.blue},           {"purple", &p.purple},       {"pink", &p.pink},
        {"dinoSkin", &p.dinoSkin},   {"dinoBelly", &p.dinoBelly}, {"dinoSpots", &p.dinoSpots},
        {"dinoCrest", &p.dinoCrest}, {"grass", &p.grass},         {"grassDark", &p.grassDark},
        {"beach", &p.beach},         {"sea", &p.sea},             {"seaDeep", &p.seaDeep},
        {"rock", &p.rock},           {"bark", &p.bark},           {"leaves", &p.leaves},
        {"fern", &p.fern},           {"digSand", &p.digSand},     {"digWall", &p.digWall},
        {"stake", &p.stake},         {"rope", &p.rope}};
    for (auto& [key, colour] : entries) {
        // The field still holds its default here, which serves as the fallback.
        std::vector<float> c = read.color(*recipe, key, {colour->r, colour->g, colour->b, colour->a});
        *colour = {c[0], c[1], c[2], c[3]};
    }
    // Catches misspelt keys, which would otherwise leave a default in place unnoticed; "comment"
    // is allowed for notes.
    for (auto it = recipe->begin(); it != recipe->end(); ++it) {
        bool known = false;
        for (auto& entry : entries) known = known || it.key() == entry.first;
        if (!known && it.key() != "comment") read.warn(it.key(), "is not a colour the pictures use");
    }
    return p;
}

}  // namespace assetgen
