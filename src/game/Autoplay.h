#pragma once
// Plays stages of the puzzle scene the way a child does, through input events only: it turns the
// stage menu's carousel with its arrows, presses the difficulty button, pulls each piece sideways
// out of its holder button (scrolling the panel's list when no button is in view), carries the
// loose piece over its place until it snaps in and lets go, then leaves the result screen for the
// menu. What it presses it finds by looking at the scene, as a player looks at the screen.
//
// It uses the play screen's aids as a child would: every third stage it plays it sends all pieces
// out with "Eject All" and drags them from around the model (putting back with "Put All" any it
// cannot get hold of), and in the second stage it plays it waits out a minute for the hint,
// presses the hint button and checks that the piece it picks shows its place.
//
// A game that opens on its title is tapped through it once its first fireball has gone off, as a
// child taps when the title asks for it.
//
// One line per stage goes to the output: its index, its pieces and the game seconds it took.
//
// A visit of the park ("park", and the end of a run of every stage in unlock order) opens it
// with the stage menu's park button, picks every earned dinosaur in turn, taps the ground
// twice, lifts and drops it once and goes back, printing a line per dinosaur.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/AutoplayScript.h"
#include "platform/core/Math.h"

namespace fp {

class Engine;
class Node;
class Scene;

// A stage list entry that stands for a visit of the park.
constexpr int kAutoplayPark = -1;

// "all", "park" (kAutoplayPark alone), a stage "7", a range "0-5" or a comma list of these. Empty with `error` set when the
// text names anything else.
std::optional<std::vector<int>> parseAutoplayStages(const std::string& text, std::string& error);
// Every stage, in an order in which each one is open when its turn comes on a first run.
std::vector<int> stagesInUnlockOrder();

class Autoplay {
public:
    struct StageResult {
        int stage = -1;
        int pieces = 0;
        double seconds = 0;
        bool completed = false;
        bool locked = false;  // not open, so not played
        std::string problem;  // why it was not completed
    };

    Autoplay(Engine& engine, std::vector<int> stages, std::ostream& out);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Makes an autoplay that looks at each frame once it is over and queues the input for the next.
    static std::shared_ptr<Autoplay> install(Engine& engine, std::vector<int> stages, std::ostream& out);

    // Decides the next input; called after every frame.
    void afterFrame();
    bool finished() const;
    // Every stage named was completed.
    bool succeeded() const;
    const std::vector<StageResult>& results() const { return m_results; }

private:
    // How a stage's pieces are taken.
    enum class Way { FromButtons, EjectAllFirst, WithAHint };
    static Way wayOfStageNumber(size_t position);

    Script run();
    Script tapThroughTitle();
    Script visitPark();
    Script playParkDinosaur(int dinosaur, bool& ok);
    Script tapScreen(Vec2 p);
    Script playStage(int stage, Way way);
    Script turnCarouselTo(int dinosaur);
    Script fitEveryPiece(StageResult& result);
    Script fitPiece(Node& button, int piece);
    Script carryToPlace(Node& loose, Node& place);
    Script ejectAllAndFitLoosePieces(StageResult& result);
    Script putAllBack(StageResult& result);
    Script waitForHintAndAskForIt(StageResult& result);
    Script waitForListToSettle(Node& button);
    Script returnToMenu();
    Script tap(Node& node);
    Script waitUntil(std::function<bool()> condition, float seconds, const char* what, bool& ok);
    Script waitSeconds(float seconds);

    Scene* scene() const;
    bool menuAtRest() const;
    int centredDinosaur() const;
    bool fadeCoverShown() const;
    bool holderPanelsReady(int pieces) const;
    std::vector<Node*> pieceButtons() const;
    Node* visibleButton() const;
    Node* wantedButton() const;
    bool isInView(Node& button) const;
    Node* scrollControlTowards(Node& button) const;
    Node* foldTabOfFoldedPanel(Node& button) const;
    Vec2 keepOffThePanels(Vec2 p) const;
    Vec2 screenOfWorld(const Vec3& world) const;
    Node* loosePiece(int piece) const;
    Node* placeOf(int piece) const;
    Node* playControl(const std::string& handler) const;
    bool loosePiecesAtRest();
    std::optional<Vec2> pointToPick(Node& loose) const;
    bool isOutlined(Node& place) const;

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    void report(const StageResult& r);
    void reportOnce(const std::string& line);

    Engine& m_engine;
    std::vector<int> m_stages;
    std::ostream& m_out;
    std::vector<StageResult> m_results;
    std::unique_ptr<ScriptRunner> m_runner;
    Vec2 m_pointer{0, 0};
    std::vector<std::string> m_reported;
    std::vector<Vec3> m_loosePlaces;  // where the loose pieces stood in the last frame
    bool m_hintShowedItsPlace = false;
    bool m_visitPark = false;
    bool m_parkPlayed = false;  // the visit went through
};

}  // namespace fp
