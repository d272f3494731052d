#pragma once
// `--lang en|ko`: the language of one run, whatever the stored choice and the device say.
#include <memory>

#include "platform/storage/Paths.h"

namespace fp {

class Engine;

// An engine whose settings are the stored ones held in memory, with "Language" set to
// `language` (0 English, 1 Korean). Nothing of the run is stored, so the player's own choice
// is there again the next time; the save file is kept as usual.
std::unique_ptr<Engine> makeEngineWithLanguageForThisRun(const Paths& paths, int language);

}  // namespace fp
