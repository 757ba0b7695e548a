/*
 * Turns paired measurements into the counters "ours", "ref", "ratio" and "diff" that
 * FigureReporter reads. measurePair averages timings over the iterations, and reportPair stores
 * values measured once.
 */
#include "Measure.h"

namespace tavix::bench {

void measurePair(benchmark::State &state, const std::function<double()> &ours,
                 const std::function<double()> &reference)
{
    double oursTotal = 0;
    double referenceTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double o = 0;
        double r = 0;
        if (oursFirst) {
            o = ours();
            r = reference();
        } else {
            r = reference();
            o = ours();
        }
        // The order flips each iteration, so neither side always runs first on a warm or cold
        // cache.
        oursFirst = !oursFirst;
        oursTotal += o;
        referenceTotal += r;
        // Manual time is the sum of both sides, which Google Benchmark uses when a benchmark is
        // registered with UseManualTime.
        state.SetIterationTime(o + r);
    }
    const auto n = double(state.iterations());
    state.counters["ours"] = oursTotal / n;
    state.counters["ref"] = referenceTotal / n;
    // The ratio of the totals equals the ratio of the means. A zero reference reports 0 instead of
    // dividing by zero.
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
    state.counters["diff"] = (oursTotal - referenceTotal) / n;
}

void reportPair(benchmark::State &state, double ours, double reference)
{
    state.counters["ours"] = ours;
    state.counters["ref"] = reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    state.counters["diff"] = ours - reference;
}

} // namespace tavix::bench
