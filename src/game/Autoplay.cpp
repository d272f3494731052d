/*
 * Plays stages by feeding pointer input to the engine and reading the scene back, as a script
 * advanced one tick per frame by a hook. The script passes the title, then for each stage waits
 * for the menu, turns the carousel, taps the difficulty button, fits the pieces and returns to the
 * menu. Steps share one pointer position and pass failures on through the stage result's problem
 * text, which stops the later steps. Each stage adds exactly one result, and success is judged
 * from that list. Nodes are looked up by name, so renaming them in the scenes breaks the run.
 */
#include "game/Autoplay.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "data/StageCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

constexpr float kMenuTimeout = 15.0f;
constexpr float kTitleTimeout = 15.0f;
constexpr float kBuildTimeout = 20.0f;
constexpr float kResultTimeout = 10.0f;
constexpr float kStageTimeout = 900.0f;
constexpr int kAttemptsPerPiece = 3;
constexpr int kScrollsPerPiece = 12;
constexpr int kPutAllsPerStage = 3;
constexpr float kPlayAreaMargin = 0.15f;  // of the screen's width, where the panels stand
constexpr int kCarryFrames = 240;
// At most 40 pixels a frame for 240 frames lets a carry cover 9600 pixels before it gives up.
constexpr float kCarryStepPixels = 40.0f;
constexpr float kCloseEnoughPixels = 0.5f;
constexpr float kHintTimeout = 75.0f;      // the hint is offered after a minute without a fit
constexpr float kMoveTimeout = 20.0f;      // eject-all and put-all
constexpr int kTrianglesToTry = 64;        // places on a loose piece where a finger may press it
constexpr const char* kButtonNames[kDifficultyCount] = {"Btn_Easy", "Btn_Normal", "Btn_Hard"};
constexpr const char* kPanelNames[2] = {"Panel_Left", "Panel_Right"};

// The whole text must be one number in range: "17" passes, while "18", "5x" and an empty text
// fail. On failure stage may already hold a number, so it is used only after true.
bool parseStage(const std::string& text, int& stage) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stage);
    return ec == std::errc() && end == text.data() + text.size() && stage >= 0 && stage < kStageCount;
}

bool isShown(const Node* n) { return n && !n->isDestroyed() && n->activeInHierarchy(); }

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The piece index shown in a holder button: its model is named "UIPiece_<index>".
int pieceOfButton(const Node& button) {
    // What follows the 8 characters of the prefix must be a number to its end; a child that fails
    // this is passed over and the search goes on.
    for (size_t i = 0; i < button.childCount(); ++i) {
        const std::string& name = button.child(i)->name();
        int piece = -1;
        if (startsWith(name, "UIPiece_")) {
            auto [end, ec] = std::from_chars(name.data() + 8, name.data() + name.size(), piece);
            if (ec == std::errc() && end == name.data() + name.size()) return piece;
        }
    }
    return -1;
}

Node* modelOfButton(const Node& button) { return button.findChild("UIPiece_" + std::to_string(pieceOfButton(button))); }

// A control whose press the scene binds to the named handler, among the nodes below `under`.
Node* controlBoundTo(Node& under, const std::string& handler) {
    Node* found = nullptr;
    under.visit([&](Node& n) {
        if (found) return false;
        if (auto* b = n.getComponent<Button>())
            for (const Binding& binding : b->onClick)
                if (binding.handler && binding.handler->name == handler) found = &n;
        return found == nullptr;
    });
    return found;
}

bool inside(const Rect& outer, const Rect& inner, float slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMax() <= outer.yMax() + slack;
}

}  // namespace

// Returns the stages in the order given, repeats included: "0-2,5,1" gives 0, 1, 2, 5, 1. One bad
// item rejects the whole text and fills error.
std::optional<std::vector<int>> parseAutoplayStages(const std::string& text, std::string& error) {
    if (text == "all") return stagesInUnlockOrder();
    if (text == "park") return std::vector<int>{kAutoplayPark};
    std::vector<int> stages;
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        int first = 0, last = 0;
        const auto dash = item.find('-');
        const bool good = dash == std::string::npos
                              ? parseStage(item, first) && parseStage(item, last)
                              : parseStage(item.substr(0, dash), first) && parseStage(item.substr(dash + 1), last);
        if (!good || last < first) {
            error = "--autoplay takes all, park, a stage 0 to 17, a range like 0-5, or a comma list of these; not \"" + text + "\"";
            return std::nullopt;
        }
        for (int s = first; s <= last; ++s) stages.push_back(s);
    }
    if (stages.empty()) {
        error = "--autoplay names no stage";
        return std::nullopt;
    }
    return stages;
}

// Plays through the unlock rules without the scene: from stage 0, the lowest open stage not yet
// played comes next and opens what it unlocks. Each round marks one stage as played, so the loop
// ends after at most 18 stages, and a stage that nothing unlocks is left out.
std::vector<int> stagesInUnlockOrder() {
    std::array<bool, kStageCount> open{};
    std::array<bool, kStageCount> played{};
    open[0] = true;
    std::vector<int> order;
    for (;;) {
        int next = -1;
        for (int s = 0; s < kStageCount && next < 0; ++s)
            if (open[static_cast<size_t>(s)] && !played[static_cast<size_t>(s)]) next = s;
        if (next < 0) return order;
        played[static_cast<size_t>(next)] = true;
        order.push_back(next);
        for (int u : PuzzleManager::unlocksOf(next).stages) open[static_cast<size_t>(u)] = true;
    }
}

// ---- Set-up ---------------------------------------------------------------------------------

Autoplay::Autoplay(Engine& engine, std::vector<int> stages, std::ostream& out)
    : m_engine(engine), m_stages(std::move(stages)), m_out(out) {
    // Every stage in unlock order earns the whole park: the run ends with a visit of it.
    m_visitPark = m_stages == stagesInUnlockOrder();
    // The park marker only sets a flag: it must leave the list before anything indexes a table by
    // stage or counts results against the list.
    const auto park = std::remove(m_stages.begin(), m_stages.end(), kAutoplayPark);
    m_visitPark = m_visitPark || park != m_stages.end();
    m_stages.erase(park, m_stages.end());
    // Made last, when the list and the park flag the script reads are final.
    m_runner = std::make_unique<ScriptRunner>(run());
}

Autoplay::~Autoplay() = default;

// The hook holds a shared pointer, so the run lives on while the hook is registered even if the
// caller drops the returned one. The engine and the stream are kept by reference and must outlive
// it.
std::shared_ptr<Autoplay> Autoplay::install(Engine& engine, std::vector<int> stages, std::ostream& out) {
    auto autoplay = std::make_shared<Autoplay>(engine, std::move(stages), out);
    engine.addFrameHook(Engine::Phase::AfterFrame, [autoplay] { autoplay->afterFrame(); });
    return autoplay;
}

void Autoplay::afterFrame() {
    if (!m_runner->finished()) m_runner->tick();
}

bool Autoplay::finished() const { return m_runner->finished(); }

// Needs one result per requested stage, all completed, so a locked or skipped stage fails the run.
// With the park alone both lists are empty, all_of is true, and the park flag decides.
bool Autoplay::succeeded() const {
    return finished() && m_results.size() == m_stages.size() && (!m_visitPark || m_parkPlayed) &&
           std::all_of(m_results.begin(), m_results.end(), [](const StageResult& r) { return r.completed; });
}

// ---- Input ----------------------------------------------------------------------------------

void Autoplay::pointerDown(Vec2 p) {
    m_pointer = p;
    m_engine.input().mouseMove(p);
    m_engine.input().mouseDown(p);
}

void Autoplay::pointerMove(Vec2 p) {
    // The last pixel is width - 1: at 1280 wide, a target of 1400 becomes 1279. Later moves start
    // from the clamped position.
    const Vec2 screen{static_cast<float>(m_engine.screen().width - 1), static_cast<float>(m_engine.screen().height - 1)};
    m_pointer = glm::clamp(p, Vec2(0, 0), screen);
    m_engine.input().mouseMove(m_pointer);
}

// The middle of the screen where the play area is: a carried piece let go over a panel would go
// back into its button.
Vec2 Autoplay::keepOffThePanels(Vec2 p) const {
    const float width = static_cast<float>(m_engine.screen().width);
    // At 1000 pixels wide x stays within 150 to 850; y is left alone.
    return {std::clamp(p.x, width * kPlayAreaMargin, width * (1.0f - kPlayAreaMargin)), p.y};
}

void Autoplay::pointerUp(Vec2 p) {
    pointerMove(p);
    m_engine.input().mouseUp(m_pointer);
}

// ---- Looking at the scene -------------------------------------------------------------------

Scene* Autoplay::scene() const { return m_engine.scene(); }

bool Autoplay::fadeCoverShown() const {
    Scene* s = scene();
    return s && isShown(s->findPath("UI Canvas/Panel_Fade"));
}

// The menu shows, no fade runs and every panel stands on its place 500 apart.
bool Autoplay::menuAtRest() const {
    Scene* s = scene();
    Node* menu = s ? s->findPath("UI Canvas/Panel_Menu") : nullptr;
    if (!isShown(menu) || fadeCoverShown()) return false;
    return centredDinosaur() >= 0;
}

// Returns the dinosaur whose panel stands at x 0, or -1 while the panels slide, when a panel is
// missing or when none is in the middle.
int Autoplay::centredDinosaur() const {
    Scene* s = scene();
    Node* menu = s ? s->findPath("UI Canvas/Panel_Menu") : nullptr;
    if (!menu) return -1;
    int centred = -1;
    for (int d = 0; d < kDinosaurCount; ++d) {
        Node* panel = menu->findInSubtree("Panel_Select_" + std::to_string(d));
        auto* rect = panel ? panel->getComponent<RectTransform>() : nullptr;
        if (!rect) return -1;
        const float x = rect->anchoredPosition().x;
        // The remainder is the distance to the nearest multiple of 500: -1000 gives 0 and is at
        // rest, 620 gives 120 and is sliding.
        if (std::abs(std::remainder(x, 500.0f)) > 0.01f) return -1;  // sliding
        if (std::abs(x) < 0.01f) centred = d;
    }
    return centred;
}

// Lists the buttons of pieces not fitted yet, left panel first. Empty also means that the play
// panel is not shown. The list is a snapshot whose pointers go stale when a button is destroyed,
// so callers fetch it again after each step.
std::vector<Node*> Autoplay::pieceButtons() const {
    std::vector<Node*> buttons;
    Scene* s = scene();
    Node* play = s ? s->findPath("UI Canvas/Panel_Play") : nullptr;
    if (!isShown(play)) return buttons;
    for (const char* panelName : kPanelNames) {
        Node* content = play->find(std::string(panelName) + "/Viewport/Content");
        if (!content) continue;
        for (size_t i = 0; i < content->childCount(); ++i) {
            Node* b = content->child(i);
            if (!b->isDestroyed() && pieceOfButton(*b) >= 0) buttons.push_back(b);
        }
    }
    return buttons;
}

// The button shows whole within its list's window and on the screen.
bool Autoplay::isInView(Node& button) const {
    Node* viewport = button.parent() ? button.parent()->parent() : nullptr;
    auto* rect = button.getComponent<RectTransform>();
    auto* view = viewport ? viewport->getComponent<RectTransform>() : nullptr;
    if (!rect || !view) return false;
    const Rect screen{0, 0, static_cast<float>(m_engine.screen().width), static_cast<float>(m_engine.screen().height)};
    // One pixel of slack for the list's window; the screen gets none, since a press point has to
    // lie on it.
    return inside(view->screenRect(), rect->screenRect(), 1.0f) && inside(screen, rect->screenRect(), 0.0f);
}

// Every piece has its button, and both panels have slid into view.
bool Autoplay::holderPanelsReady(int pieces) const {
    Scene* s = scene();
    Node* play = s ? s->findPath("UI Canvas/Panel_Play") : nullptr;
    if (!isShown(play) || fadeCoverShown()) return false;
    if (static_cast<int>(pieceButtons().size()) != pieces) return false;
    for (const char* panelName : kPanelNames) {
        Node* panel = play->findChild(panelName);
        auto* rect = panel ? panel->getComponent<RectTransform>() : nullptr;
        // An open panel rests at x 0; any other offset is a panel still sliding or folded away.
        if (!rect || std::abs(rect->anchoredPosition().x) > 0.01f) return false;
    }
    return true;
}

// The first button, left panel first and from the top, that holds its piece and is in view.
Node* Autoplay::visibleButton() const {
    for (Node* b : pieceButtons()) {
        Node* model = modelOfButton(*b);
        if (model && model->activeSelf() && isInView(*b)) return b;
    }
    return nullptr;
}

Vec2 Autoplay::screenOfWorld(const Vec3& world) const {
    Camera* camera = scene() ? Camera::main(*scene()) : nullptr;
    // Without a camera each point reads as (0, 0), so a carry sees no gap and leaves the pointer
    // still.
    if (!camera) return {0, 0};
    const Vec3 p = camera->worldToScreenPoint(world);
    return {p.x, p.y};
}

// The same piece number links three nodes: Piece_n here, its place Combined_n in the model and
// UIPiece_n in its button.
Node* Autoplay::loosePiece(int piece) const {
    Node* panel = scene() ? scene()->find("PuzzlePanel") : nullptr;
    return panel ? panel->findChild("Piece_" + std::to_string(piece)) : nullptr;
}

Node* Autoplay::placeOf(int piece) const {
    Node* model = scene() ? scene()->find("PuzzleObject") : nullptr;
    return model ? model->findChild("Combined_" + std::to_string(piece)) : nullptr;
}

// ---- Scripts --------------------------------------------------------------------------------

Script Autoplay::waitSeconds(float seconds) {
    const double until = m_engine.time().time() + seconds;
    while (m_engine.time().time() < until) co_await Script::nextFrame();
}

// Tests the condition before the clock, so one that already holds takes no frame and one that
// comes true at the deadline still counts. A timeout writes a line and leaves ok false; callers
// must check it, as nothing is thrown. The condition is held by value, but ok is a reference and
// must outlive the wait.
Script Autoplay::waitUntil(std::function<bool()> condition, float seconds, const char* what, bool& ok) {
    const double until = m_engine.time().time() + seconds;
    ok = false;
    for (;;) {
        if (condition()) {
            ok = true;
            co_return;
        }
        if (m_engine.time().time() > until) {
            m_out << "autoplay: gave up waiting for " << what << " after " << seconds << " s\n";
            co_return;
        }
        co_await Script::nextFrame();
    }
}

// Press and release fall on separate frames. The point is worked out once and the node is not
// touched after the first wait, so the press may destroy or move it.
Script Autoplay::tap(Node& node) {
    const Vec2 p = screenCenterOf(node);
    pointerDown(p);
    co_await Script::nextFrame();
    pointerUp(p);
    co_await Script::nextFrame();
}

// Goes by the place in the run, not the stage number: positions 0 to 5 give buttons, hint, eject,
// buttons, buttons, eject, so a short run of three covers every way.
Autoplay::Way Autoplay::wayOfStageNumber(size_t position) {
    if (position % 3 == 2) return Way::EjectAllFirst;
    return position == 1 ? Way::WithAHint : Way::FromButtons;
}

Script Autoplay::tapThroughTitle() {
    auto tapLabel = [this] {
        Scene* s = scene();
        Node* label = s ? s->findPath("UI Canvas/TitleManager/Txt_Tap") : nullptr;
        return isShown(label) ? label : nullptr;
    };
    Node* label = tapLabel();
    if (!label) co_return;  // started on another scene
    bool ok = false;
    co_await waitUntil([this] { return isShown(scene()->find("FireballExplode")); }, kTitleTimeout,
                       "the title's first explosion", ok);
    // Giving up here adds no result; the first stage then waits for its menu and reports if none
    // shows.
    if (!ok) co_return;
    co_await tap(*label);
    // The label is looked up anew each frame: it counts as gone when hidden or when its scene has
    // been replaced.
    co_await waitUntil([&tapLabel] { return tapLabel() == nullptr; }, kTitleTimeout, "the title to end", ok);
}

Script Autoplay::run() {
    co_await tapThroughTitle();
    bool stuck = false;
    for (size_t position = 0; position < m_stages.size(); ++position) {
        const int stage = m_stages[position];
        if (stuck) {
            StageResult skipped;
            skipped.stage = stage;
            skipped.pieces = kPiecesPerStage[static_cast<size_t>(stage)];
            skipped.problem = "not played: an earlier stage did not end";
            report(skipped);
            continue;
        }
        co_await playStage(stage, wayOfStageNumber(position));
        const StageResult& last = m_results.back();
        // A locked stage leaves the menu on screen and the run goes on; any other failure leaves
        // the game in an unknown state, so no further stage is tried.
        stuck = !last.completed && !last.locked;
    }
    const auto done = std::count_if(m_results.begin(), m_results.end(), [](const StageResult& r) { return r.completed; });
    if (!m_stages.empty()) m_out << "autoplay: " << done << " of " << m_stages.size() << " stages completed\n";
    if (m_visitPark && !stuck) co_await visitPark();
    m_out.flush();
}

// Every way out calls report exactly once before returning, which run() needs to read the last
// result. The result lives in this script's frame, and the steps awaited here write their problem
// into it by reference.
Script Autoplay::playStage(int stage, Way way) {
    StageResult result;
    result.stage = stage;
    result.pieces = kPiecesPerStage[static_cast<size_t>(stage)];
    bool ok = false;
    co_await waitUntil([this] { return menuAtRest(); }, kMenuTimeout, "the stage menu", ok);
    if (!ok) {
        result.problem = "the stage menu did not show";
        report(result);
        co_return;
    }
    co_await turnCarouselTo(dinosaurOfStage(stage));
    Node* menu = scene()->findPath("UI Canvas/Panel_Menu");
    Node* panel = menu ? menu->findInSubtree("Panel_Select_" + std::to_string(dinosaurOfStage(stage))) : nullptr;
    Node* button = panel ? panel->findChild(kButtonNames[difficultyOfStage(stage)]) : nullptr;
    if (centredDinosaur() != dinosaurOfStage(stage) || !button) {
        result.problem = "the carousel did not turn to its dinosaur";
        report(result);
        co_return;
    }
    if (isShown(button->findChild("Img_Locked"))) {
        result.locked = true;
        result.problem = "locked";
        report(result);
        co_return;
    }
    // The clock starts before the tap, so the time includes building the stage and waiting for the
    // result screen.
    const double started = m_engine.time().time();
    co_await tap(*button);
    co_await waitUntil([this, &result] { return holderPanelsReady(result.pieces); }, kBuildTimeout,
                       "the holder panels to fill", ok);
    if (!ok) {
        result.problem = "the stage did not start";
        report(result);
        co_return;
    }
    // Each step runs only while no problem is set. The hint and eject ways are openings:
    // fitEveryPiece then fits whatever they leave.
    if (way == Way::WithAHint) co_await waitForHintAndAskForIt(result);
    if (way == Way::EjectAllFirst && result.problem.empty()) co_await ejectAllAndFitLoosePieces(result);
    if (result.problem.empty()) co_await fitEveryPiece(result);
    // The flag is set by fitPiece when it sees the place outlined, so it can be judged only once
    // pieces have been picked.
    if (way == Way::WithAHint && result.problem.empty() && !m_hintShowedItsPlace)
        result.problem = "the hint did not show the place of the piece picked";
    if (!result.problem.empty()) {
        report(result);
        co_return;
    }
    co_await waitUntil([this] { return isShown(scene()->findPath("UI Canvas/Panel_Completed")); }, kResultTimeout,
                       "the result screen", ok);
    result.seconds = m_engine.time().time() - started;
    if (!ok) {
        result.problem = "no result screen after the last piece";
        report(result);
        co_return;
    }
    co_await returnToMenu();
    result.completed = menuAtRest();
    if (!result.completed) result.problem = "the result screen did not lead back to the menu";
    report(result);
}

Script Autoplay::turnCarouselTo(int dinosaur) {
    // The way is worked out again after each turn, and six turns at most keep a carousel that
    // misses its target from looping for ever.
    for (int turn = 0; turn < kDinosaurCount; ++turn) {
        const int centred = centredDinosaur();
        if (centred == dinosaur || centred < 0) co_return;
        // Adding 6 keeps the step count from going negative: from 5 to 1 is 2 steps, taken to the
        // right; from 1 to 5 is 4, more than half, so left.
        const int steps = (dinosaur - centred + kDinosaurCount) % kDinosaurCount;
        Node* arrow = scene()->findPath(steps <= kDinosaurCount / 2 ? "UI Canvas/Panel_Menu/Btn_Right"
                                                                    : "UI Canvas/Panel_Menu/Btn_Left");
        if (!arrow) co_return;
        co_await tap(*arrow);
        bool ok = false;
        // Rest alone is not enough: right after the tap the old panel may still stand in the
        // middle, so the centre must also have changed.
        co_await waitUntil([this, centred] { return menuAtRest() && centredDinosaur() != centred; }, kMenuTimeout,
                           "the carousel to turn", ok);
        if (!ok) co_return;
    }
}

// Takes the pieces in the order of their numbers, the way the skeleton is put together; a
// button out of view is brought into view by its list's scroll buttons.
Script Autoplay::fitEveryPiece(StageResult& result) {
    const double until = m_engine.time().time() + kStageTimeout;
    std::vector<int> attempts(static_cast<size_t>(result.pieces), 0);
    int scrollsInARow = 0;
    int putAllsLeft = kPutAllsPerStage;
    while (!pieceButtons().empty()) {
        if (m_engine.time().time() > until) {
            result.problem = "pieces were still left after " + std::to_string(static_cast<int>(kStageTimeout)) + " s";
            co_return;
        }
        // Each pass takes one action and then looks the scene up again: unfold a panel, scroll,
        // put all back or carry one piece. Unfolding comes first, as scrolling cannot bring a
        // button of a folded panel into view.
        Node* button = wantedButton();
        if (Node* tab = button ? foldTabOfFoldedPanel(*button) : nullptr) {
            // A piece that went back into a panel folded away: the child slides the panel in.
            co_await tap(*tab);
            co_await waitSeconds(1.2f);
            continue;
        }
        if (button && !isInView(*button)) {
            Node* control = scrollControlTowards(*button);
            if (control && scrollsInARow < kScrollsPerPiece) {
                ++scrollsInARow;
                co_await tap(*control);
                // The view test of the next pass would be wrong while the list still moves.
                co_await waitForListToSettle(*button);
                continue;
            }
            if (!control) reportOnce("a list without scroll buttons: taking the pieces in view first");
            // After 12 scrolls, or without a control, any piece in view will do; null falls
            // through to putting all back.
            button = visibleButton();
        }
        if (!button && putAllsLeft > 0) {
            // Every piece still to fit lies out on the play area (a carry that missed): a child
            // puts them all back and takes them from the panels again.
            --putAllsLeft;
            co_await putAllBack(result);
            if (!result.problem.empty()) co_return;
            continue;
        }
        if (!button) {
            result.problem = "no piece button in view";
            co_return;
        }
        scrollsInARow = 0;
        const int piece = pieceOfButton(*button);
        // The range is tested first, so the count is only raised for a valid index. Three attempts
        // are made; the fourth choice of the same piece ends the stage.
        if (piece < 0 || piece >= result.pieces || ++attempts[static_cast<size_t>(piece)] > kAttemptsPerPiece) {
            result.problem = "piece " + std::to_string(piece) + " would not fit";
            co_return;
        }
        co_await fitPiece(*button, piece);
    }
}

// Presses the button, pulls the piece sideways out of its panel, then carries it: each frame
// the pointer moves by what still lies between the piece and its place on screen.
Script Autoplay::fitPiece(Node& button, int piece) {
    Node* loose = loosePiece(piece);
    Node* place = placeOf(piece);
    Node* panel = button.parent() ? button.parent()->parent() : nullptr;  // the list's window
    // Returning without a press still used up an attempt, so the caller's loop cannot spin here
    // for ever.
    if (!loose || !place || !panel) co_return;
    const Vec2 start = screenCenterOf(button);
    const float towardsMiddle = start.x < static_cast<float>(m_engine.screen().width) * 0.5f ? 1.0f : -1.0f;
    const Rect window = panel->getComponent<RectTransform>() ? panel->getComponent<RectTransform>()->screenRect()
                                                              : Rect{start.x, start.y, 0, 0};
    // This is 60 pixels past the window's inner edge: a left window ending at 200 gives 260.
    // Without a rectangle the window is the press point itself.
    const float outside = towardsMiddle > 0 ? window.xMax() + 60 : window.x - 60;

    // Every pointer position lasts a frame, so the game sees the press, the lift and the exit as
    // separate moves.
    pointerDown(start);
    co_await Script::nextFrame();
    pointerMove(start + Vec2(towardsMiddle * 20, 0));  // the piece lifts inside its button
    co_await Script::nextFrame();
    pointerMove({outside, start.y});  // and leaves the panel
    co_await Script::nextFrame();
    // Still inactive means the pull did not bring the piece out: let go, and let the caller try
    // again.
    if (!loose->activeSelf()) {
        pointerUp(m_pointer);
        co_await Script::nextFrame();
        co_return;
    }
    if (isOutlined(*place)) m_hintShowedItsPlace = true;
    co_await carryToPlace(*loose, *place);
}

// With the piece held: each frame the pointer moves by what still lies between the piece and
// its place on screen, until it snaps in; then the finger lets go.
Script Autoplay::carryToPlace(Node& loose, Node& place) {
    for (int frame = 0; frame < kCarryFrames && loose.activeSelf(); ++frame) {
        // A piece at (300, 200) with its place at (700, 500) gives a gap of (400, 300), length
        // 500, cut to (32, 24), which is 40 pixels. The gap is added to the pointer's own
        // position, so it does not matter where on the piece the finger holds it.
        Vec2 gap = screenOfWorld(place.position()) - screenOfWorld(loose.position());
        const float length = glm::length(gap);
        if (length > kCarryStepPixels) gap *= kCarryStepPixels / length;
        // Within half a pixel the pointer rests, and the loop waits for the piece to snap in and
        // go inactive.
        if (length > kCloseEnoughPixels) pointerMove(keepOffThePanels(m_pointer + gap));
        co_await Script::nextFrame();
    }
    // Also runs when the frames run out, so the finger is not left down; a piece still active
    // afterwards did not fit.
    pointerUp(m_pointer);
    co_await Script::nextFrame();
}

Node* Autoplay::playControl(const std::string& handler) const {
    Node* play = scene() ? scene()->findPath("UI Canvas/Panel_Play") : nullptr;
    return play ? controlBoundTo(*play, handler) : nullptr;
}

bool Autoplay::isOutlined(Node& place) const {
    bool outlined = false;
    place.visit([&](Node& n) {
        if (auto* o = n.getComponent<OutlineHighlight>(); o && o->enabled()) outlined = true;
        return !outlined;
    });
    return outlined;
}

// Every loose piece still to fit is out and none moved since the last frame.
bool Autoplay::loosePiecesAtRest() {
    std::vector<Vec3> now;
    bool allOut = true;
    for (Node* b : pieceButtons()) {
        Node* loose = loosePiece(pieceOfButton(*b));
        if (!loose) continue;
        allOut = allOut && loose->activeSelf();
        now.push_back(loose->localPosition());
    }
    // Compares exactly with the places of the previous call, so it must be called once per frame;
    // the first call after clearing the list fails unless no piece is listed.
    const bool still = now == m_loosePlaces;
    m_loosePlaces = std::move(now);
    return allOut && still;
}

// A point on the screen where a finger presses this loose piece itself: not the skeleton in
// front of it, not a control or a panel.
std::optional<Vec2> Autoplay::pointToPick(Node& loose) const {
    Camera* camera = scene() ? Camera::main(*scene()) : nullptr;
    auto* events = m_engine.service<EventSystem>();
    if (!camera || !events || !loose.activeSelf()) return std::nullopt;
    std::optional<Vec2> found;
    loose.visit([&](Node& part) {
        auto* renderer = part.getComponent<MeshRenderer>();
        const Mesh* mesh = renderer ? renderer->mesh.get() : nullptr;
        if (!mesh) return true;
        const size_t triangles = mesh->indices.size() / 3;
        // Spreads the tries over the mesh: 1000 triangles give a step of 15 and 67 tries, while
        // fewer than 64 are all tried.
        const size_t step = std::max<size_t>(1, triangles / kTrianglesToTry);
        for (size_t t = 0; t < triangles && !found; t += step) {
            // A triangle's middle lies on the surface itself, while the centre of the whole piece
            // may fall into a gap of the shape.
            const Vec3 middle = (mesh->positions[mesh->indices[3 * t]] + mesh->positions[mesh->indices[3 * t + 1]] +
                                 mesh->positions[mesh->indices[3 * t + 2]]) / 3.0f;
            const Vec3 screen = camera->worldToScreenPoint(part.transformPoint(middle));
            const Vec2 point{screen.x, screen.y};
            if (point.x < 0 || point.y < 0 || point.x >= static_cast<float>(m_engine.screen().width) ||
                point.y >= static_cast<float>(m_engine.screen().height) || !events->raycastAll(point).empty())
                continue;
            RaycastHit hit;
            // The ray has to hit this piece; a hit on something else means it is covered there.
            if (Physics::raycast(*scene(), camera->screenPointToRay(screen), 10000.0f, hit) && hit.node &&
                hit.node->isChildOf(&loose))
                found = point;
        }
        return !found;
    });
    return found;
}

// "Eject All" sends every piece out around the model; the child then drags them in one by one.
// Pieces it cannot get hold of (behind the skeleton, under a control) go back with "Put All".
Script Autoplay::ejectAllAndFitLoosePieces(StageResult& result) {
    Node* ejectAll = playControl("Button_AllOut");
    if (!ejectAll) {
        result.problem = "no Eject All button";
        co_return;
    }
    co_await waitSeconds(0.2f);  // the panels' slide-in ends a step after they arrive
    co_await tap(*ejectAll);
    bool ok = false;
    m_loosePlaces.clear();
    co_await waitUntil([this] { return loosePiecesAtRest(); }, kMoveTimeout, "the pieces to come out", ok);
    if (!ok) {
        result.problem = "Eject All did not bring the pieces out";
        co_return;
    }
    // Each round carries the first piece that offers a press point. The list is fetched again
    // afterwards because a fitted piece's button is destroyed, hence the break. A round with no
    // such piece, or with one that misses, ends the loop.
    for (bool fittedOne = true; fittedOne;) {
        fittedOne = false;
        for (Node* button : pieceButtons()) {
            const int piece = pieceOfButton(*button);
            Node* loose = loosePiece(piece);
            Node* place = placeOf(piece);
            auto point = loose && place ? pointToPick(*loose) : std::nullopt;
            if (!point) continue;
            pointerDown(*point);
            co_await Script::nextFrame();
            co_await carryToPlace(*loose, *place);
            fittedOne = fittedOne || !loose->activeSelf();
            co_await Script::nextFrame();  // the fitted piece's button goes at the end of the frame
            break;
        }
    }
    // Whatever is left returns to its button, so that fitEveryPiece can go on from the panels.
    if (!pieceButtons().empty()) co_await putAllBack(result);
}

Script Autoplay::putAllBack(StageResult& result) {
    Node* putAll = playControl("Button_AllIn");
    if (!putAll) {
        result.problem = "no Put All button";
        co_return;
    }
    // Put All is refused while a panel still slides.
    co_await waitSeconds(1.5f);
    co_await tap(*putAll);
    bool ok = false;
    co_await waitUntil(
        [this] {
            for (Node* b : pieceButtons())
                if (Node* model = modelOfButton(*b); !model || !model->activeSelf()) return false;
            return true;
        },
        kMoveTimeout, "the pieces to go back into their buttons", ok);
    if (!ok) result.problem = "Put All did not bring the pieces back";
    co_await waitSeconds(1.5f);  // the panels slide back in
}

// Plays nothing for a minute, presses the hint button when it has slid in and closes nothing:
// the next piece picked is the one hinted.
Script Autoplay::waitForHintAndAskForIt(StageResult& result) {
    m_hintShowedItsPlace = false;
    // May be null: the wait then runs out and the stage reports that no hint was offered.
    Node* hint = playControl("Button_Hint");
    bool ok = false;
    co_await waitUntil(
        [hint] {
            auto* button = hint ? hint->getComponent<Button>() : nullptr;
            return isShown(hint) && button && button->interactable;
        },
        kHintTimeout, "the hint button", ok);
    if (!ok) {
        result.problem = "no hint was offered";
        co_return;
    }
    co_await tap(*hint);
    co_await waitSeconds(0.5f);
}

// The button of the lowest piece number still to fit, while it holds its piece.
Node* Autoplay::wantedButton() const {
    Node* wanted = nullptr;
    for (Node* b : pieceButtons()) {
        Node* model = modelOfButton(*b);
        // Pieces that are out are skipped, so null means that every piece left lies on the play
        // area.
        if (model && model->activeSelf() && (!wanted || pieceOfButton(*b) < pieceOfButton(*wanted))) wanted = b;
    }
    return wanted;
}

// The fold tab of the button's panel while that panel is folded out of view.
Node* Autoplay::foldTabOfFoldedPanel(Node& button) const {
    Node* viewport = button.parent() ? button.parent()->parent() : nullptr;
    Node* panel = viewport ? viewport->parent() : nullptr;
    auto* rect = panel ? panel->getComponent<RectTransform>() : nullptr;
    if (!rect || std::abs(rect->anchoredPosition().x) < 0.01f) return nullptr;
    return controlBoundTo(*panel, "Button_Fold");
}

// The scroll control of the button's list that moves the list towards it.
Node* Autoplay::scrollControlTowards(Node& button) const {
    Node* viewport = button.parent() ? button.parent()->parent() : nullptr;
    Node* panel = viewport ? viewport->parent() : nullptr;
    auto* rect = button.getComponent<RectTransform>();
    auto* view = viewport ? viewport->getComponent<RectTransform>() : nullptr;
    if (!panel || !rect || !view) return nullptr;
    // Screen y grows upwards, so a smaller y lies further down the list.
    const bool below = rect->screenRect().y < view->screenRect().y;
    return controlBoundTo(*panel, below ? "Button_ScrollDown" : "Button_ScrollUp");
}

// Waits until the list holding the button has stopped moving.
Script Autoplay::waitForListToSettle(Node& button) {
    Node* content = button.parent();
    if (!content) co_return;
    Vec3 last = content->localPosition();
    // Three equal frames in a row count as settled, since movement may not have begun on the
    // first; 120 frames is the most it waits.
    for (int frame = 0, still = 0; frame < 120 && still < 3; ++frame) {
        co_await Script::nextFrame();
        const Vec3 now = content->localPosition();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

void Autoplay::reportOnce(const std::string& line) {
    if (std::find(m_reported.begin(), m_reported.end(), line) != m_reported.end()) return;
    m_reported.push_back(line);
    m_out << "autoplay: " << line << "\n";
}

Script Autoplay::returnToMenu() {
    bool ok = false;
    co_await waitSeconds(0.5f);
    // Without the button nothing is tapped, and playStage sees that the menu did not come back.
    Node* done = scene()->findPath("UI Canvas/Panel_Completed/Btn_Completed");
    if (!done) co_return;
    co_await tap(*done);
    co_await waitUntil([this] { return menuAtRest(); }, kMenuTimeout, "the menu after the result", ok);
}

// The one place where results are added. The flush shows each stage's line as soon as it ends.
void Autoplay::report(const StageResult& r) {
    m_results.push_back(r);
    m_out << "stage " << r.stage << ": " << r.pieces << " pieces, ";
    if (r.completed) {
        char seconds[32];
        // One decimal: 83.26 prints as 83.3. Formatting here leaves the stream's own settings
        // unchanged.
        std::snprintf(seconds, sizeof seconds, "%.1f", r.seconds);
        m_out << seconds << " s\n";
    } else {
        m_out << "not completed (" << r.problem << ")\n";
    }
    m_out.flush();
}

}  // namespace fp
