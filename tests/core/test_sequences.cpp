/*
 * Runs coroutine sequences on a component frame by frame and checks when they resume. Sequences
 * record progress through note(), which stamps an entry with the current frame count, and the
 * tests compare the recorded names or the gaps between frames. SetUp gives a test a fresh node and
 * Runner at frame 0. A sequence runs up to its first wait inside startSequence; after that it
 * moves on when a test steps the harness.
 */
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

struct Step {
    std::string what;
    uint64_t frame;
};

class Runner : public ComponentOf<Runner> {
public:
    std::vector<Step> steps;
    void note(const std::string& what) { steps.push_back({what, engine().time().frameCount()}); }

    // The fade of the puzzle scene: alpha up by 0.1 every 0.05 s, in single precision.
    Sequence fadeOut() {
        float a = 0.1f;
        // Ten additions of 0.1f give 1.0000001, so the loop leaves by the break right after 0.9
        // and reaches "transition" without another wait. In double the sum would stay just below 1
        // and add a tenth step.
        for (;;) {
            if (a >= 1.0f) co_return;
            // to_string rounds to six decimals, so a drifted 0.9000001 prints as 0.900000 and is
            // cut to "0.9".
            note("alpha " + std::to_string(a).substr(0, 3));
            a += 0.1f;
            if (a > 1.0f) break;
            co_await waitSeconds(0.05f);
        }
        note("transition");
    }
    // The name is taken by value because the coroutine outlives the call; a reference to a
    // temporary would dangle after the first wait. There is a wait after the last note too, so a
    // count of 3 started at frame 0 notes at frames 0, 1 and 2 and ends at frame 3.
    Sequence ticker(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            note(name + std::to_string(i));
            co_await nextFrame();
        }
    }
    Sequence endOfFrameStep() {
        note("before");
        co_await endOfFrame();
        note("after draw");
    }
    Sequence parent(SequenceId* child) {
        note("parent start");
        *child = startSequence(ticker("child", 3));
        co_await waitFor(*child);
        note("parent after child");
    }
};

class SequenceTest : public testing::Test {
protected:
    void SetUp() override {
        Scene& s = h.emptyScene();
        node = s.createNode("runner");
        runner = node->addComponent<Runner>();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& s : runner->steps) out.push_back(s.what);
        return out;
    }
    Harness h;  // 60 frames per second
    Node* node = nullptr;
    Runner* runner = nullptr;
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartCall) {
    runner->startSequence(runner->ticker("t", 2));
    ASSERT_EQ(runner->steps.size(), 1u);
    EXPECT_EQ(runner->steps[0].what, "t0");
    EXPECT_EQ(runner->steps[0].frame, 0u);
    h.step();
    ASSERT_EQ(runner->steps.size(), 2u);
    EXPECT_EQ(runner->steps[1].frame, 1u);
}

TEST_F(SequenceTest, FadeOfTenthsShowsNineStepsThreeFramesApart) {
    runner->startSequence(runner->fadeOut());
    // Eight waits of three frames put 0.9 at frame 24, well within the second that is run.
    h.stepSeconds(1.0f);
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) expected.push_back("alpha 0." + std::to_string(i));
    expected.push_back("transition");
    EXPECT_EQ(names(), expected);
    // 0.05 s at 1/60 s per frame is three frames, although three float frames sum below 0.05.
    for (size_t i = 1; i < 9; ++i) EXPECT_EQ(runner->steps[i].frame - runner->steps[i - 1].frame, 3u) << i;
    EXPECT_EQ(runner->steps[9].frame, runner->steps[8].frame);  // no wait after 0.9
}

TEST_F(SequenceTest, WaitSecondsCountsFrameTimeAfterTheFrameItBegan) {
    HarnessOptions options;
    options.frameTime = 0.1f;
    Harness coarse(options);
    Scene& s = coarse.emptyScene();
    auto* r = s.createNode("r")->addComponent<Runner>();
    // The component comes in as a parameter, which is copied into the coroutine frame; a capture
    // would live in the lambda object instead.
    auto seq = [](Runner* self) -> Sequence {
        self->note("a");
        co_await waitSeconds(0.25f);
        self->note("b");
    };
    r->startSequence(seq(r));
    // Two frames make 0.2 s, still short of 0.25; the third makes 0.3, so the wait rounds up to
    // whole frames.
    coarse.step(2);
    EXPECT_EQ(r->steps.size(), 1u);
    coarse.step();
    ASSERT_EQ(r->steps.size(), 2u);
    EXPECT_EQ(r->steps[1].frame, 3u);
}

TEST_F(SequenceTest, HidingTheNodeStopsItsSequencesForGood) {
    runner->startSequence(runner->ticker("t", 100));
    runner->startSequence(runner->ticker("u", 100));
    EXPECT_EQ(h.engine().scheduler().runningCount(runner), 2u);
    h.step(2);
    node->setActive(false);
    EXPECT_EQ(h.engine().scheduler().runningCount(runner), 0u);
    size_t before = runner->steps.size();
    node->setActive(true);
    h.step(5);
    EXPECT_EQ(runner->steps.size(), before);
    // A hidden node cannot start one.
    node->setActive(false);
    EXPECT_FALSE(runner->startSequence(runner->ticker("v", 1)));
}

TEST_F(SequenceTest, SeveralRunSideBySideInStartOrder) {
    runner->startSequence(runner->ticker("a", 2));
    runner->startSequence(runner->ticker("b", 2));
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
}

TEST_F(SequenceTest, EndOfFrameResumesAfterTheDraw) {
    bool drawn = false;
    h.engine().addFrameHook(Engine::Phase::Draw, [&] {
        drawn = true;
        runner->note("draw");
    });
    runner->startSequence(runner->endOfFrameStep());
    h.step();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(names(), (std::vector<std::string>{"before", "draw", "after draw"}));
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesWhenItEnds) {
    SequenceId child;
    runner->startSequence(runner->parent(&child));
    // The parent's first step has already run inside startSequence, so the child's id is set here.
    EXPECT_TRUE(h.engine().scheduler().isRunning(child));
    h.step(3);
    EXPECT_EQ(names(), (std::vector<std::string>{"parent start", "child0", "child1", "child2", "parent after child"}));
}

TEST_F(SequenceTest, ASequenceMayHideItsOwnNode) {
    auto selfHide = [](Runner* self) -> Sequence {
        co_await nextFrame();
        // Hiding stops the sequence while it is executing, so its coroutine frame must survive
        // until the next wait.
        self->node()->setActive(false);
        self->note("still here");  // the step finishes, then the sequence is gone
        co_await nextFrame();
        self->note("never");
    };
    runner->startSequence(selfHide(runner));
    h.step(3);
    EXPECT_EQ(names(), (std::vector<std::string>{"still here"}));
}

TEST_F(SequenceTest, DestroyingTheNodeEndsItsSequences) {
    runner->startSequence(runner->ticker("t", 100));
    h.scene().destroy(node);
    h.step();
    // Counts over the whole scheduler, so the pointer to the destroyed component isn't needed.
    EXPECT_EQ(h.engine().scheduler().runningCount(), 0u);
}

}  // namespace
}  // namespace fp
