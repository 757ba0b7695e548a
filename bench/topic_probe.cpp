// One step with a big Topic in a process that has never done it before, as a
// user meets it, with its reference timed in the same kind of process. Prints
// one line of "name value" pairs (seconds, kilobytes) and ends.
//
//   tavix_topic_probe scan FILE   the file read whole into fresh memory with
//                                 read(2) and every TAB and line end found
//                                 with memchr: "scan S"
//   tavix_topic_probe open TOPIC  the Topic opened as "Use" opens it, until
//                                 its list has painted: "open S hwm KB"
//   tavix_topic_probe sort TOPIC  then a click on the first heading until the
//                                 list has repainted, the growth of the peak
//                                 memory it caused, and std::sort of the row
//                                 indexes on collation keys made beforehand:
//                                 "sort S grow KB ref S"
//   tavix_topic_probe save TOPIC  then one row set to what it holds and the
//                                 window closed (which saves), and one write
//                                 of the same bytes with fdatasync:
//                                 "save S ref S"

#include "Measure.h"
#include "PaintWatch.h"

#include "catalogue/Window1.h"
#include "core/RowTableModel.h"
#include "prefs/prefModule.h"
#include "records/RecordFile.h"
#include "records/Window2.h"
#include "widgets/RowListView.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace tavix::bench {

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    ::_exit(2);
}

[[noreturn]] void finish(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    ::_exit(0);
}

long long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        fail("no /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    fail("no such field in /proc/self/status");
}

// The limit for opening: the file read into memory of its own, as the
// program reads it, and every separator found.
double scan(const char *path)
{
    std::size_t found = 0;
    // Freed after the timing: the program keeps its buffer too.
    std::unique_ptr<char[]> buffer;
    const double seconds = timed([&] {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat st
        {
        };
        if (fd < 0 || ::fstat(fd, &st) != 0)
            fail("cannot open the file");
        const auto size = std::size_t(st.st_size);
        // Not cleared beforehand: read(2) is the first to touch these pages.
        buffer.reset(new char[size ? size : 1]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, buffer.get() + done, size - done);
            if (n <= 0)
                fail("cannot read the file");
            done += std::size_t(n);
        }
        ::close(fd);
        const char *const begin = buffer.get();
        const char *const end = begin + size;
        for (const char *p = begin; p < end;) {
            const auto *lineEnd =
                static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!lineEnd)
                lineEnd = end;
            for (const char *field = p;;) {
                const auto *tab = static_cast<const char *>(
                    std::memchr(field, '\t', std::size_t(lineEnd - field)));
                if (!tab)
                    break;
                ++found;
                field = tab + 1;
            }
            ++found;
            p = lineEnd + 1;
        }
    });
    benchmark::DoNotOptimize(found);
    return seconds;
}

// The Topic opened through the Topics window, its row selected and "Use".
Window2 *openTopic(const QString &topic, double *seconds)
{
    prefModule::loadPrefs();
    Window1 *topics = Window1::instance();
    topics->show();
    QCoreApplication::processEvents();
    const int row = topics->LB1->rowModel()->rows().findRow(0, topic);
    if (row < 0)
        fail("no such Topic");
    topics->LB1->setListIndex(row);
    PaintWatch watch;
    *seconds = timed([&] {
        topics->UseTopic_Action();
        watch.wait();
    });
    return Window2::existing();
}

// A heading click and what sorting the same cells costs at best.
void sortTopic(Window2 *window, const QString &topic)
{
    // Writing 5 there sets the peak back to what is resident now.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        fail("cannot reset the peak memory");
    clearRefs.close();
    const long long before = statusKilobytes("VmHWM:");
    QHeaderView *header = window->LB1->horizontalHeader();
    const QPoint heading(header->sectionViewportPosition(0) + 10, header->height() / 2);
    double seconds = 0;
    {
        PaintWatch watch;
        seconds = timed([&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
            watch.wait();
        });
    }
    const long long grow = statusKilobytes("VmHWM:") - before;
    if (header->sortIndicatorSection() != 0)
        fail("the heading click did not sort");

    const RowTable original = loadRecords(topic).value;
    const QCollator collator = RowTable::sortCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(original.rowCount()));
    for (int r = 0; r < original.rowCount(); ++r)
        keys.push_back(collator.sortKey(original.cellText(r, 0)));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const double reference = timed([&] {
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    });
    char line[128];
    std::snprintf(line, sizeof line, "sort %.6f grow %lld ref %.6f", seconds, grow, reference);
    finish(line);
}

// One row set to what it holds (the file keeps its bytes), then the close box.
void saveTopic(Window2 *window, const QString &topic)
{
    RowTableModel *model = window->rowModel();
    model->setRowTexts(0, model->rows().rowTexts(0));
    const double seconds = timed([&] { window->close(); });
    // The replaced file is freed on the side; that is over before the
    // reference writes, so that it does not slow the reference down.
    QThreadPool::globalInstance()->waitForDone();
    const QString path = recordFilePath(topic);
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly))
        fail("the Topic was not saved");
    const QByteArray bytes = saved.readAll();
    const QByteArray reference = QFile::encodeName(path + QStringLiteral(".reference"));
    const double referenceSeconds = timed([&] {
        const int fd =
            ::open(reference.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
            ::fdatasync(fd) != 0)
            fail("cannot write the reference");
        ::close(fd);
    });
    ::unlink(reference.constData());
    char line[128];
    std::snprintf(line, sizeof line, "save %.6f ref %.6f", seconds, referenceSeconds);
    finish(line);
}

} // namespace

} // namespace tavix::bench

int main(int argc, char *argv[])
{
    using namespace tavix::bench;
    if (argc != 3)
        fail("usage: tavix_topic_probe scan|open|sort|save FILE|TOPIC");
    const QByteArray step = argv[1];
    if (step == "scan") {
        char line[64];
        std::snprintf(line, sizeof line, "scan %.6f", scan(argv[2]));
        finish(line);
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString topic = QString::fromLocal8Bit(argv[2]);
    double seconds = 0;
    tavix::Window2 *window = openTopic(topic, &seconds);
    if (step == "open") {
        char line[64];
        std::snprintf(line, sizeof line, "open %.6f hwm %lld", seconds, statusKilobytes("VmHWM:"));
        finish(line);
    }
    if (step == "sort")
        sortTopic(window, topic);
    if (step == "save")
        saveTopic(window, topic);
    fail("no such step");
}
