// PuzzleManager: building a stage's puzzle. Every piece exists twice: its place inside the
// model (translucent until fitted) and its loose piece, hidden on a laid-out spot of the play
// area until the child takes it out of its button.
#include <chrono>

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/GpuPreload.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

PuzzleManager::Piece::Piece(Scene& scene, const Node& _obj, float _scale) {
    Obj = scene.instantiate(_obj);
    Tr = Obj;
    Pos = Tr->localPosition() * _scale;
    Tr->setLocalScale({_scale, _scale, _scale});
    Tr->setLocalEulerAngles({0, 0, 0});
    ChildCount = static_cast<int32_t>(Tr->childCount());
    for (size_t k = 0; k < Tr->childCount(); ++k) {
        Children.push_back(Tr->child(k));
        Rends.push_back(Tr->child(k)->getComponent<MeshRenderer>());
    }
}

namespace {
// Reading piece models ahead of the build takes at most this long a frame, past the first.
constexpr double kPrepareSecondsPerFrame = 0.0015;
}  // namespace

void PuzzleManager::preloadPictures(Node* panel) {
    if (!panel) return;
    GpuPreload& preload = GpuPreload::of(engine());
    for (Image* image : panel->getComponentsInChildren<Image>(true)) preload.add(image->sprite);
    for (Text* text : panel->getComponentsInChildren<Text>(true))
        if (text->font) preload.add(text->font->atlas);
}

// While the menu fades out, the stage's piece models (and its finished dinosaur, read only)
// are read a few a frame, and they and the play panel's pictures are handed to the renderer to
// copy to the GPU ahead of time: the frame that builds the puzzle finds them ready instead of
// reading and copying them all itself.
Sequence PuzzleManager::Prepare_Stage(int stage) {
    auto* assets = engine().service<AssetRegistry>();
    if (!assets || stage < 0 || stage >= kStageCount) co_return;
    GpuPreload& preload = GpuPreload::of(engine());
    preloadPictures(panel_Play);
    using Clock = std::chrono::steady_clock;
    Clock::time_point frameStart = Clock::now();
    const int n = m_iNumPieces[static_cast<size_t>(stage)];
    for (int k = 0; k < n; ++k) {
        if (std::chrono::duration<double>(Clock::now() - frameStart).count() >= kPrepareSecondsPerFrame) {
            co_await nextFrame();
            frameStart = Clock::now();
        }
        std::shared_ptr<Prefab> piece = assets->get<Prefab>(pieceAssetPath(stage, k));
        if (piece && piece->root) preload.addTree(*piece->root);
    }
    // Its GPU copies are made when the last piece is fitted (prepareCompletion): made now, they
    // would be let go, unused, long before the stage is done.
    co_await nextFrame();
    assets->get<Prefab>(str_Names[0][static_cast<size_t>(stage % kDinosaurCount)]);
}

// In the second between the last fit and the finished dinosaur appearing, its meshes and
// pictures and those of the result panel are copied to the GPU, a few a frame.
void PuzzleManager::prepareCompletion() {
    auto* assets = engine().service<AssetRegistry>();
    const size_t dinosaur = static_cast<size_t>(m_Index % kDinosaurCount);
    GpuPreload& preload = GpuPreload::of(engine());
    std::shared_ptr<Prefab> finished = assets ? assets->get<Prefab>(str_Names[0][dinosaur]) : nullptr;
    if (finished && finished->root) preload.addTree(*finished->root);
    if (mat_Piece) preload.add(*mat_Piece);
    if (mat_Completed[dinosaur]) preload.add(*mat_Completed[dinosaur]);
    preloadPictures(panel_Completed);
}

// Once play has begun, the finished dinosaur's triangle trees are built in a quiet frame: made
// when it first shows, its body's alone cost the result screen's first frame 4 ms.
void PuzzleManager::prepareFinishedTrees() {
    auto* assets = engine().service<AssetRegistry>();
    const size_t dinosaur = static_cast<size_t>(m_Index % kDinosaurCount);
    std::shared_ptr<Prefab> finished = assets ? assets->get<Prefab>(str_Names[0][dinosaur]) : nullptr;
    if (!finished || !finished->root) return;
    const std::shared_ptr<PendingTrees> pending = PendingTrees::of(engine());
    for (MeshCollider* collider : finished->root->getComponentsInChildren<MeshCollider>(true)) pending->addAhead(*collider);
}

Vec3 PuzzleManager::spotPosition(int k) {
    auto f = [](int v) { return static_cast<float>(v); };
    if (k <= 12) return {-240 + 80 * f(k % 7), 120 - 240 * f(k / 7), 0};
    if (k <= 22) return {-240 + 480 * f((k - 13) / 5), 120 - 60 * f((k - 13) % 5), 0};
    if (k <= 32) return {-180 + 360 * f((k - 23) / 5), 120 - 60 * f((k - 23) % 5), 0};
    if (k <= 42) return {-120 + 240 * f((k - 33) / 5), 120 - 60 * f((k - 33) % 5), 0};
    return {-300 + 600 * f((k - 43) / 5), 120 - 60 * f((k - 43) % 5), 0};
}

void PuzzleManager::setTrPositionText() {
    if (txt_TrPosition) txt_TrPosition->text = std::to_string(m_iTrPosition);
}

void PuzzleManager::setPlaceColour(Piece& place, const Color& colour) {
    for (int j = 0; j < place.ChildCount; ++j)
        if (Renderer* r = place.Rends[static_cast<size_t>(j)]) r->material().color = colour;
}

void PuzzleManager::Create_PuzzleObject() {
    if (!tr_Object || !tr_Panel) return;
    m_iMovingTr = 0;
    m_iTrPosition = 0;
    setTrPositionText();
    tr_Object->setLocalScale({1, 1, 1});
    tr_Object->setLocalEulerAngles({0, 0, 0});
    tr_Object->setLocalPosition({0, 0, 300});
    isCompleted = false;
    m_iPendingCompletion = -1;

    const int n = m_iNumPieces[static_cast<size_t>(m_Index)];
    m_iPuzzleSize = n;
    m_iPuzzleCount = n;
    m_Combined.assign(static_cast<size_t>(n), Piece());
    m_Pieces.assign(static_cast<size_t>(n), Piece());
    scaleFactor = m_fScaleFactors[static_cast<size_t>(m_Index % kDinosaurCount)];

    Scene& s = *scene();
    auto* assets = engine().service<AssetRegistry>();
    for (int k = 0; k < n; ++k) {
        std::shared_ptr<Prefab> templ = assets ? assets->get<Prefab>(pieceAssetPath(m_Index, k)) : nullptr;
        // A missing piece model leaves an empty node in its place, so the stage still plays.
        Node fallback("Piece_" + std::to_string(k));
        const Node& source = templ && templ->root ? *templ->root : fallback;
        Piece& place = m_Combined[static_cast<size_t>(k)];
        Piece& piece = m_Pieces[static_cast<size_t>(k)];
        place = Piece(s, source, scaleFactor);
        piece = Piece(s, source, scaleFactor);
        place.Obj->setName("Combined_" + std::to_string(k));
        piece.Obj->setName("Piece_" + std::to_string(k));
        place.Tr->setParent(tr_Object, true);
        piece.Tr->setParent(tr_Panel, true);
        setPlaceColour(place, c_Combined);
        for (int j = 0; j < place.ChildCount && j < piece.ChildCount; ++j)
            piece.Children[static_cast<size_t>(j)]->setTag(tagPiece);
        place.Tr->setLocalPosition(place.Pos);
        piece.Tr->setLocalPosition(spotPosition(k));
        piece.Tr->setLocalEulerAngles({0, 90, 0});
        piece.Tr->setLocalScale(piece.Tr->localScale() * 0.8f);
        piece.Id = k;
    }

    // One cycle through all pieces: no loose piece stays on its own spot.
    Random& random = engine().random();
    for (int i = 0; i + 1 < n; ++i) {
        int g = random.range(i + 1, n);
        Piece& a = m_Pieces[static_cast<size_t>(i)];
        Piece& b = m_Pieces[static_cast<size_t>(g)];
        Vec3 pa = a.Tr->localPosition();
        a.Tr->setLocalPosition(b.Tr->localPosition());
        b.Tr->setLocalPosition(pa);
        std::swap(a.Id, b.Id);
    }

    m_ButtonOrder.clear();
    for (int i = 0; i < n; ++i) {
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        piece.Pos = piece.Tr->localPosition();
        m_Combined[static_cast<size_t>(i)].Id = i;
        m_ButtonOrder.push_back(m_Pieces[static_cast<size_t>(piece.Id)].Id);
        piece.Obj->setActive(false);
    }
    set_Bones(m_ButtonOrder);
    // The finished dinosaur is read now, while the screen is dark, not in the frame it appears.
    if (assets) assets->get<Prefab>(str_Names[0][static_cast<size_t>(m_Index % kDinosaurCount)]);
    set_MessageText("0% Completed.", "0% 완성");
    tr_Object->setLocalEulerAngles({0, 90, 0});
}

void PuzzleManager::destroyPuzzle() {
    Scene& s = *scene();
    if (obj_Completed) s.destroy(obj_Completed);
    obj_Completed = nullptr;
    rend_Completed = nullptr;
    for (int i = 0; i < m_iPuzzleSize; ++i) {
        if (static_cast<size_t>(i) < m_Combined.size() && m_Combined[static_cast<size_t>(i)].Obj)
            s.destroy(m_Combined[static_cast<size_t>(i)].Obj);
        if (static_cast<size_t>(i) < m_Pieces.size() && m_Pieces[static_cast<size_t>(i)].Obj)
            s.destroy(m_Pieces[static_cast<size_t>(i)].Obj);
    }
    m_Combined.clear();
    m_Pieces.clear();
    // A move that runs on would reach for the pieces just destroyed.
    endMoves();
}

void PuzzleManager::Init_PuzzleObject() {
    if (!tr_Object) return;
    m_iMovingTr = 0;
    m_iTrPosition = 0;
    setTrPositionText();
    tr_Object->setLocalScale({1, 1, 1});
    tr_Object->setLocalEulerAngles({0, 90, 0});
    tr_Object->setLocalPosition({0, 0, 300});
    for (auto& piece : m_Pieces)
        if (piece.Tr) piece.Tr->setLocalScale({scaleFactor, scaleFactor, scaleFactor});
    Rotate_EnabledPieces();
}

}  // namespace fp
