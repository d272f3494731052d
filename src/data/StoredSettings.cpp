#include "data/StoredSettings.h"

#include "data/StageCatalogue.h"

namespace fp {

int readLanguageSetting(const Settings& settings) { return languageIndex(settings.getInt(kLanguageKey, 0)); }

int readNewDinoSetting(const Settings& settings) {
    int value = settings.getInt(kNewDinoKey, 0);
    return value >= kNoNewDino && value < kDinosaurCount ? value : kNoNewDino;
}

}  // namespace fp
