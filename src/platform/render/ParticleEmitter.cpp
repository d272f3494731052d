/*
 * Simulates the particles of one emitter. Each step ages and removes the living ones first and
 * then, while playing, runs the cycles that fall within it; the other order would age new
 * particles twice, since spawn already advances them by the time they have lived. runCycles splits
 * the step at cycle ends, streamParticles spreads births over a segment, and both create particles
 * through spawn, which enforces maxParticles. The playback state they share is m_run.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {

namespace {
constexpr float kMinDuration = 0.01f;
constexpr int kMaxCyclesPerStep = 64;  // a very short looping cycle cannot stall a frame
constexpr float kPi = 3.14159265358979f;

Color lerpColor(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// A direction within `halfAngleDegrees` of +z, uniform over the cone's cap.
Vec3 coneDirection(Random& random, float halfAngleDegrees) {
    float cosMax = std::cos(std::clamp(halfAngleDegrees, 0.0f, 180.0f) * kDegToRad);
    // Equal steps of the cosine cover equal areas of a sphere, so the cosine is drawn evenly
    // between cosMax and 1. Drawing the angle evenly would crowd directions around the axis.
    float cosTheta = 1.0f - random.value() * (1.0f - cosMax);
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = random.value() * 2.0f * kPi;
    return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
}

Vec3 pointInBall(Random& random, float radius) {
    if (radius <= 0) return Vec3(0);
    Vec3 direction = coneDirection(random, 180.0f);
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: half of
    // them land beyond 0.794 of the radius.
    return direction * (radius * std::cbrt(random.value()));
}
}  // namespace

// Particles from an earlier run stay alive and count towards maxParticles; call clear() as well
// for an empty start.
void ParticleEmitter::play() {
    m_run.playing = true;
    m_run.burstDone = false;
    m_run.cycleTime = 0;
    m_run.pendingEmission = 0;
}

void ParticleEmitter::stop() { m_run.playing = false; }

void ParticleEmitter::clear() { m_run.particles.clear(); }

void ParticleEmitter::emit(int count) {
    int n = std::min(count, maxParticles);
    for (int i = 0; i < n; ++i) spawn(0);
}

void ParticleEmitter::onEnable() {
    if (playOnEnable) play();
}

void ParticleEmitter::onDisable() {
    stop();
    clear();
}

void ParticleEmitter::update() { simulate(engine().time().deltaTime()); }

void ParticleEmitter::simulate(float seconds) {
    // Turns away NaN as well as zero and negative times.
    if (!(seconds > 0)) return;
    ageParticles(seconds);
    if (m_run.playing) runCycles(seconds);
}

void ParticleEmitter::advance(Particle& p, float seconds) const {
    p.age += seconds;
    // Velocity changes before position, so the step length affects the path: from rest with
    // gravity 10, one step of 1 s falls 10 units and two of 0.5 s fall 7.5.
    p.velocity.y -= gravity * seconds;
    p.position += p.velocity * seconds;
    float t = clamp01(p.normalizedAge());
    p.size = lerp(startSize, endSize, t);
    p.color = lerpColor(startColor, endColor, t);
}

void ParticleEmitter::ageParticles(float seconds) {
    for (Particle& p : m_run.particles) advance(p, seconds);
    m_run.particles.erase(std::remove_if(m_run.particles.begin(), m_run.particles.end(),
                                         [](const Particle& p) { return p.age >= p.lifetime; }),
                          m_run.particles.end());
}

void ParticleEmitter::runCycles(float seconds) {
    const float cycle = duration > kMinDuration ? duration : kMinDuration;  // NaN too
    float remaining = seconds;
    // One step can span several cycles: looping with duration 0.5, a step of 1.2 s makes bursts
    // already aged 1.2, 0.7 and 0.2 s. After 64 cycles the rest of the step is dropped.
    for (int i = 0; i < kMaxCyclesPerStep && m_run.playing && remaining > 0; ++i) {
        if (!m_run.burstDone) {
            m_run.burstDone = true;
            int burst = std::min(burstCount, maxParticles);
            for (int b = 0; b < burst; ++b) spawn(remaining);
        }
        float segment = std::min(remaining, cycle - m_run.cycleTime);
        streamParticles(segment, remaining);
        m_run.cycleTime += segment;
        remaining -= segment;
        if (m_run.cycleTime < cycle) break;
        if (looping) {
            m_run.cycleTime = 0;
            m_run.burstDone = false;
        } else {
            m_run.playing = false;
        }
    }
}

void ParticleEmitter::streamParticles(float segment, float remaining) {
    const float r = rate;
    if (!(r > 0) || !std::isfinite(r)) return;
    // With rate 10, 0.5 pending and a segment of 0.25 s, due is 3: particles are born 0.05, 0.15
    // and 0.25 s into the segment, and nothing is carried over.
    float due = m_run.pendingEmission + r * segment;
    int count = static_cast<int>(std::min(std::floor(due), static_cast<float>(std::max(maxParticles, 0))));
    // Particle k is born when the running count reaches k; by the end of the frame it has
    // lived the rest of the segment and of the frame.
    for (int k = 1; k <= count; ++k) spawn(remaining - (static_cast<float>(k) - m_run.pendingEmission) / r);
    // Only the fraction is carried over, so births cut off by maxParticles are not made up later.
    m_run.pendingEmission = std::clamp(due - std::floor(due), 0.0f, 1.0f);
}

void ParticleEmitter::spawn(float alreadyAged) {
    if (static_cast<int>(m_run.particles.size()) >= maxParticles || !node() || !scene()) return;
    Random& random = engine().random();
    Quat rotation = node()->rotation();
    Particle p;
    p.position = node()->position() + rotation * pointInBall(random, radius);
    p.velocity = rotation * coneDirection(random, spreadAngle) * startSpeed;
    p.lifetime = std::max(lifetime, 0.0f);
    p.size = startSize;
    p.color = startColor;
    // A particle born part-way through the frame has already lived the rest of it.
    if (alreadyAged > 0) advance(p, alreadyAged);
    // A particle whose whole life fell within the step is not stored, and neither is one with a
    // lifetime of zero.
    if (p.age < p.lifetime) m_run.particles.push_back(p);
}

}  // namespace fp
