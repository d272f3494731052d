/*
 * Finds the engine's DeviceLanguage service, installing one from the process locale on the first
 * request, so that an answer installed earlier wins.
 */
#include "platform/storage/DeviceLanguage.h"

#include "platform/core/Engine.h"

namespace fp {

DeviceLanguage& DeviceLanguage::of(Engine& engine) {
    if (DeviceLanguage* known = engine.service<DeviceLanguage>()) return *known;
    return install(engine, systemLanguageFromEnvironment());
}

DeviceLanguage& DeviceLanguage::install(Engine& engine, Language language) {
    auto made = std::make_shared<DeviceLanguage>(language);
    engine.setService<DeviceLanguage>(made);
    return *made;
}

}  // namespace fp
