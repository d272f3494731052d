#pragma once
// The game's engine set-up, headless, with a mixer that records what was heard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameApp.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"

namespace fp::test {

class GameHarnessTest : public testing::Test {
protected:
    void SetUp() override {
        HarnessOptions options;
        options.frameTime = frameTime;
        options.setup = [this](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            mixer = HeadlessMixer::install(e);
        };
        h = std::make_unique<Harness>(options);
    }

    // A copy of a content prefab in the current scene, as the park makes its dinosaur.
    Node* spawn(const std::string& prefab) {
        auto* library = h->engine().service<ContentLibrary>();
        EXPECT_NE(library, nullptr);
        if (!library) return nullptr;
        std::string error;
        auto p = library->loadPrefab(h->engine(), prefab, error);
        EXPECT_TRUE(p) << error;
        return p ? h->scene().instantiate(*p->root) : nullptr;
    }
    // A clip of that name started, from `source` when one is given.
    bool heard(const std::string& clip, const Node* source = nullptr) const {
        for (const AudioEvent& e : mixer->events())
            if (e.kind == AudioEvent::Kind::Started && e.clip == clip && (!source || e.source == source)) return true;
        return false;
    }

    float frameTime = 1.0f / 60.0f;
    std::unique_ptr<Harness> h;
    std::shared_ptr<HeadlessMixer> mixer;
};

}  // namespace fp::test
