#pragma once
// The two stored settings of the game. Their values are outside input: whatever the settings
// file holds, these readers return only values the game can index with.
#include "platform/storage/Settings.h"

namespace fp {

inline constexpr const char* kLanguageKey = "Language";
inline constexpr const char* kNewDinoKey = "isNewDino";
inline constexpr int kNoNewDino = -1;

// The language index by the language rule: 0 English, 1 Korean; a missing key reads 0.
int readLanguageSetting(const Settings& settings);
// The park dinosaur added most recently (0..5), or -1 for none. A missing key reads 0; a
// value outside -1..5 reads -1.
int readNewDinoSetting(const Settings& settings);

}  // namespace fp
