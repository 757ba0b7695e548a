// The Specific Topic window with a big Topic: opening it, sorting by a
// heading click, adding a row and finding a row by typing.

#include "BenchData.h"
#include "Measure.h"
#include "PaintWatch.h"

#include "core/Module1.h"
#include "core/RowTableModel.h"
#include "records/RecordFile.h"
#include "records/Window2.h"
#include "widgets/RowListView.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace tavix::bench {

namespace {

// Any message box would wait for a click that never comes: the benchmark
// stops instead.
class NoMessageBoxes final : public MessageBoxes
{
public:
    // Each override reports the box's text and aborts through fail, so a benchmark that raises a
    // message box ends at once instead of hanging.
    void message(const QString &text) override { fail(text); }
    bool confirm(const QString &text) override
    {
        fail(text);
        return false;
    }
    bool choose(const QString &text, const QString &, const QString &) override
    {
        fail(text);
        // Never reached, since fail does not return; the value only satisfies the signature.
        return true;
    }
    bool ask(const QString &text, const QString &, const QString &) override
    {
        fail(text);
        return false;
    }
    // A beep waits for nothing, so it is silently allowed.
    void beep() override {}

private:
    // The text goes to standard error before the abort, so the failed run shows which message
    // stopped it.
    [[noreturn]] static void fail(const QString &text)
    {
        std::fprintf(stderr, "Unexpected message: %s\n", qPrintable(text));
        std::abort();
    }
};

// Lets the window finish what a change has set off: layouts and repaints.
void settle()
{
    // Several passes let events posted while the earlier ones were handled, such as a repaint
    // after a layout, run as well.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Window2 reads these shared globals when it loads, so they are set before instance() or
// LoadTavix() is called.
void selectTopic(const QString &topic)
{
    Module1::MyTopic = topic;
    Module1::CH1 = QStringLiteral("Name");
    Module1::CH2 = QStringLiteral("Phone");
    Module1::CH3 = QStringLiteral("Notes");
    Module1::CH4 = QStringLiteral("Address");
}

void closeTopicWindow()
{
    // existing() may be null, and deleting null does nothing; the deferred deletes that follow
    // destroy whatever the window left to deleteLater, so the next benchmark starts without it.
    delete Window2::existing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
}

// The Specific Topic window showing the Topic, freshly loaded.
Window2 *showTopic(const QString &topic)
{
    selectTopic(topic);
    // An open window is reloaded rather than rebuilt; either way the caller gets a window showing
    // the freshly loaded Topic.
    Window2 *window = Window2::existing();
    if (window)
        window->LoadTavix();
    else
        window = Window2::instance();
    settle();
    return window;
}

// Installed by each benchmark below and removed again with nullptr at its end.
NoMessageBoxes s_noMessageBoxes;

void BM_OpenTopic(benchmark::State &state)
{
    seams::setMessageBoxes(&s_noMessageBoxes);
    const int rows = int(state.range(0));
    const QString topic = BenchData::rowsTopic(rows);
    RowTable loaded(RecordColumns);
    measurePair(
        state,
        [&] {
            // Closing first makes instance() build a new window, so the timing covers
            // construction, loading and the first paint that watch.wait() waits for.
            closeTopicWindow();
            selectTopic(topic);
            PaintWatch watch;
            Window2 *window = nullptr;
            const double seconds = timed([&] {
                window = Window2::instance();
                watch.wait();
            });
            if (window->rowModel()->rowCount() != rows)
                state.SkipWithError("the rows did not load");
            return seconds;
        },
        [&] {
            // Emptied before the timing, so the destruction of the previous big table is not
            // counted in the reference.
            loaded = RowTable(RecordColumns);
            return timed([&] { loaded = loadRecords(topic).value; });
        });
    closeTopicWindow();
    seams::setMessageBoxes(nullptr);
}

void BM_SortByHeading(benchmark::State &state)
{
    seams::setMessageBoxes(&s_noMessageBoxes);
    const int rows = int(state.range(0));
    const RowTable &original = BenchData::get().rows(rows);
    Window2 *window = showTopic(BenchData::rowsTopic(rows));
    QHeaderView *header = window->LB1->horizontalHeader();
    const QCollator collator = RowTable::sortCollator();
    // The collation keys are made once, outside any timing, so the reference times only the sort
    // itself.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(collator.sortKey(original.cellText(r, 0)));
    std::vector<int> order;
    measurePair(
        state,
        [&] {
            // Clearing the indicator and restoring the original order lets every click start from
            // the same unsorted rows with no section already sorted.
            header->setSortIndicator(-1, Qt::AscendingOrder);
            window->rowModel()->setRows(original);
            settle();
            // A point 10 pixels into the first section, halfway down the header.
            const QPoint heading(header->sectionViewportPosition(0) + 10, header->height() / 2);
            const double seconds = timed([&] {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
                settle();
            });
            const RowTable &sorted = window->rowModel()->rows();
            // A cheap check: the first section carries the indicator, and the first name does not
            // collate after the last one.
            if (header->sortIndicatorSection() != 0 ||
                collator.compare(sorted.cellText(0, 0), sorted.cellText(rows - 1, 0)) > 0)
                state.SkipWithError("the heading click did not sort the rows");
            return seconds;
        },
        [&] {
            // Reset to 0, 1, … rows-1 each time, so every sort starts from the same order.
            order.resize(size_t(rows));
            std::iota(order.begin(), order.end(), 0);
            return timed([&] {
                std::sort(order.begin(), order.end(), [&](int a, int b) {
                    return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
                });
            });
        });
    closeTopicWindow();
    seams::setMessageBoxes(nullptr);
}

// "Add Row" right after the Topic was loaded, the name checked against every row.
double addRow(benchmark::State &state, int rows)
{
    Window2 *window = showTopic(BenchData::rowsTopic(rows));
    window->TextField1->setText(QStringLiteral("Zwicky, Fritz 1898"));
    window->TextField2->setText(QStringLiteral("+41 44 632 11 11"));
    window->TextField3->setPlainText(QStringLiteral("Observatory; call after nine"));
    window->TextField4->setText(QStringLiteral("Schmelzbergstrasse 25"));
    const double seconds = timed([&] {
        window->AddRow->click();
        settle();
    });
    // One more row than were loaded shows the add went through.
    if (window->rowModel()->rowCount() != rows + 1)
        state.SkipWithError("the row was not added");
    return seconds;
}

void BM_AddRow(benchmark::State &state)
{
    seams::setMessageBoxes(&s_noMessageBoxes);
    const int rows = int(state.range(0));
    measurePair(
        state, [&] { return addRow(state, rows); }, [&] { return addRow(state, 1000); });
    closeTopicWindow();
    seams::setMessageBoxes(nullptr);
}

// A letter typed in the list that no name starts with: every name is looked
// at, from the row after the selected one round to it. The reference is
// what Qt's own search asks of the model, which makes a string per row.
void BM_TypeToFind(benchmark::State &state)
{
    seams::setMessageBoxes(&s_noMessageBoxes);
    const int rows = int(state.range(0));
    Window2 *window = showTopic(BenchData::rowsTopic(rows));
    RowListView *list = window->LB1;
    // The middle row, so the search wraps round the end; afterwards the selection must still be
    // here.
    list->setListIndex(rows / 2);
    list->setFocus();
    settle();
    const QString missing = QStringLiteral("~");
    measurePair(
        state,
        [&] {
            const double seconds = timed([&] { QTest::keyClick(list, Qt::Key_AsciiTilde); });
            if (list->ListIndex() != rows / 2)
                state.SkipWithError("typing moved the selection");
            // The next key starts a new search.
            QTest::qWait(QApplication::keyboardInputInterval() + 10);
            return seconds;
        },
        [&] {
            const QAbstractItemModel *model = list->model();
            QModelIndexList found;
            const double seconds = timed([&] {
                // From the row after the selection, at most one hit, wrapping round: the same span
                // the typed search covers.
                found = model->match(model->index(rows / 2 + 1, 0), Qt::DisplayRole, missing, 1,
                                     Qt::MatchStartsWith | Qt::MatchWrap);
            });
            if (!found.isEmpty())
                state.SkipWithError("a name starts with the missing text");
            return seconds;
        });
    closeTopicWindow();
    seams::setMessageBoxes(nullptr);
}

} // namespace

// The row counts are those of the Topics BenchData writes; manual time means only the seconds that
// timed() returns are counted.
BENCHMARK(BM_OpenTopic)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByHeading)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRow)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeToFind)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace tavix::bench
