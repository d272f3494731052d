// PuzzleManager: fitting pieces and completing the stage. A held piece close enough to its
// place snaps in; the last fit completes the stage, opens further stages, earns park
// dinosaurs, saves the progress and fades the skeleton into the finished dinosaur.
#include <climits>

#include "feedback/UISoundManager.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

// Position and uniform scale of the finished dinosaur, both local to tr_Object, so it turns,
// shifts and zooms together with the model it replaces.
struct Placement {
    Vec3 position;
    float scale;
};

// Where the finished dinosaur sits inside the model, by dinosaur.
constexpr std::array<Placement, kDinosaurCount> kCompletedPlacement = {{
    {{0, -50, -50}, 5.0f},
    {{0, -60, -30}, 3.5f},
    {{0, -40, 0}, 3.5f},
    {{0, -60, -30}, 6.0f},
    {{0, -50, -30}, 2.8f},
    {{0, -40, -50}, 3.0f},
}};

void playSound(UISoundManager::UISOUND_IDX sound) { UISoundManager::play_UISound(static_cast<int32_t>(sound)); }

// A piece fits within this many world units of its place, times the root of the model's zoom:
// about 3.5 mm on a 10-inch tablet, wider than a small finger's jitter (2 units was under 1 mm).
constexpr float kFitRadiusPerRootOfScale = 10.0f;

}  // namespace

// The float result is cut, not rounded: 2 of 7 pieces fitted give 28.57, reported as 28. The zero
// check keeps a puzzle that is not built from dividing by zero.
int32_t PuzzleManager::Get_Completed() const {
    if (m_iPuzzleSize == 0) return 0;
    return static_cast<int32_t>(static_cast<float>(m_iPuzzleSize - m_iPuzzleCount) * 100.0f /
                                static_cast<float>(m_iPuzzleSize));
}

// Compares squared world distances, so no root is taken. The squared radius grows linearly with
// the zoom: at scale 1 it is 100 (10 units), at scale 2.25 it is 225 (15 units). Only positions
// are compared, because Set_Piece has already given the piece the model's rotation.
void PuzzleManager::Check_Puzzle() {
    if (!isPiece || m_iSelected < 0 || m_iSelected >= static_cast<int>(m_Pieces.size()) || !tr_Object) return;
    Piece& piece = m_Pieces[static_cast<size_t>(m_iSelected)];
    Piece& place = m_Combined[static_cast<size_t>(m_iSelected)];
    Vec3 d = piece.Tr->position() - place.Tr->position();
    m_fDistance = glm::dot(d, d);
    const float fitRadiusSquared = kFitRadiusPerRootOfScale * kFitRadiusPerRootOfScale * tr_Object->localScale().x;
    // Written as a negated "less than" so that a distance that is not a number counts as no fit.
    if (!(m_fDistance < fitRadiusSquared)) return;

    m_fTimeHint = 0;
    piece.Obj->setActive(false);
    setPlaceColour(place, c_Piece);
    // Both flags matter elsewhere: the piece's isSet keeps Set_AllOut from bringing it out again,
    // and the place's isSet tells Disable_Hint below to leave it drawn solid.
    place.isSet = true;
    piece.isSet = true;
    piece.isEnabled = false;
    if (eff_Fiery) eff_Fiery->setActive(false);
    // Ends the drag while the finger is still down: holdPointer and releasePointer return early
    // until the next press picks something up.
    isHit = false;
    --m_iPuzzleCount;
    match_Fossil(m_iSelected);
    if (m_iPuzzleCount <= 0) {
        if (eff_Complete) eff_Complete->setActive(true);
        // Complete_Puzzle does nothing while this is negative, so it must be set before its
        // sequence gets there.
        m_iPendingCompletion = m_Index;
        m_CompleteSequence = startSequence(Do_Complete());
        prepareCompletion();
        playSound(UISoundManager::UISOUND_IDX::Sharr);
        puzzleState = PuzzleState::Result;
    } else {
        if (eff_Match) {
            // The position is set first, then the effect is switched off and on, so a second fit
            // during a running effect still activates it anew, at the new place.
            eff_Match->setLocalPosition(place.Tr->localPosition());
            if (eff_Match->activeSelf()) eff_Match->setActive(false);
            eff_Match->setActive(true);
        }
        playSound(UISoundManager::UISOUND_IDX::Match);
    }
    // Has to come after isSet is set: if the hint was for place 3 and piece 5 was fitted, place 3
    // goes back to translucent, while a fitted place 3 stays solid.
    if (isShowHint) Disable_Hint(true);
}

// After one second the result is set up, then a crossfade runs in steps of 0.05 every 0.1 s. The
// dinosaur's alpha rises as the places' alpha falls; the places are hidden halfway, and a little
// past 0.85, about 1.6 s into the fade, the dinosaur gets its final material and the sequence
// ends.
Sequence PuzzleManager::Do_Complete() {
    co_await waitSeconds(1.0f);
    Complete_Puzzle();
    for (;;) {
        if (colorFactor >= 1.0f) co_return;
        colorFactor += 0.05f;
        if (rend_Completed) rend_Completed->material().color = Color(0.8f, 0.6f, 0.5f, colorFactor);
        if (colorFactor < 0.55f) {
            for (int i = 0; i < m_iPuzzleSize && i < static_cast<int>(m_Combined.size()); ++i) {
                Piece& place = m_Combined[static_cast<size_t>(i)];
                setPlaceColour(place, Color(0.8f, 0.6f, 0.5f, 1.0f - colorFactor));
                if (colorFactor >= 0.5f) place.Obj->setActive(false);
            }
        }
        if (colorFactor > 0.85f) {
            const auto& material = mat_Completed[static_cast<size_t>(m_Index % kDinosaurCount)];
            if (rend_Completed && material) rend_Completed->setMaterial(*material);
            playSound(UISoundManager::UISOUND_IDX::Complete);
            co_return;
        }
        co_await waitSeconds(0.1f);
    }
}

// Takes the pending stage and clears it at once, so one completion is counted only once even if
// this is called again.
void PuzzleManager::recordCompletion() {
    const int stage = m_iPendingCompletion;
    m_iPendingCompletion = -1;
    if (stage < 0 || stage >= kStageCount) return;
    engine().log().write("complete puzzle: " + std::to_string(stage));
    int32_t& count = savedGame.Completed[static_cast<size_t>(stage)];
    if (count < INT32_MAX) ++count;
    const Unlock& unlock = unlocksOf(stage);
    for (int s : unlock.stages) savedGame.isPlayable[static_cast<size_t>(s)] = true;
    if (unlock.dinosaur >= 0) savedGame.isDinosaur[static_cast<size_t>(unlock.dinosaur)] = true;
    // The save first: a kill between the two writes must not leave the setting naming a
    // dinosaur that the save does not hold.
    SaveGame();
    if (unlock.dinosaur >= 0) engine().settings().setInt(isNewDino, unlock.dinosaur);
    // From here m_Index is a dinosaur index: with six dinosaurs, stage 8 becomes 2.
    // Complete_Puzzle relies on this when it indexes str_Names and kCompletedPlacement without a
    // modulo.
    m_Index = stage % kDinosaurCount;
}

// Progress is recorded before anything is shown, so a missing model costs the child only the
// picture; the panels still change over.
void PuzzleManager::Complete_Puzzle() {
    if (m_iPendingCompletion < 0) return;  // already recorded
    recordCompletion();
    if (!tr_Object) return;

    auto* assets = engine().service<AssetRegistry>();
    auto model = assets ? assets->get<Prefab>(str_Names[0][static_cast<size_t>(m_Index)]) : nullptr;
    if (model && model->root) {
        obj_Completed = scene()->instantiate(*model->root);
        obj_Completed->setParent(tr_Object, true);
        const Placement& placement = kCompletedPlacement[static_cast<size_t>(m_Index)];
        obj_Completed->setLocalPosition(placement.position);
        obj_Completed->setLocalScale(Vec3(placement.scale));
        obj_Completed->setLocalEulerAngles({0, 0, 0});
        rend_Completed = obj_Completed->getComponentInChildren<SkinnedMeshRenderer>(true);
        if (rend_Completed) {
            if (mat_Piece) rend_Completed->setMaterial(*mat_Piece);
            // Coloured after the material is set; done earlier, the tint would go to the material
            // being replaced.
            rend_Completed->material().color = Color(1, 1, 1, 0.125f);
        }
    }
    colorFactor = 0;
    if (panel_Play) panel_Play->setActive(false);
    if (panel_Completed) {
        panel_Completed->setActive(true);
        Node* label = panel_Completed->find("Btn_Completed/Txt_Completed");
        if (Text* t = label ? label->getComponent<Text>() : nullptr) {
            static const std::array<std::string, kLanguageCount> kOk = {"OK", "완료"};
            t->text = kOk[static_cast<size_t>(languageIndex(m_Language))];
        }
    }
}

}  // namespace fp
