#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavix::bench {

// One line of the results table: a benchmark, how its counters read, and
// the budget it must keep.
struct Figure
{
    enum class Budget {
        RatioAtMost, // ours ≤ limit × reference
        PlusAtMost,  // ours ≤ reference + limit (seconds)
        AtMost,      // ours ≤ limit (seconds)
        None,        // shown for comparison only
    };
    enum class Unit { Seconds, Bytes };

    std::string benchmark; // function name and arguments, as "BM_Load/1000"
    std::string label;
    std::string reference;
    Budget budget;
    double limit;
    Unit unit = Unit::Seconds;
};

// The figures of scripts/bench, in the order of the table.
const std::vector<Figure> &figures();

// Prints Google Benchmark's own console lines and keeps the median (or, for
// a single repetition, the only) counters of every benchmark for the table.
class FigureReporter final : public benchmark::ConsoleReporter
{
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override;

    // The Markdown table of every figure that ran; false when one broke its budget.
    bool printTable(std::ostream &out) const;

private:
    struct Counters
    {
        double ours = 0, ref = 0, ratio = 0, diff = 0, ratioSpread = -1;
        bool failed = false;
        std::string error;
    };
    std::map<std::string, Counters> m_results;
};

} // namespace tavix::bench
