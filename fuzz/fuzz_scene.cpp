// Feeds arbitrary bytes to the scene file loader, with the demo components registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/DemoComponents.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fp::Engine* engine = [] {
        auto* e = new fp::Engine(fp::Paths{"", ""}, false);
        e->log().setEchoToStderr(false);
        e->log().setKeepLines(false);
        fp::registerDemoComponents(e->registry());
        return e;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto scene = fp::ContentLibrary::sceneFromText(*engine, "fuzz.json", text, error);
    if (!scene && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
