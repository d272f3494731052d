#include "platform/audio/SoundSwitch.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

namespace fp {

SoundSwitch& SoundSwitch::of(Engine& engine) {
    if (SoundSwitch* existing = engine.service<SoundSwitch>()) return *existing;
    auto made = std::make_shared<SoundSwitch>(engine);
    engine.setService<SoundSwitch>(made);
    std::weak_ptr<SoundSwitch> weak = made;
    // Input comes before anything is mixed in a frame, so a newly installed mixer never gets
    // a frame of sound out while the switch is off.
    engine.addFrameHook(Engine::Phase::PointerEvents, [weak] {
        if (auto s = weak.lock()) s->applyToMixer();
    });
    return *made;
}

void SoundSwitch::setOn(bool on) {
    m_on = on;
    applyToMixer();
}

void SoundSwitch::applyToMixer() const {
    if (AudioMixer* mixer = m_engine.service<AudioMixer>()) mixer->setMuted(!m_on);
}

}  // namespace fp
