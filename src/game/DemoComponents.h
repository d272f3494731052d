#pragma once
// Small components for the demo scene: one spins its node, one logs its life and a heartbeat.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class ComponentRegistry;

class DemoSpinner : public ComponentOf<DemoSpinner> {
public:
    Vec3 degreesPerSecond{0, 45, 0};
    float bobHeight = 0;  // up and down, world units
    float bobSpeed = 1;   // cycles per second
    void start() override;
    void update() override;

private:
    Vec3 m_basePosition{0, 0, 0};
    float m_elapsed = 0;
};

class DemoHeartbeat : public ComponentOf<DemoHeartbeat> {
public:
    std::string message = "tick";
    float interval = 1.0f;
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Sequence beat();
};

// Lays out the pieces of one stage as its assembled skeleton: translucent places, every
// third piece solid and the first one outlined, as in play.
class DemoSkeleton : public ComponentOf<DemoSkeleton> {
public:
    int stage = 16;
    void start() override;
};

// A fleshed dinosaur that walks and bites in turn, with its sounds.
class DemoDinosaur : public ComponentOf<DemoDinosaur> {
public:
    std::string dinosaur = "Tyrannosaurus";
    float scale = 1.0f;
    float phaseSeconds = 2.0f;
    void start() override;

private:
    Sequence act();
    Node* m_model = nullptr;
};

// Fades its picture from black to clear and back, over and over.
class DemoFader : public ComponentOf<DemoFader> {
public:
    float seconds = 1.5f;
    void start() override;

private:
    Sequence fade();
};

void registerDemoComponents(ComponentRegistry& registry);

}  // namespace fp
