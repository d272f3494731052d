#pragma once
// Runs fn(0) .. fn(count - 1) on up to `threads` worker threads. Each call must write only its
// own results, so the output does not depend on the order the workers take the jobs in.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace assetgen {

template <class Fn>
void parallelFor(size_t count, int threads, Fn&& fn) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) fn(i);
    };
    const size_t workers = std::min(count, static_cast<size_t>(std::max(threads, 1)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace assetgen
