/*
 * Holds the results table of the benchmark run. figures() lists every row in table order, with its
 * benchmark key, labels and budget. FigureReporter collects the counters that Google Benchmark
 * runs report, keyed as "function/args". printTable then walks figures(), looks up each key,
 * judges it against its budget and prints one Markdown row. Two entries share the key
 * "BM_StartUpOverMenuWindow", so one run is judged twice: once as a ratio and once as an absolute
 * time.
 */
#include "FigureTable.h"

#include <cmath>
#include <cstdio>

namespace tavix::bench {

const std::vector<Figure> &figures()
{
    using B = Figure::Budget;
    // Built once on first call. Each benchmark string must match what keyOf builds, or the row
    // never appears in the table.
    static const std::vector<Figure> list{
        {"BM_Load/1000", "Load 1,000 rows", "read + memchr split", B::RatioAtMost, 3},
        {"BM_Load/100000", "Load 100,000 rows", "read + memchr split", B::RatioAtMost, 3},
        {"BM_Load/1000000", "Load 1,000,000 rows", "read + memchr split", B::RatioAtMost, 3},
        {"BM_SaveNoSync/1000", "Save 1,000 rows, no sync (tmpfs)", "one write", B::None, 0},
        {"BM_SaveOverSafeReplace/1000", "Save 1,000 rows (tmpfs)",
         "write, fdatasync, rename in plain C++", B::RatioAtMost, 2},
        {"BM_SaveNoSync/100000", "Save 100,000 rows, no sync (tmpfs)", "one write", B::RatioAtMost,
         2},
        {"BM_SaveNoSync/1000000", "Save 1,000,000 rows, no sync (tmpfs)", "one write",
         B::RatioAtMost, 2},
        {"BM_SaveSortedNoSync/100000", "Save 100,000 sorted rows, no sync (tmpfs)", "one write",
         B::RatioAtMost, 2},
        {"BM_SaveSortedNoSync/1000000", "Save 1,000,000 sorted rows, no sync (tmpfs)", "one write",
         B::RatioAtMost, 2},
        {"BM_SafeReplaceNoSync/1000", "Safe replace in plain C++, 1,000 rows (tmpfs)", "one write",
         B::None, 0},
        {"BM_QSaveFileNoSync/1000", "QSaveFile alone, 1,000 rows (tmpfs)", "one write", B::None, 0},
        {"BM_SaveSync/1000", "Save 1,000 rows, synced (disk)", "one write + fdatasync",
         B::RatioAtMost, 2},
        {"BM_SaveSync/100000", "Save 100,000 rows, synced (disk)", "one write + fdatasync",
         B::RatioAtMost, 2},
        {"BM_SaveSync/1000000", "Save 1,000,000 rows, synced (disk)", "one write + fdatasync",
         B::RatioAtMost, 2},
        {"BM_OpenTopic/100000", "Open a 100,000-row Topic until painted", "loading alone",
         B::PlusAtMost, 0.050},
        {"BM_SortByHeading/100000", "Heading-click sort, 100,000 rows",
         "std::sort on precomputed keys", B::RatioAtMost, 3},
        {"BM_AddRow/100000", "Add Row on 100,000 rows", "Add Row on 1,000 rows", B::AtMost, 0.005},
        {"BM_TypeToFind/1000000", "Type to find, no name matches, 1,000,000 rows",
         "Qt's own search (model match)", B::AtMost, 0.050},
        {"BM_Merge/100000", "Merge 100,000 rows on each side, 1,000 changed",
         "loading the same file", B::RatioAtMost, 2},
        {"BM_StartUp", "Start-up to the Topics window, over an empty window", "bare Qt window",
         B::None, 0},
        {"BM_StartUpOneLabel", "Start-up of a bare Qt window with one label", "bare Qt window",
         B::None, 0},
        {"BM_StartUpOverOneLabel", "Start-up to the Topics window, over one label",
         "bare Qt window with one label", B::None, 0},
        {"BM_StartUpMenuWindow",
         "Start-up of that window with a menu bar, linked to Qt Network and Print Support",
         "bare Qt window", B::None, 0},
        {"BM_StartUpOverMenuWindow", "Start-up to the Topics window (1,000 Topics)",
         "Qt window with a menu bar and a label, same Qt libraries", B::RatioAtMost, 1.5},
        // The same run again: whatever the reference does, a user waits this long.
        {"BM_StartUpOverMenuWindow", "Start-up to the Topics window (1,000 Topics), absolute",
         "Qt window with a menu bar and a label, same Qt libraries", B::AtMost, 0.100},
        {"BM_PeakMemory/100000", "Peak RSS, 100,000-row Topic above an empty one", "file size",
         B::RatioAtMost, 4, Figure::Unit::Bytes},
        {"BM_FreshOpen/1000000", "Open a 1,000,000-row Topic as \"Use\" does, fresh process",
         "fresh process: read + memchr of the file", B::RatioAtMost, 2},
        {"BM_FreshOpenEmpty/1000000", "Open an empty Topic as \"Use\" does, fresh process",
         "fresh process: read + memchr of the 1,000,000-row file", B::None, 0},
        {"BM_FreshPeakMemory/1000000", "Peak RSS, 1,000,000-row Topic above an empty one",
         "file size", B::RatioAtMost, 1.3, Figure::Unit::Bytes},
        {"BM_FreshSort/1000000", "First heading sort, 1,000,000 rows, fresh process",
         "std::sort on precomputed collation keys", B::RatioAtMost, 1.5},
        {"BM_FreshSortMemory/1000000", "Peak RSS growth of that sort", "file size", B::RatioAtMost,
         1.5, Figure::Unit::Bytes},
        {"BM_FreshSave/1000000", "Save 1,000,000 rows after one edit (close box), fresh process",
         "one write + fdatasync", B::RatioAtMost, 1.5},
    };
    return list;
}

namespace {

// For example, function_name "BM_Load" with args "1000" gives "BM_Load/1000". A benchmark without
// arguments, such as "BM_StartUp", keeps its bare name.
std::string keyOf(const benchmark::BenchmarkReporter::Run &run)
{
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty())
        key += '/' + run.run_name.args;
    return key;
}

// A counter the run did not set reads as 0.
double counter(const benchmark::BenchmarkReporter::Run &run, const char *name)
{
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? 0 : it->second.value;
}

std::string format(double value, Figure::Unit unit)
{
    char text[64];
    if (unit == Figure::Unit::Bytes)
        std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
    else if (value < 0.001)
        std::snprintf(text, sizeof text, "%.3f ms", value * 1e3);
    else if (value < 0.1)
        std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ms", value * 1e3);
    return text;
}

// %g drops trailing zeros, so a limit of 3 prints as "3" and 1.5 as "1.5".
std::string formatLimit(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void FigureReporter::ReportRuns(const std::vector<Run> &runs)
{
    // The base class prints its usual console lines first, so this reporter only adds bookkeeping.
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // operator[] makes a default entry on first sight, and ratioSpread starts at -1 to mean
        // that no spread is known.
        Counters &c = m_results[keyOf(run)];
        // An errored run marks the figure failed, and its counters are not read.
        if (run.error_occurred) {
            c.failed = true;
            c.error = run.error_message;
            continue;
        }
        // With a single repetition the iteration run carries the counters. With repetitions, the
        // per-iteration runs match neither branch and are ignored, and the "median" aggregate
        // supplies the values.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (single || run.aggregate_name == "median") {
            c.ours = counter(run, "ours");
            c.ref = counter(run, "ref");
            c.ratio = counter(run, "ratio");
            c.diff = counter(run, "diff");
        } else if (run.aggregate_name == "cv") {
            // The "cv" aggregate's ratio is its coefficient of variation across repetitions; 0.04
            // is printed as "4 %".
            c.ratioSpread = counter(run, "ratio");
        }
    }
}

bool FigureReporter::printTable(std::ostream &out) const
{
    out << "| Figure | Ours | Reference | Ratio | Spread | Budget | Result |\n"
        << "|---|---:|---:|---:|---:|---|---|\n";
    bool allPass = true;
    for (const Figure &f : figures()) {
        // Figures whose benchmark was filtered out or did not run are left out of the table and do
        // not affect the result.
        const auto it = m_results.find(f.benchmark);
        if (it == m_results.end())
            continue;
        const Counters &c = it->second;
        // A failed run counts against the overall result.
        if (c.failed) {
            out << "| " << f.label << " | | | | | | error: " << c.error << " |\n";
            allPass = false;
            continue;
        }
        std::string budget;
        bool pass = false;
        // Each budget reads a different counter. With RatioAtMost 3, a ratio of 2.4 passes. With
        // PlusAtMost 0.050, a diff of 0.062 s fails. AtMost compares ours alone.
        switch (f.budget) {
        case Figure::Budget::RatioAtMost:
            budget = "≤ " + formatLimit(f.limit) + " ×";
            pass = c.ratio <= f.limit;
            break;
        case Figure::Budget::PlusAtMost:
            budget = "≤ ref + " + format(f.limit, f.unit);
            pass = c.diff <= f.limit;
            break;
        case Figure::Budget::AtMost:
            budget = "≤ " + format(f.limit, f.unit);
            pass = c.ours <= f.limit;
            break;
        // None always passes and is labelled "for comparison" below.
        case Figure::Budget::None:
            budget = "—";
            pass = true;
            break;
        }
        allPass = allPass && pass;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", c.ratio);
        char spread[32] = "";
        // The spread cell stays blank while ratioSpread is still -1, that is when no "cv"
        // aggregate arrived.
        if (c.ratioSpread >= 0)
            std::snprintf(spread, sizeof spread, "%.0f %%", c.ratioSpread * 100);
        // The Reference column shows the reference's measured value followed by a description of
        // what it is.
        out << "| " << f.label << " | " << format(c.ours, f.unit) << " | " << format(c.ref, f.unit)
            << " (" << f.reference << ") | " << ratio << " | " << spread << " | " << budget << " | "
            << (f.budget == Figure::Budget::None ? "for comparison"
                : pass                           ? "pass"
                                                 : "**FAIL**")
            << " |\n";
    }
    // False when any listed figure errored or broke its budget.
    return allPass;
}

} // namespace tavix::bench
