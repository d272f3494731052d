// The scale of each piece's model in its button, by stage and piece index: a table per
// difficulty, a row per dinosaur, a column per piece. The fixed rows come from the game's data;
// the others from "ui_scales.json", which the asset tool measures from the piece models it makes.
// Columns past a stage's pieces are never read.
#include "holder/UIHolderCtrl.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "data/ButtonScales.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {

// Without the generated table a measured row has no better value than one that suits a
// middle-sized piece: the table is only missing when the assets are, piece models included.
constexpr float kUnmeasuredUIScale = 30.0f;

template <size_t N>
void fillRow(std::array<float, N>& row, int stage) {
    row.fill(0.0f);
    const std::vector<int> fixed = fixedButtonScales(stage);
    const int pieces = kPiecesPerStage[static_cast<size_t>(stage)];
    for (int p = 0; p < pieces && p < static_cast<int>(N); ++p)
        row[static_cast<size_t>(p)] = fixed.empty() ? kUnmeasuredUIScale : static_cast<float>(fixed[static_cast<size_t>(p)]);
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

void UIHolderCtrl::fillUIScales() {
    for (int dinosaur = 0; dinosaur < kDinosaurCount; ++dinosaur) {
        auto d = static_cast<size_t>(dinosaur);
        fillRow(m_fUIScales_0[d], stageIndex(dinosaur, 0));
        fillRow(m_fUIScales_1[d], stageIndex(dinosaur, 1));
        fillRow(m_fUIScales_2[d], stageIndex(dinosaur, 2));
    }
}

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
            const int stage = stageIndex(dinosaur, difficulty);
            if (!fixedButtonScales(stage).empty()) continue;
            const auto& values = rows[static_cast<size_t>(dinosaur)];
            int pieces = kPiecesPerStage[static_cast<size_t>(stage)];
            auto d = static_cast<size_t>(dinosaur);
            if (difficulty == 0) takeRow(m_fUIScales_0[d], values, pieces);
            if (difficulty == 1) takeRow(m_fUIScales_1[d], values, pieces);
            if (difficulty == 2) takeRow(m_fUIScales_2[d], values, pieces);
        }
    }
}

}  // namespace fp
