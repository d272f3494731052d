// The dig-site wall behind the translucent skeleton, in a real window at 4:3 and at a wide 21:9:
// behind the model the wall is calm, and every translucent place stands out from it more than
// the wall's own detail varies, so a child sees where the pieces go and never takes the
// backdrop for the puzzle. FP_SCREENSHOT_DIR=DIR keeps the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "game/GameApp.h"
#include "platform/render/Mesh.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"

namespace fp::test {
namespace {

struct Screen {
    int width, height;
    int dinosaur;  // whose Easy stage is played
};

void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.width << "x" << s.height << ", dinosaur " << s.dinosaur;
}

int difference(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The value below which `share` of the values lie.
int percentile(std::vector<int> values, double share) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

struct Area {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    Area grown(float share, const Frame& f) const {
        const int dx = static_cast<int>(static_cast<float>(x1 - x0) * share), dy = static_cast<int>(static_cast<float>(y1 - y0) * share);
        return {std::max(0, x0 - dx), std::max(0, y0 - dy), std::min(f.width - 1, x1 + dx), std::min(f.height - 1, y1 + dy)};
    }
};

// What the wall looks like behind the model, and how a place shows over it. Differences are
// in colour levels (0..255, the largest of red, green and blue).
struct Measure {
    int strongEdges = 0;    // per ten thousand pixels of the area: differing from a pixel near by kStrongEdge
    int wallDetail = 0;     // what the wall's own detail varies by between near pixels (all but 1 in 1000)
    int placeContrast = 0;  // what a translucent place differs from the bare wall behind it by (9 in 10 pixels)
    int places = 0;         // pixels covered by places
};

// As much as a band edge of layered rock or a rope on the sand makes.
constexpr int kStrongEdge = 24;

class PlayBackground : public ::testing::TestWithParam<Screen>, public GameWindow {
protected:
    void SetUp() override {
        const Screen screen = GetParam();
        if (!openGameWindow(screen.width, screen.height)) return;
        ASSERT_TRUE(harness->loadScene("scPuzzle")) << harness->lastError();
        pm = harness->component<PuzzleManager>("PuzzleManager");
        ASSERT_NE(pm, nullptr);
        harness->stepSeconds(1.0f);
    }
    void TearDown() override { closeGameWindow(); }

    Frame drawFrame(const std::string& name) {
        const Screen s = GetParam();
        return GameWindow::drawFrame("background-" + name + "-" + std::to_string(s.dinosaur) + "-" +
                                     std::to_string(s.width) + "x" + std::to_string(s.height));
    }

    // As the dinosaur's Easy button starts its stage; ends once both panels have slid in.
    void playEasyStage(int dinosaur) {
        PuzzleManager::savedGame.isPlayable[static_cast<size_t>(dinosaur)] = true;
        PuzzleManager::m_Index = dinosaur;
        pm->Button_Start(0);
        harness->stepSeconds(4.0f);
        ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Play);
    }

    // Every place of the skeleton drawn in one opaque colour, to find its pixels.
    void paintPlacesSolid() {
        Material solid;
        solid.color = Color(1, 0, 1, 1);
        solid.shading = Shading::Unlit;
        for (auto& place : PuzzleManagerTestAccess::places(*pm))
            place.Tr->visit([&](Node& n) {
                if (auto* r = n.getComponent<MeshRenderer>()) r->setMaterial(solid);
                return true;
            });
    }

    Measure measure(const Frame& bare, const Frame& translucent, const Frame& solid) {
        Measure m;
        Area model;
        std::vector<int> overPlaces;
        for (int y = 0; y < bare.height; ++y)
            for (int x = 0; x < bare.width; ++x) {
                if (difference(solid.at(x, y), bare.at(x, y)) < 60) continue;
                model.add(x, y);
                overPlaces.push_back(difference(translucent.at(x, y), bare.at(x, y)));
            }
        EXPECT_FALSE(model.empty()) << "no skeleton on the screen";
        if (model.empty()) return m;
        // A bone's width apart: the scale at which the wall's detail competes with a place.
        const int step = std::max(2, bare.height / 250);
        const Area area = model.grown(0.1f, bare);
        std::vector<int> local;
        int strong = 0;
        for (int y = area.y0; y + step <= area.y1; ++y)
            for (int x = area.x0; x + step <= area.x1; ++x) {
                const Rgb c = bare.at(x, y);
                const int d = std::max(difference(c, bare.at(x + step, y)), difference(c, bare.at(x, y + step)));
                local.push_back(d);
                strong += d >= kStrongEdge ? 1 : 0;
            }
        m.strongEdges = static_cast<int>(10000LL * strong / std::max<size_t>(1, local.size()));
        m.wallDetail = percentile(local, 0.999);
        m.placeContrast = percentile(overPlaces, 0.1);
        m.places = static_cast<int>(overPlaces.size());
        return m;
    }

    PuzzleManager* pm = nullptr;
};

TEST_P(PlayBackground, TheWallBehindTheModelIsCalmAndEveryPlaceStandsOutFromIt) {
    if (!app) GTEST_SKIP() << skipReason;
    playEasyStage(GetParam().dinosaur);
    drawFrame("play");
    Node* model = PuzzleManagerTestAccess::model(*pm);
    ASSERT_NE(model, nullptr);
    // The wall alone, the skeleton over it, and the skeleton's pixels: the panels and labels
    // are left out, they are measured by the play screen's own test.
    harness->find("UI Canvas")->setActive(false);
    const Frame translucent = drawFrame("translucent");
    model->setActive(false);
    const Frame bare = drawFrame("bare");
    model->setActive(true);
    paintPlacesSolid();
    const Frame solid = drawFrame("solid");

    const Measure m = measure(bare, translucent, solid);
    std::printf("[ measure  ] %dx%d: strong edges %d per 10000, wall detail %d, place contrast %d over %d pixels\n",
                GetParam().width, GetParam().height, m.strongEdges, m.wallDetail, m.placeContrast, m.places);
    EXPECT_LT(m.strongEdges, 20) << "the wall behind the model is busy with strong edges";
    EXPECT_GT(m.placeContrast, m.wallDetail) << "translucent places stand out less than the wall's own detail";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayBackground,
                         ::testing::Values(Screen{800, 600, 0}, Screen{2560, 1080, 0}, Screen{800, 600, 1}, Screen{800, 600, 5},
                                           Screen{2560, 1080, 4}),
                         [](const ::testing::TestParamInfo<Screen>& s) {
                             return std::to_string(s.param.width) + "x" + std::to_string(s.param.height) + "_dinosaur" +
                                    std::to_string(s.param.dinosaur);
                         });

}  // namespace
}  // namespace fp::test
