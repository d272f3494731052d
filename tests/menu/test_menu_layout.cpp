// The stage menu's layout on screens of every shape a tablet or phone has: 16:9, 4:3, 21:9 and
// portrait. Every control and badge of the centred panel and every control outside the
// carousel is whole on the screen, and no pressable rectangle lies over another; the side panels
// may run off the screen's edges.
#include <algorithm>
#include <sstream>
#include <vector>

#include "MenuSceneFixture.h"

namespace fp {
namespace {

struct ScreenSize {
    int width, height;
};
constexpr ScreenSize kScreens[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {720, 1280}};

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
    return out.str();
}

Rect screenRectOf(Node& n) { return n.getComponent<RectTransform>()->screenRect(); }

// The overlap of two rectangles, empty when they only touch.
bool overlap(const Rect& a, const Rect& b) {
    constexpr float kSlack = 0.5f;  // a shared edge is not an overlap
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > kSlack;
}

Rect onScreenPart(const Rect& r, const ScreenSize& s) {
    const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
    const float x1 = std::min(r.x + r.width, static_cast<float>(s.width));
    const float y1 = std::min(r.y + r.height, static_cast<float>(s.height));
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// Every shown node with a rectangle in the subtree, the root included.
void collectShown(Node* root, std::vector<Node*>& out) {
    if (!root || !root->activeInHierarchy()) return;
    if (root->getComponent<RectTransform>()) out.push_back(root);
    for (size_t i = 0; i < root->childCount(); ++i) collectShown(root->child(i), out);
}

Node* owningButton(Node* n) {
    for (Node* p = n->parent(); p; p = p->parent())
        if (p->getComponent<Button>()) return p;
    return nullptr;
}

class MenuLayout : public MenuSceneTest {
protected:
    // Every stage open and none completed: every difficulty button carries its NEW badge, and
    // the park button glows with its own.
    void openFullMenu(const ScreenSize& s) {
        screenWidth = s.width;
        screenHeight = s.height;
        GameData all;
        all.isPlayable.fill(true);
        openMenu(all, 0);
    }

    void expectWholeOnScreen(const std::vector<Node*>& nodes, const ScreenSize& s) {
        for (Node* n : nodes) {
            const Rect r = screenRectOf(*n);
            constexpr float kSlack = 0.5f;
            EXPECT_TRUE(r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= static_cast<float>(s.width) + kSlack &&
                        r.y + r.height <= static_cast<float>(s.height) + kSlack)
                << n->path() << " at " << describe(r) << " is cut by the screen's edge";
            // A text may run past its rectangle: every glyph must lie in it (give or take the
            // few units of padding around a glyph's picture).
            if (auto* text = n->getComponent<Text>(); text && !text->text.empty()) {
                const Rect local = n->getComponent<RectTransform>()->rect();
                constexpr float kPadding = 3;
                EXPECT_FALSE(text->layout().truncated) << n->path() << " \"" << text->text << "\"";
                for (const TextGlyph& g : text->layout().glyphs)
                    EXPECT_TRUE(g.box.x >= local.x - kPadding && g.box.y >= local.y - kPadding &&
                                g.box.x + g.box.width <= local.x + local.width + kPadding &&
                                g.box.y + g.box.height <= local.y + local.height + kPadding)
                        << n->path() << " \"" << text->text << "\" runs out of " << describe(local) << " at "
                        << describe(g.box);
            }
        }
    }

    // The controls outside the carousel and the centred panel with all its marks and badges.
    std::vector<Node*> mustBeWhole() {
        std::vector<Node*> nodes;
        collectShown(panel(PuzzleManager::m_Index), nodes);
        for (const char* path : {"Btn_Left", "Btn_Right", "Panel_Top", "Pop_Condition"})
            collectShown(menuNode(path), nodes);
        return nodes;
    }

    static std::vector<Node*> shownButtons(Node* root) {
        std::vector<Node*> shown, buttons;
        collectShown(root, shown);
        for (Node* n : shown)
            if (n->getComponent<Button>()) buttons.push_back(n);
        return buttons;
    }

    // No two controls share a spot of the screen, and no badge lies over a control other than
    // its own.
    void expectNothingCovered(const ScreenSize& s) {
        Node* menu = h->find("UI Canvas/Panel_Menu");
        const std::vector<Node*> buttons = shownButtons(menu);
        ASSERT_GE(buttons.size(), 3u * kDinosaurCount + 5u);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect a = onScreenPart(screenRectOf(*buttons[i]), s);
                const Rect b = onScreenPart(screenRectOf(*buttons[j]), s);
                EXPECT_FALSE(overlap(a, b)) << buttons[i]->path() << " " << describe(a) << " and "
                                            << buttons[j]->path() << " " << describe(b) << " overlap";
            }
        std::vector<Node*> shown;
        collectShown(menu, shown);
        for (Node* badge : shown) {
            if (badge->name() != "Img_New") continue;
            for (Node* b : buttons) {
                if (b == owningButton(badge)) continue;
                const Rect r = onScreenPart(screenRectOf(*badge), s);
                EXPECT_FALSE(overlap(r, onScreenPart(screenRectOf(*b), s)))
                    << "the badge " << badge->path() << " " << describe(r) << " lies over " << b->path();
            }
        }
    }
};

TEST_F(MenuLayout, EveryControlAndBadgeIsWholeAndNoneCoversAnotherOnEveryScreen) {
    for (const ScreenSize& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        PuzzleManager::ResetStatics();
        openFullMenu(s);
        ASSERT_TRUE(menuNode("Panel_Top/Btn_Collection/Img_Glow")->activeInHierarchy());
        ASSERT_TRUE(difficultyButton(0, 2)->findChild("GlowEffect"));
        expectWholeOnScreen(mustBeWhole(), s);
        expectNothingCovered(s);
        // The same once the carousel has turned to the next dinosaur.
        tap(menuNode("Btn_Right"));
        h->stepSeconds(1.2f);
        ASSERT_EQ(PuzzleManager::m_Index, 1);
        expectNothingCovered(s);
    }
}

TEST_F(MenuLayout, TheConditionPopupIsWholeAndLeavesTheControlsAroundTheCarouselFree) {
    for (const ScreenSize& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        PuzzleManager::ResetStatics();
        screenWidth = s.width;
        screenHeight = s.height;
        openMenu();
        tap(difficultyButton(0, 2));
        h->stepSeconds(0.6f);
        ASSERT_TRUE(popup()->activeSelf());
        expectWholeOnScreen(mustBeWhole(), s);
        const Rect pop = screenRectOf(*popup());
        std::vector<Node*> outside;
        for (const char* path : {"Btn_Left", "Btn_Right", "Panel_Top"})
            for (Node* b : shownButtons(menuNode(path))) outside.push_back(b);
        for (int d = 0; d < kDinosaurCount; ++d)
            if (d != PuzzleManager::m_Index)
                for (Node* b : shownButtons(panel(d))) outside.push_back(b);
        for (Node* b : outside)
            EXPECT_FALSE(overlap(onScreenPart(pop, s), onScreenPart(screenRectOf(*b), s)))
                << "the popup " << describe(pop) << " lies over " << b->path();
    }
}

// The texts the game writes into the menu fit their places in both languages: every dinosaur's
// name and difficulty labels, and every locked stage's name line and condition.
TEST_F(MenuLayout, EveryTextTheMenuShowsFitsItsPlaceInBothLanguages) {
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        PuzzleManager::ResetStatics();
        openMenu(std::nullopt, std::nullopt, language);
        const ScreenSize s{1280, 720};
        for (int d = 0; d < kDinosaurCount; ++d) {
            turnTo(d);
            std::vector<Node*> card;
            collectShown(panel(d), card);
            expectWholeOnScreen(card, s);
            for (int k = d == 0 ? 1 : 0; k < kDifficultyCount; ++k) {
                SCOPED_TRACE("stage " + std::to_string(stageIndex(d, k)));
                tap(difficultyButton(d, k));
                h->stepSeconds(0.5f);
                std::vector<Node*> texts;
                collectShown(popup(), texts);
                expectWholeOnScreen(texts, s);
                tap(menuNode("Pop_Condition/Btn_Close"));
                h->stepSeconds(0.5f);
            }
        }
    }
}

}  // namespace
}  // namespace fp
