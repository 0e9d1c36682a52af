// Work shared out over a few threads for one job that a frame waits on.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace render {

// Runs job(i) for every i in [0, n) on up to `threads` threads, this one
// among them, each taking the next index until none is left; returns when
// all are done.
template <class Job>
void parallelFor(std::size_t n, unsigned threads, const Job& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) job(i);
    };
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads && t < n; ++t) helpers.emplace_back(work);
    work();
}

}  // namespace render
