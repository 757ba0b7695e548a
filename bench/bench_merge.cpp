// Merging another version of a Topic's rows into Tavix's, against loading
// the same file.

#include "BenchData.h"
#include "Measure.h"

#include "core/RowMerge.h"
#include "records/RecordFile.h"

#include <QHash>

namespace tavix::bench {

namespace {

// Tavix holds the rows with 500 changed here; the file another computer
// wrote has 480 others changed, 10 added and 10 removed: 1,000 rows differ.
void BM_Merge(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString topic = BenchData::rowsTopic(rows);
    const RowTable &base = BenchData::get().rows(rows);
    const int step = rows / 1000;
    RowTable ours = base;
    for (int i = 0; i < 500; ++i)
        ours.setCell(2 * i * step, 1, QStringLiteral("changed here %1").arg(i));
    RowTable there = base;
    for (int i = 0; i < 480; ++i)
        there.setCell((2 * i + 1) * step, 2, QStringLiteral("changed there %1").arg(i));
    // Removed where the name is the only one of its kind: removing one of
    // many namesakes would make the later ones meet other rows.
    QHash<QString, int> namesakes;
    for (int r = 0; r < base.rowCount(); ++r)
        ++namesakes[base.cellText(r, 0).toCaseFolded()];
    for (int i = 0; i < 10; ++i) {
        int r = (99 - 10 * i) * 10 * step + 1;
        while (namesakes.value(base.cellText(r, 0).toCaseFolded()) > 1)
            ++r;
        there.removeRow(r);
    }
    for (int i = 0; i < 10; ++i) {
        there.appendRow(QStringList{QStringLiteral("Added there %1").arg(i)});
        there.moveRows(there.rowCount() - 1, 1, (5 + 9 * i) * 10 * step);
    }
    // Read as Tavix reads the file it finds.
    const RowTable theirs = RowTable::fromFileBytes(there.toTabText(), RecordColumns);

    measurePair(
        state,
        [&] {
            Merged merged{RowTable(RecordColumns)};
            const double seconds = timed([&] { merged = mergeRows(base, ours, theirs); });
            if (merged.rows.rowCount() != rows || merged.conflict || merged.fromTheirs != 490 ||
                merged.removedByTheirs != 10)
                state.SkipWithError("the rows did not merge");
            return seconds;
        },
        [&] {
            RowTable loaded(RecordColumns);
            const double seconds = timed([&] { loaded = loadRecords(topic).value; });
            if (loaded.rowCount() != rows)
                state.SkipWithError("the rows did not load");
            return seconds;
        });
}

} // namespace

BENCHMARK(BM_Merge)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace tavix::bench
