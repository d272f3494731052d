// The scale of each piece's model in its button, by stage and piece index: a table per
// difficulty, a row per dinosaur, a column per piece. The values fit the generated piece models;
// columns past a stage's pieces are never read.
#include "holder/UIHolderCtrl.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

namespace fp {

void UIHolderCtrl::fillUIScales() {
    m_fUIScales_0 = {{
        // Triceratops, 13 pieces
        {{40, 40, 30, 25, 35, 35, 35, 30, 60, 30, 30, 40, 40, 0}},
        // Apatosaurus, 13 pieces
        {{54, 13, 15, 15, 28, 19, 19, 20, 15, 15, 23, 17, 18, 0}},
        // Maiasaura, 14 pieces
        {{39, 36, 37, 37, 89, 89, 33, 33, 33, 30, 30, 29, 32, 54}},
        // Stegosaurus, 14 pieces
        {{53, 43, 34, 34, 31, 30, 30, 30, 41, 24, 24, 35, 32, 20}},
        // Tyrannosaurus, 13 pieces
        {{37, 34, 34, 34, 24, 25, 17, 27, 41, 26, 37, 26, 37, 0}},
        // Edmontonia, 14 pieces
        {{32, 36, 36, 31, 31, 30, 34, 34, 31, 39, 39, 31, 31, 23}},
    }};
    m_fUIScales_1 = {{
        // Triceratops, 22 pieces
        {{65, 46, 36, 34, 56, 38, 38, 69, 69, 69, 50, 50, 47, 62, 62, 63, 63, 62, 62, 37, 48, 43, 0, 0}},
        // Apatosaurus, 23 pieces
        {{30, 30, 30, 30, 22, 25, 25, 25, 60, 60, 20, 20, 20, 20, 20, 18, 25, 22, 22, 18, 18, 17, 20, 0}},
        // Maiasaura, 24 pieces
        {{45, 39, 63, 71, 37, 37, 89, 89, 48, 47, 47, 79, 66, 66, 57, 57, 61, 61, 29, 29, 63, 72, 46, 54}},
        // Stegosaurus, 23 pieces
        {{53, 90, 43, 34, 34, 37, 48, 54, 54, 46, 46, 61, 41, 44, 44, 50, 50, 35, 71, 51, 49, 70, 46, 0}},
        // Tyrannosaurus, 24 pieces
        {{37, 38, 34, 64, 64, 61, 61, 42, 42, 43, 35, 36, 36, 44, 60, 27, 27, 41, 41, 32, 37, 63, 41, 37}},
        // Edmontonia, 24 pieces
        {{56, 69, 70, 63, 62, 46, 46, 31, 67, 64, 64, 31, 31, 47, 56, 56, 31, 39, 39, 40, 31, 31, 43, 46}},
    }};
    m_fUIScales_2 = {{
        // Triceratops, 46 pieces
        {{90, 46, 72, 72, 36, 34, 90, 90, 90, 90, 90, 90, 90, 76, 76, 69, 69, 62, 62, 90, 62, 62, 90, 62, 62,
          90, 62, 62, 90, 63, 63, 63, 63, 90, 90, 80, 80, 37, 37, 49, 90, 90, 86, 90, 90, 90, 0, 0}},
        // Apatosaurus, 42 pieces  // and one spare value
        {{54, 54, 53, 48, 45, 42, 77, 77, 35, 34, 30, 30, 28, 28, 39, 28, 28, 28, 28, 28, 28, 39, 28, 28, 50,
          29, 29, 71, 71, 45, 28, 28, 34, 34, 28, 28, 35, 49, 38, 58, 50, 44, 44, 0, 0, 0, 0, 0}},
        // Maiasaura, 44 pieces
        {{45, 39, 63, 71, 90, 90, 90, 90, 82, 82, 83, 73, 73, 89, 89, 73, 73, 90, 72, 72, 90, 70, 70, 90, 70,
          70, 90, 70, 70, 90, 90, 57, 57, 78, 78, 29, 29, 63, 74, 80, 83, 85, 90, 90, 0, 0, 0, 0}},
        // Stegosaurus, 42 pieces
        {{64, 53, 90, 43, 90, 66, 66, 90, 90, 65, 66, 85, 85, 54, 54, 65, 77, 61, 61, 67, 61, 62, 62, 64, 90,
          90, 44, 44, 62, 62, 35, 35, 61, 71, 82, 83, 71, 90, 75, 90, 83, 62, 0, 0, 0, 0, 0, 0}},
        // Tyrannosaurus, 48 pieces
        {{90, 90, 90, 90, 40, 40, 40, 40, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40,
          40, 40, 40, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40}},
        // Edmontonia, 44 pieces
        {{56, 69, 90, 90, 63, 62, 87, 87, 90, 31, 90, 90, 71, 71, 90, 90, 90, 70, 70, 31, 90, 69, 69, 31, 90,
          67, 67, 90, 66, 66, 31, 73, 73, 78, 78, 44, 44, 31, 53, 31, 76, 79, 84, 87, 0, 0, 0, 0}},
    }};
}

}  // namespace fp

namespace fp {

namespace {

// The rows fixed by design: Easy Triceratops, Normal Apatosaurus, Hard Tyrannosaurus.
bool isFixedRow(int difficulty, int dinosaur) {
    return (difficulty == 0 && dinosaur == 0) || (difficulty == 1 && dinosaur == 1) || (difficulty == 2 && dinosaur == 4);
}

template <size_t N>
void takeRow(std::array<float, N>& row, const nlohmann::json& values, int pieces) {
    if (!values.is_array()) return;
    std::array<float, N> taken = row;
    for (int p = 0; p < pieces && p < static_cast<int>(N); ++p) {
        const auto& v = values.size() > static_cast<size_t>(p) ? values[static_cast<size_t>(p)] : nlohmann::json();
        if (!v.is_number()) return;
        double s = v.get<double>();
        if (!(s >= 10 && s <= 90) || std::floor(s) != s) return;
        taken[static_cast<size_t>(p)] = static_cast<float>(s);
    }
    row = taken;
}

}  // namespace

void UIHolderCtrl::loadGeneratedUIScales() {
    auto* assets = engine().service<AssetRegistry>();
    auto file = assets ? assets->resolve("ui_scales", {".json"}) : std::nullopt;
    if (!file) return;
    std::string error;
    auto text = readFile(*file, 1u << 20, &error);
    nlohmann::json table;
    try {
        if (text) table = nlohmann::json::parse(*text);
    } catch (const std::exception&) {
        error = "not valid JSON";
    }
    if (!table.is_object()) {
        engine().log().write("piece button scales: " + *file + " unreadable (" + error + "); using the built-in table");
        return;
    }
    const char* keys[] = {"easy", "normal", "hard"};
    for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        const auto& rows = table.value(keys[difficulty], nlohmann::json());
        if (!rows.is_array()) continue;
        for (int dinosaur = 0; dinosaur < kDinosaurCount && static_cast<size_t>(dinosaur) < rows.size(); ++dinosaur) {
            if (isFixedRow(difficulty, dinosaur)) continue;
            const auto& values = rows[static_cast<size_t>(dinosaur)];
            int pieces = kPiecesPerStage[static_cast<size_t>(stageIndex(dinosaur, difficulty))];
            auto d = static_cast<size_t>(dinosaur);
            if (difficulty == 0) takeRow(m_fUIScales_0[d], values, pieces);
            if (difficulty == 1) takeRow(m_fUIScales_1[d], values, pieces);
            if (difficulty == 2) takeRow(m_fUIScales_2[d], values, pieces);
        }
    }
}

}  // namespace fp
