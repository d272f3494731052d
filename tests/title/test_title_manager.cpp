// The title scene played the way a child meets it: waiting, tapping (or the back key), the
// fireball, the biting head and the blinking label, and the language of the first start.
#include <cmath>
#include <functional>
#include <vector>

#include "TitleSceneFixture.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"

namespace fp {
namespace {

struct Press {
    const char* name;
    std::function<void(Harness&, Vec2)> give;
};

const Press kPresses[] = {
    {"a tap", [](Harness& h, Vec2 p) { h.click(p); }},
    {"the back key", [](Harness& h, Vec2) { h.key(Key::Escape); }},
};

TEST_F(TitleSceneTest, TapsAndTheBackKeyInTheFirstSecondAreIgnoredAndNotRemembered) {
    for (const Press& press : kPresses) {
        SCOPED_TRACE(press.name);
        openTitle();
        stepUntil(0.3);
        press.give(*h, screenMiddle());
        stepUntil(0.9);
        press.give(*h, screenMiddle());
        stepUntil(3.0);  // past the first explosion: nothing pressed since
        EXPECT_FALSE(fading());
        EXPECT_TRUE(onTitle());
        EXPECT_FALSE(h->engine().quitRequested());
    }
}

// After the first explosion both start the game: nine steps towards black, then the puzzle
// scene; the back key never quits. A press during the fade changes nothing.
TEST_F(TitleSceneTest, APressAfterTheFirstExplosionFadesInNineStepsAndLoadsThePuzzle) {
    for (const Press& press : kPresses) {
        SCOPED_TRACE(press.name);
        openTitle();
        stepUntil(1.1);
        ASSERT_TRUE(fireballShown());
        // The fade as each frame draws it: the last step is drawn before the next scene comes in.
        std::vector<float> alphas;
        h->engine().addFrameHook(Engine::Phase::Draw, [this, &alphas] {
            if (onTitle() && fading() && (alphas.empty() || alphas.back() != fadeAlpha())) alphas.push_back(fadeAlpha());
        });
        const double pressed = now();
        press.give(*h, screenMiddle());
        for (int frames = 0; onTitle() && frames < 120; ++frames) {
            if (frames == 6) press.give(*h, screenMiddle());
            h->step();
        }
        ASSERT_FALSE(onTitle()) << "the puzzle scene did not load";
        EXPECT_EQ(h->engine().scene()->name(), "scPuzzle");
        EXPECT_FALSE(h->engine().quitRequested());
        ASSERT_EQ(alphas.size(), 9u);
        for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], 0.1f * static_cast<float>(i + 1), 1e-5f) << i;
        EXPECT_NEAR(now() - pressed, 0.4, 0.08);  // eight waits of 0.05 s, and the frames around them
    }
}

TEST_F(TitleSceneTest, TheFadeStopsTheSoundAtOnceAndFreezesEverythingThatMoves) {
    openTitle();
    stepUntil(1.1);
    ASSERT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "Drums").size(), 1u);
    ASSERT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "Explosion").size(), 1u);
    h->click(screenMiddle());
    ASSERT_TRUE(fading());
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Stopped, "Drums").size(), 1u);
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Stopped, "Explosion").size(), 1u);
    EXPECT_FALSE(fireballShown());
    EXPECT_FALSE(titleNode("Panel_Main/WhiteSmoke")->activeInHierarchy());

    const Vec2 head = anchoredOf("Panel_Main/Img_Head"), jaw = anchoredOf("Panel_Main/Img_Jaw");
    const Vec2 main = anchoredOf("Panel_Main"), size = titleSize();
    const float degrees = jawDegrees(), alpha = label().color.a;
    h->step(12);
    ASSERT_TRUE(onTitle());
    EXPECT_EQ(anchoredOf("Panel_Main/Img_Head"), head);
    EXPECT_EQ(anchoredOf("Panel_Main/Img_Jaw"), jaw);
    EXPECT_EQ(anchoredOf("Panel_Main"), main);
    EXPECT_EQ(titleSize(), size);
    EXPECT_EQ(jawDegrees(), degrees);
    EXPECT_EQ(label().color.a, alpha);
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "Drums").size(), 1u);
}

TEST_F(TitleSceneTest, TheFireballGoesOffWithItsSoundAtOneSecondAndAboutEveryTwelve) {
    openTitle();
    std::vector<double> shown;
    bool wasShown = false;
    while (now() < 37.0) {
        h->step();
        if (fireballShown() && !wasShown) shown.push_back(now());
        wasShown = fireballShown();
    }
    const std::vector<double> expected = {1.0, 12.0, 24.0, 36.0};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 0.25) << i;
    const auto sounds = mixer->eventsOf(AudioEvent::Kind::Started, "Explosion");
    ASSERT_EQ(sounds.size(), expected.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_TRUE(sounds[i].oneShot);
        EXPECT_NEAR(sounds[i].time, shown[i], 0.05) << i;
    }
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "Drums").size(), 1u);  // one loop all along
}

// The head and jaw move fixed amounts per drawn frame, whatever the frame time; at 60 frames a
// second each 2.5 s cycle rises 24 units slowly, falls back quickly and starts again at 94 / -74.
TEST_F(TitleSceneTest, TheJawCycleMovesPerFrameAndStartsEachCycleFromItsHeights) {
    for (float frameTime : {1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(frameTime);
        openTitle("en_US.UTF-8", std::nullopt, frameTime);
        const Vec2 titleAtStart = titleSize();
        h->step();
        EXPECT_NEAR(anchoredOf("Panel_Main/Img_Head").y, 94.2f, 1e-4f);
        EXPECT_NEAR(anchoredOf("Panel_Main/Img_Jaw").y, -73.8f, 1e-4f);
        EXPECT_NEAR(titleSize().x, titleAtStart.x + 0.15f, 1e-3f);
        h->step(9);
        EXPECT_NEAR(anchoredOf("Panel_Main/Img_Head").y, 96.0f, 1e-3f);  // ten frames of 0.2
        EXPECT_NEAR(jawDegrees(), 25.0f - 12.5f * static_cast<float>(now()), 0.01f);
    }

    // Three cycles at 60 frames a second. A cycle starts with the jaw wide open at 25 degrees
    // and the head and jaw back at their heights (plus one frame's rise); at the top of the rise
    // the mouth is shut, and the quick fall opens it again.
    openTitle();
    int cycleStarts = 0;
    float highest = 0, degreesAtTop = -1, widestInFall = 0;
    bool falling = false;
    float previousHead = anchoredOf("Panel_Main/Img_Head").y;
    while (now() < 7.6) {
        h->step();
        const float head = anchoredOf("Panel_Main/Img_Head").y;
        if (falling && head > previousHead) {  // the first frame of a new cycle
            ++cycleStarts;
            EXPECT_NEAR(head, 94.2f, 0.01f) << now();
            EXPECT_NEAR(anchoredOf("Panel_Main/Img_Jaw").y, -73.8f, 0.01f) << now();
            EXPECT_NEAR(jawDegrees(), 25.0f, 0.01f) << now();
            falling = false;
        }
        if (head > highest) {
            highest = head;
            degreesAtTop = jawDegrees();
        }
        else if (head < previousHead) falling = true;
        if (falling) widestInFall = std::max(widestInFall, jawDegrees());
        EXPECT_GE(head, 93.99f) << now();
        previousHead = head;
    }
    EXPECT_EQ(cycleStarts, 3);
    EXPECT_NEAR(highest, 118.0f, 0.25f);
    EXPECT_NEAR(degreesAtTop, 0.0f, 0.5f);
    EXPECT_GT(widestInFall, 23.0f);
}

// The label fades in at 0.67 a second for 1.5 s, holds, fades out from 3 s to 4 s, and starts
// again from nothing; its outline goes along. The panel swings between 40 and about 20.
TEST_F(TitleSceneTest, TheLabelFadesInHoldsAndFadesOutWhileThePanelSwings) {
    openTitle();
    const Color colour = label().color, outline = labelOutline().color;
    struct Sample {
        double at;
        float alpha;
    };
    const Sample samples[] = {{0.5, 0.335f}, {1.0, 0.67f}, {2.0, 0.9933f}, {2.9, 0.9933f}, {3.5, 0.5f}, {3.9, 0.1f},
                              {4.5, 0.335f}, {7.5, 0.5f}};
    float lowest = 100, highest = -100;
    for (const Sample& s : samples) {
        while (now() < s.at - 1e-6) {
            h->step();
            lowest = std::min(lowest, anchoredOf("Panel_Main").y);
            highest = std::max(highest, anchoredOf("Panel_Main").y);
        }
        SCOPED_TRACE(s.at);
        EXPECT_NEAR(label().color.a, s.alpha, 0.025f);
        EXPECT_NEAR(labelOutline().color.a, s.alpha, 0.025f);
        EXPECT_EQ(Color(label().color.r, label().color.g, label().color.b, colour.a), colour);
        EXPECT_EQ(Color(labelOutline().color.r, labelOutline().color.g, labelOutline().color.b, outline.a), outline);
    }
    EXPECT_NEAR(highest, 40.0f, 0.2f);
    EXPECT_NEAR(lowest, 20.0f, 0.3f);
}

TEST_F(TitleSceneTest, TheFirstStartStoresTheDevicesLanguageAndAStoredChoiceIsKept) {
    struct Case {
        const char* locale;
        std::optional<int> stored;
        int expected;
        const char* text;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", std::nullopt, 1, "시작하려면 터치하세요."},
        {"en_US.UTF-8", std::nullopt, 0, "Tap to Start."},
        {"de_DE.UTF-8", std::nullopt, 0, "Tap to Start."},
        {"ko_KR.UTF-8", 0, 0, "Tap to Start."},
        {"en_US.UTF-8", 1, 1, "시작하려면 터치하세요."},
        {"en_US.UTF-8", 7, 7, "시작하려면 터치하세요."},  // anything above 0 reads as Korean
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.stored ? " stored " + std::to_string(*c.stored) : " first start"));
        openTitle(c.locale, c.stored);
        h->step();
        ASSERT_TRUE(h->engine().settings().hasKey(kLanguageKey));
        EXPECT_EQ(h->engine().settings().getInt(kLanguageKey), c.expected);
        EXPECT_EQ(label().text, c.text);
    }
}

}  // namespace
}  // namespace fp
