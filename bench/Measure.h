#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace tavix::bench {

// Seconds that fn takes.
template <typename Fn> double timed(Fn &&fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the program's own operation and its reference in turns, each
// iteration both, in alternating order, so both meet the same machine load.
// Each function prepares its own state and returns the seconds of the part
// it times. Reports the counters "ours", "ref" (seconds per iteration),
// "ratio" (ours / ref) and "diff" (ours - ref, seconds per iteration).
void measurePair(benchmark::State &state, const std::function<double()> &ours,
                 const std::function<double()> &reference);

// For figures that are no times (bytes): reports them with the same counters.
void reportPair(benchmark::State &state, double ours, double reference);

} // namespace tavix::bench
