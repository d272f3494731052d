#pragma once
// The stored settings of the game. Their values are outside input: whatever the settings file
// holds, these readers return only values the game can use.
#include "platform/storage/Settings.h"

namespace fp {

class Engine;

inline constexpr const char* kLanguageKey = "Language";
inline constexpr const char* kNewDinoKey = "isNewDino";
inline constexpr int kNoNewDino = -1;
// Whether the game makes any sound: 1 on, 0 off (a parent's choice in the stage menu).
inline constexpr const char* kSoundOnKey = "isSoundOn";

// The language index by the language rule: 0 English, 1 Korean; a missing key reads 0.
int readLanguageSetting(const Settings& settings);
// The park dinosaur added most recently (0..5), or -1 for none. A missing key reads 0; a
// value outside -1..5 reads -1.
int readNewDinoSetting(const Settings& settings);
// Only a stored 0 turns the sound off: a missing key or any other value reads as on.
bool readSoundOnSetting(const Settings& settings);
void writeSoundOnSetting(Settings& settings, bool on);
// Sets the engine's sound switch from the stored choice; run once as the game starts, before
// any scene, so the choice holds in every scene.
void applySoundSetting(Engine& engine);

}  // namespace fp
