#include "game/DemoComponents.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"

namespace fp {

void DemoSpinner::start() { m_basePosition = node()->localPosition(); }

void DemoSpinner::update() {
    float dt = engine().time().deltaTime();
    m_elapsed += dt;
    node()->rotate(degreesPerSecond * dt, Space::Self);
    if (bobHeight != 0) {
        float offset = bobHeight * std::sin(m_elapsed * bobSpeed * 6.2831853f);
        node()->setLocalPosition(m_basePosition + Vec3(0, offset, 0));
    }
}

void DemoHeartbeat::awake() { engine().log().write(node()->name() + ": awake"); }

void DemoHeartbeat::start() { startSequence(beat()); }

void DemoHeartbeat::onDestroy() { engine().log().write(node()->name() + ": gone"); }

Sequence DemoHeartbeat::beat() {
    for (int count = 1;; ++count) {
        co_await waitSeconds(interval);
        engine().log().write(node()->name() + ": " + message + " " + std::to_string(count));
    }
}

void registerDemoComponents(ComponentRegistry& registry) {
    registry.add<DemoSpinner>("DemoSpinner")
        .field("degreesPerSecond", &DemoSpinner::degreesPerSecond)
        .field("bobHeight", &DemoSpinner::bobHeight)
        .field("bobSpeed", &DemoSpinner::bobSpeed);
    registry.add<DemoHeartbeat>("DemoHeartbeat")
        .field("message", &DemoHeartbeat::message)
        .field("interval", &DemoHeartbeat::interval);
}

}  // namespace fp
