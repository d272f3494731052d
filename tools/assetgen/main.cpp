/*
 * Reads the command line into a Context and runs the asset generators with it one after another,
 * or the single one that --only names. Each step is timed and reported, and the exit status sums
 * them up: 0 for success, 1 for a failed step, 2 for bad arguments. The writer fixture is a
 * separate mode that returns before any option is read.
 */
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "Generators.h"
#include "common/WriterFixture.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --content DIR --out DIR [--source DIR] [--preview DIR] [--only models|pictures|sounds|font]\n"
                 "       assetgen --writer-fixture DIR   (two small models written plainly and packed, for tests)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--writer-fixture") == 0) {
        std::string error;
        if (assetgen::writeWriterFixture(argv[2], error)) return 0;
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    assetgen::Context ctx;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option. False when the option stands last.
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--content")
            ok = next(ctx.contentDir);
        else if (a == "--out")
            ok = next(ctx.outDir);
        else if (a == "--source")
            ok = next(ctx.sourceDir);
        else if (a == "--preview")
            ok = next(ctx.previewDir);
        else if (a == "--only")
            ok = next(only);
        else
            ok = false;
        if (!ok) return usage();
    }
    if (ctx.contentDir.empty() || ctx.outDir.empty()) return usage();
    // hardware_concurrency may return 0 when the count is unknown; the steps still get one thread.
    ctx.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::filesystem::create_directories(ctx.outDir);
    if (!ctx.previewDir.empty()) std::filesystem::create_directories(ctx.previewDir);

    struct Step {
        const char* name;
        bool (*run)(const assetgen::Context&);
    };
    // The names are what --only is compared with, and the steps run in this order.
    const Step steps[] = {{"models", assetgen::generateModels},
                          {"pictures", assetgen::generatePictures},
                          {"sounds", assetgen::generateSounds},
                          {"font", assetgen::generateFont}};
    bool allOk = true;
    for (const auto& step : steps) {
        if (!only.empty() && only != step.name) continue;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = step.run(ctx);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("assetgen: %s %s in %.2f s\n", step.name, ok ? "done" : "FAILED", seconds);
        // A failure is remembered but does not stop the steps after it.
        allOk = allOk && ok;
    }
    return allOk ? 0 : 1;
}
