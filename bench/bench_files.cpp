// Loading and saving a Topic's record file, against what the machine can do
// with the same bytes in plain C++.

#include "BenchData.h"
#include "Measure.h"

#include "core/RowTableModel.h"
#include "records/RecordFile.h"

#include <QCollator>
#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tavix::bench {

namespace {

// The limit for loading: the file read whole with read(2) and split at TABs
// and line ends with memchr into (start, length) pairs; nothing is made per field.
struct SplitFile
{
    std::unique_ptr<char[]> bytes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;
};

SplitFile readAndSplit(const QByteArray &path, int columns)
{
    SplitFile out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        std::abort();
    const auto size = std::size_t(st.st_size);
    out.bytes.reset(new char[size]);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out.bytes.get() + done, size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);

    const char *const begin = out.bytes.get();
    const char *const end = begin + size;
    out.fields.reserve(size / 8);
    for (const char *p = begin; p < end;) {
        const auto *lineEnd = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        int column = 0;
        for (const char *field = p; column < columns; ++column) {
            const auto *tab =
                static_cast<const char *>(std::memchr(field, '\t', std::size_t(lineEnd - field)));
            const char *fieldEnd = tab ? tab : lineEnd;
            out.fields.emplace_back(std::uint32_t(field - begin), std::uint32_t(fieldEnd - field));
            if (!tab) {
                ++column;
                break;
            }
            field = tab + 1;
        }
        for (; column < columns; ++column)
            out.fields.emplace_back(0, 0);
        p = lineEnd + 1;
    }
    return out;
}

// The limit for saving: the same bytes with one write(2), with or without a
// final fdatasync (the call the program's safe save makes).
void writeOnce(const QByteArray &path, const QByteArray &bytes, bool sync)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
        std::abort();
    if (sync && ::fdatasync(fd) != 0)
        std::abort();
    ::close(fd);
}

// The least any safe replace costs: a new file beside the old one, written,
// then renamed over it. Shows what the save of a small file cannot go below.
void replaceSafely(const QByteArray &path, const QByteArray &bytes)
{
    const QByteArray temporary = path + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
        ::fdatasync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(temporary.constData(), path.constData()) != 0)
        std::abort();
}

void BM_Load(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString topic = BenchData::rowsTopic(rows);
    const QByteArray path = QFile::encodeName(recordFilePath(topic));
    RowTableModel model(RecordColumns, false);
    SplitFile limit;
    measurePair(
        state,
        [&] {
            model.setRows(RowTable(RecordColumns));
            const double seconds = timed([&] { model.setRows(loadRecords(topic).value); });
            if (model.rowCount() != rows)
                state.SkipWithError("the rows did not load");
            return seconds;
        },
        [&] {
            limit = {};
            const double seconds = timed([&] { limit = readAndSplit(path, RecordColumns); });
            benchmark::DoNotOptimize(limit.fields.data());
            return seconds;
        });
}

// Saves the rows as loaded or, sorted, in a new order: then no row follows
// the one before it in the loaded file.
enum class Reference { Write, WriteAndSync, SafeReplace };

void saveBenchmark(benchmark::State &state, const QString &config, Reference reference,
                   bool sorted = false)
{
    if (config.isEmpty()) {
        state.SkipWithError("no tmpfs to write to");
        return;
    }
    BenchData::useConfig(config);
    const int rows = int(state.range(0));
    RowTable table = BenchData::get().rows(rows);
    if (sorted)
        table.sortByColumn(0, true, RowTable::sortCollator());
    const QString topic = QStringLiteral("Save%1").arg(rows);
    const QByteArray bytes = table.toTabText();
    const QByteArray path = QFile::encodeName(config + QStringLiteral("/Tavix/reference.txt"));
    measurePair(
        state,
        [&] {
            FileResult saved;
            const double seconds = timed([&] { saved = saveRecords(topic, table); });
            if (!saved.ok())
                state.SkipWithError("the rows were not saved");
            return seconds;
        },
        [&] {
            return timed([&] {
                if (reference == Reference::SafeReplace)
                    replaceSafely(path, bytes);
                else
                    writeOnce(path, bytes, reference == Reference::WriteAndSync);
            });
        });
    BenchData::useConfig(BenchData::get().diskConfig());
}

// In memory (tmpfs) a sync costs nothing, so this compares the save without
// its final sync with a bare write.
void BM_SaveNoSync(benchmark::State &state)
{
    saveBenchmark(state, BenchData::get().memoryConfig(), Reference::Write);
}

void BM_SaveSortedNoSync(benchmark::State &state)
{
    saveBenchmark(state, BenchData::get().memoryConfig(), Reference::Write, true);
}

// On disk, with the sync on both sides.
void BM_SaveSync(benchmark::State &state)
{
    saveBenchmark(state, BenchData::get().diskConfig(), Reference::WriteAndSync);
}

// A safe replace of the same bytes, by hand or by QSaveFile alone, against one write.
void safeReplaceBenchmark(benchmark::State &state, bool byQSaveFile)
{
    const QString config = BenchData::get().memoryConfig();
    if (config.isEmpty()) {
        state.SkipWithError("no tmpfs to write to");
        return;
    }
    const QByteArray bytes = BenchData::get().rows(int(state.range(0))).toTabText();
    const QString folder = config + QStringLiteral("/Tavix/");
    const QByteArray replaced = QFile::encodeName(folder + QStringLiteral("replaced.txt"));
    const QByteArray reference = QFile::encodeName(folder + QStringLiteral("reference.txt"));
    measurePair(
        state,
        [&] {
            return timed([&] {
                if (!byQSaveFile) {
                    replaceSafely(replaced, bytes);
                    return;
                }
                QSaveFile file(QFile::decodeName(replaced));
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                    !file.commit())
                    std::abort();
            });
        },
        [&] { return timed([&] { writeOnce(reference, bytes, false); }); });
}

// The program's save of a small file against the least a safe replace
// costs: what is left is the program's own.
void BM_SaveOverSafeReplace(benchmark::State &state)
{
    saveBenchmark(state, BenchData::get().memoryConfig(), Reference::SafeReplace);
}

void BM_SafeReplaceNoSync(benchmark::State &state)
{
    safeReplaceBenchmark(state, false);
}

void BM_QSaveFileNoSync(benchmark::State &state)
{
    safeReplaceBenchmark(state, true);
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SaveNoSync)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSortedNoSync)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverSafeReplace)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeReplaceNoSync)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSaveFileNoSync)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSync)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace tavix::bench
