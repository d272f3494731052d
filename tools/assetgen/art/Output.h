#pragma once
// Writing generated files into the assets folder, the shared manifest, and running independent
// jobs on the worker threads the generator may use.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

// Creates the folders on the way; false (after printing why) when the file cannot be written.
bool writeFileBytes(const std::string& file, const void* data, size_t size);
bool writeTextFile(const std::string& file, const std::string& text);

// <out>/manifest.json lists the generated files by kind ("pictures", "sounds", "models", "fonts").
// Each entry is an object with at least "path" (relative to the assets folder). Entries with a
// path already listed are replaced, the others kept, so generators run one at a time (--only)
// keep each other's entries; entries are sorted by path so the file is the same on every run.
bool updateManifest(const std::string& outDir, const std::string& section, const nlohmann::json& entries);

// Runs job(0) .. job(count - 1) on up to `threads` threads. Jobs must not share mutable state;
// each writes only its own results, so the output does not depend on the scheduling.
inline void parallelFor(size_t count, int threads, const std::function<void(size_t)>& job) {
    size_t workers = std::min<size_t>(count, static_cast<size_t>(std::max(1, threads)));
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) job(i);
        });
    for (auto& t : pool) t.join();
}

}  // namespace assetgen
