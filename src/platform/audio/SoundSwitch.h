#pragma once
// The engine's one switch for all sound, whichever mixer plays it and whichever scene runs.
// Off, the engine's mixer is muted: voices still start, run and end, so a loop switched back on
// goes on where it has got to. The switch belongs to the engine, not to a mixer: a mixer that is
// installed (or replaced) after the switch was set is given the setting at the next frame,
// before anything of that frame is mixed.
#include <memory>

namespace fp {

class Engine;

class SoundSwitch {
public:
    // The engine's switch, made (on) the first time it is asked for.
    static SoundSwitch& of(Engine& engine);

    explicit SoundSwitch(Engine& engine) : m_engine(engine) {}

    void setOn(bool on);
    bool isOn() const { return m_on; }

private:
    void applyToMixer() const;

    Engine& m_engine;
    bool m_on = true;
};

}  // namespace fp
