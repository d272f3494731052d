#pragma once
// A particle effect (sparks, smoke, rings): plays when its node becomes active, emits a burst
// at the start of each cycle and/or a steady stream, and moves its particles in world space.
// Random choices come from engine().random(), so a seeded run repeats exactly.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace fp {

class ParticleEmitter : public ComponentOf<ParticleEmitter> {
public:
    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
        float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
    };

    bool playOnEnable = true;
    bool looping = false;
    float duration = 1.0f;     // seconds of one cycle
    float rate = 0;            // particles per second while a cycle runs
    int burstCount = 10;       // particles at the start of each cycle
    float lifetime = 1.0f;     // seconds
    float startSpeed = 5.0f;   // world units per second
    float startSize = 1.0f;
    float endSize = 1.0f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float gravity = 0;         // world units per second squared, pulling along -y
    float spreadAngle = 25.0f; // half-angle in degrees of the cone around the node's forward
    float radius = 0;          // particles start anywhere in a ball of this radius
    int maxParticles = 1000;
    std::shared_ptr<Texture> texture;    // drawn on each particle; none: a soft dot
    std::shared_ptr<Material> material;  // blending and tint; none: additive, unlit

    void play();           // restarts the cycle
    void stop();           // no more particles; the living ones fade out
    void clear();          // removes the living particles
    void emit(int count);  // extra particles now
    bool isPlaying() const { return m_run.playing; }
    // Still emitting, or particles still on screen.
    bool isAlive() const { return m_run.playing || !m_run.particles.empty(); }
    const std::vector<Particle>& particles() const { return m_run.particles; }

    // Advances the effect by `seconds`; update() calls it with the frame time.
    void simulate(float seconds);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void advance(Particle& p, float seconds) const;
    void ageParticles(float seconds);
    void runCycles(float seconds);
    void streamParticles(float segment, float remaining);
    void spawn(float alreadyAged);

    // What is playing right now. A copy of the effect (instantiate) takes the settings only and
    // starts afresh.
    struct Playback {
        std::vector<Particle> particles;
        bool playing = false;
        bool burstDone = false;
        float cycleTime = 0;
        float pendingEmission = 0;  // fraction of the next streamed particle
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) { return *this; }
    };
    Playback m_run;
};

}  // namespace fp
