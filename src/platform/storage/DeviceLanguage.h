#pragma once
// The language the device is set to, as the game sees it: on the desktop the locale variables
// (LC_ALL, LC_MESSAGES, LANG; "ko..." is Korean), in the browser the page's language. A backend
// or a test may install its own answer before anything asks.
#include <memory>

#include "platform/storage/Paths.h"

namespace fp {

class Engine;

class DeviceLanguage {
public:
    // The engine's device language; the first time it is asked for, read from the locale of
    // this process.
    static DeviceLanguage& of(Engine& engine);
    // Installs the given answer in place of the locale's.
    static DeviceLanguage& install(Engine& engine, Language language);

    explicit DeviceLanguage(Language language) : m_language(language) {}
    Language language() const { return m_language; }
    bool isKorean() const { return m_language == Language::Korean; }

private:
    Language m_language;
};

}  // namespace fp
