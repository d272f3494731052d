/*
 * Reads the game's stored values and narrows each to one the game can use; applying the sound
 * choice passes it on to the engine's switch.
 */
#include "data/StoredSettings.h"

#include "data/StageCatalogue.h"
#include "platform/audio/SoundSwitch.h"
#include "platform/core/Engine.h"

namespace fp {

int readLanguageSetting(const Settings& settings) { return languageIndex(settings.getInt(kLanguageKey, 0)); }

int readNewDinoSetting(const Settings& settings) {
    int value = settings.getInt(kNewDinoKey, 0);
    return value >= kNoNewDino && value < kDinosaurCount ? value : kNoNewDino;
}

bool readSoundOnSetting(const Settings& settings) { return settings.getInt(kSoundOnKey, 1) != 0; }

// Stores the choice; the running engine's switch is not touched here.
void writeSoundOnSetting(Settings& settings, bool on) { settings.setInt(kSoundOnKey, on ? 1 : 0); }

void applySoundSetting(Engine& engine) { SoundSwitch::of(engine).setOn(readSoundOnSetting(engine.settings())); }

}  // namespace fp
