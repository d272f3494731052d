/*
 * Drives the demo scene's nodes: spinning and bobbing, logging a heartbeat, assembling a stage's
 * skeleton, acting out a dinosaur and fading a picture. Setup happens in start(), which takes what
 * it needs from the node or the asset registry and gives up quietly when an asset is missing.
 * Continuous motion runs in update(), while timed behaviour runs as endless sequences that wait
 * between steps. The registration function at the end ties each type and its tunable values to
 * names.
 */
#include "game/DemoComponents.h"

#include <cmath>

#include "data/StageCatalogue.h"
#include "platform/anim/Animator.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"

namespace fp {

// The resting place is kept because the bob is computed from it each frame.
void DemoSpinner::start() { m_basePosition = node()->localPosition(); }

void DemoSpinner::update() {
    float dt = engine().time().deltaTime();
    m_elapsed += dt;
    // The turn is added up frame by frame, scaled by the frame time so that the speed does not
    // depend on the frame rate.
    node()->rotate(degreesPerSecond * dt, Space::Self);
    if (bobHeight != 0) {
        // The factor 2 pi turns cycles into radians: with bobSpeed 1, a quarter second gives
        // sin(pi / 2) = 1, the full bobHeight. Working from the base position keeps rounding
        // errors from adding up.
        float offset = bobHeight * std::sin(m_elapsed * bobSpeed * 6.2831853f);
        node()->setLocalPosition(m_basePosition + Vec3(0, offset, 0));
    }
}

void DemoHeartbeat::awake() { engine().log().write(node()->name() + ": awake"); }

void DemoHeartbeat::start() { startSequence(beat()); }

void DemoHeartbeat::onDestroy() { engine().log().write(node()->name() + ": gone"); }

// The first message comes after one full interval and is numbered 1, as in "tick 1".
Sequence DemoHeartbeat::beat() {
    for (int count = 1;; ++count) {
        co_await waitSeconds(interval);
        engine().log().write(node()->name() + ": " + message + " " + std::to_string(count));
    }
}

void DemoSkeleton::start() {
    auto* assets = engine().service<AssetRegistry>();
    // A stage outside 0 to kStageCount - 1 builds nothing, which also keeps the table lookups
    // below in range.
    if (!assets || stage < 0 || stage >= kStageCount) return;
    // The scale goes by dinosaur, and the stage number wraps around kDinosaurCount to find it.
    const float factor = kScaleFactors[static_cast<size_t>(stage % kDinosaurCount)];
    for (int k = 0; k < kPiecesPerStage[static_cast<size_t>(stage)]; ++k) {
        auto piece = assets->get<Prefab>(pieceAssetPath(stage, k));
        if (!piece || !piece->root) continue;
        Node* copy = scene()->instantiate(*piece->root, node());
        // Position and size take the same factor, so the pieces still meet at their joints.
        copy->setLocalPosition(copy->localPosition() * factor);
        copy->setLocalScale(Vec3(factor));
        // Pieces 0, 3, 6 and so on get opacity 0.9, the others 0.125.
        Color colour = k % 3 == 0 ? Color(0.8f, 0.6f, 0.5f, 0.9f) : Color(0.8f, 0.6f, 0.5f, 0.125f);
        for (auto* r : copy->getComponentsInChildren<MeshRenderer>(true)) r->material().color = colour;
        if (k == 0) copy->addComponent<OutlineHighlight>();
    }
}

void DemoDinosaur::start() {
    auto* assets = engine().service<AssetRegistry>();
    auto model = assets ? assets->get<Prefab>(dinosaur) : nullptr;
    if (!model || !model->root) return;
    // The model and the audio source must be in place before act() starts, since act() uses
    // m_model without a null test.
    m_model = scene()->instantiate(*model->root, node());
    m_model->setLocalScale(Vec3(scale));
    node()->addComponent<AudioSource>();
    startSequence(act());
}

// Relies on start() having found the asset registry. One round with phaseSeconds at 2 is two
// seconds of walking, one of biting and one idle.
Sequence DemoDinosaur::act() {
    auto* assets = engine().service<AssetRegistry>();
    auto walk = assets->get<AudioClip>("Audios/" + dinosaur + "/snd_walk");
    auto bite = assets->get<AudioClip>("Audios/" + dinosaur + "/snd_attack");
    auto playAll = [this](const char* state) {
        for (auto* animator : m_model->getComponentsInChildren<Animator>(true)) animator->play(state);
    };
    // A missing clip just leaves that phase silent.
    auto sound = [this](const std::shared_ptr<AudioClip>& clip) {
        if (auto* source = node()->getComponent<AudioSource>(); source && clip) source->playOneShot(clip);
    };
    for (;;) {
        playAll("walk");
        sound(walk);
        co_await waitSeconds(phaseSeconds);
        playAll("bite");
        sound(bite);
        co_await waitSeconds(phaseSeconds * 0.5f);
        playAll("idle");
        co_await waitSeconds(phaseSeconds * 0.5f);
    }
}

void DemoFader::start() { startSequence(fade()); }

Sequence DemoFader::fade() {
    auto* image = node()->getComponent<Image>();
    if (!image) co_return;
    for (float t = 0;; t += engine().time().deltaTime()) {
        // The phase runs from 0 to 2 and starts over. With seconds at 1.5, t = 0.75 gives phase
        // 0.5 and opacity 0.5, t = 1.5 gives 0, and t = 2.25 gives 0.5 again on the way back.
        float phase = std::fmod(t / seconds, 2.0f);
        image->color.a = phase < 1 ? 1 - phase : phase - 1;
        co_await nextFrame();
    }
}

// The strings are the names under which types and fields are registered, separate from the C++
// identifiers. Private running state, such as the elapsed time, is not registered.
void registerDemoComponents(ComponentRegistry& registry) {
    registry.add<DemoSkeleton>("DemoSkeleton").field("stage", &DemoSkeleton::stage);
    registry.add<DemoDinosaur>("DemoDinosaur")
        .field("dinosaur", &DemoDinosaur::dinosaur)
        .field("scale", &DemoDinosaur::scale)
        .field("phaseSeconds", &DemoDinosaur::phaseSeconds);
    registry.add<DemoFader>("DemoFader").field("seconds", &DemoFader::seconds);
    registry.add<DemoSpinner>("DemoSpinner")
        .field("degreesPerSecond", &DemoSpinner::degreesPerSecond)
        .field("bobHeight", &DemoSpinner::bobHeight)
        .field("bobSpeed", &DemoSpinner::bobSpeed);
    registry.add<DemoHeartbeat>("DemoHeartbeat")
        .field("message", &DemoHeartbeat::message)
        .field("interval", &DemoHeartbeat::interval);
}

}  // namespace fp
