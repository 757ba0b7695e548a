#include "WindowFixture.h"

#include <QtTest>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using tavix::Window1;
using tavix::Window2;

namespace {

constexpr int RowCount = 200'000;

QByteArray rowLine(int i)
{
    return "Row " + QByteArray::number(1'000'000 + i) + "\t" + QByteArray(24, 'x') +
           "\tStra\xC3\x9F" + "e\t\t\n";
}

// What another program does to the Topic's file.
enum class Change { Truncate, OpenTruncating, RenameEmptyOver };

void change(Change how, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (how) {
    case Change::Truncate:
        QVERIFY(::truncate(native.constData(), 0) == 0);
        break;
    case Change::OpenTruncating: {
        // A reader's open that cuts the file all the same.
        const int fd = ::open(native.constData(), O_RDONLY | O_TRUNC);
        QVERIFY(fd >= 0);
        ::close(fd);
        break;
    }
    case Change::RenameEmptyOver: {
        const QByteArray empty = native + ".other";
        const int fd = ::open(empty.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(::rename(empty.constData(), native.constData()) == 0);
        break;
    }
    }
}

} // namespace

class tst_BigTopicChanged : public QObject
{
    Q_OBJECT

private slots:
    void emptiedByAnotherProgramAfterUse_data();
    void emptiedByAnotherProgramAfterUse();
};

void tst_BigTopicChanged::emptiedByAnotherProgramAfterUse_data()
{
    QTest::addColumn<Change>("how");
    QTest::addColumn<int>("afterMicroseconds");
    const QList<std::pair<const char *, Change>> ways{{"truncate", Change::Truncate},
                                                      {"O_TRUNC", Change::OpenTruncating},
                                                      {"rename", Change::RenameEmptyOver}};
    // From while the file is still being read to well after its rows are shown.
    for (const auto &[name, how] : ways) {
        for (const int after : {0, 5000, 10000, 200000})
            QTest::addRow("%s after %d us", name, after) << how << after;
    }
}

// A big Topic emptied by another program at any moment after "Use": Tavix
// goes on, shows only rows it read, and the save writes those rows and the
// user's new one, never bytes it did not read.
void tst_BigTopicChanged::emptiedByAnotherProgramAfterUse()
{
    QFETCH(Change, how);
    QFETCH(int, afterMicroseconds);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", "Doctors\tName\tPhone\tNotes\tCity\t\n");
    QByteArray rows;
    rows.reserve(RowCount * 48);
    for (int i = 0; i < RowCount; ++i)
        rows += rowLine(i);
    f.folder.write("Doctors.txt", rows);
    const QString path = f.folder.filePath("Doctors.txt");

    Window1 *topics = f.start();
    WindowFixture::select(topics->LB1, 0);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(afterMicroseconds));
        change(how, path);
    });
    QTest::mouseClick(topics->UseTopic, Qt::LeftButton);
    other.join();
    Window2 *w = Window2::existing();
    QVERIFY(w);

    // What the window shows: the file's first rows, the last perhaps cut
    // short where the read ended, and nothing else.
    const tavix::RowTableModel *model = w->rowModel();
    const int shown = model->rowCount();
    QVERIFY(shown <= RowCount);
    for (int r = 0; r < shown; ++r) {
        const QString line = QString::fromUtf8(rowLine(r));
        const QString cells = model->cellText(r, 0) + u'\t' + model->cellText(r, 1) + u'\t' +
                              model->cellText(r, 2) + u'\t' + model->cellText(r, 3) + u'\t';
        if (r + 1 < shown)
            QVERIFY2(line == cells + u'\n', qPrintable(QString::number(r)));
        else
            QVERIFY2(line.startsWith(model->cellText(r, 0)), qPrintable(cells));
    }

    w->TextField1->setText(QStringLiteral("Added here"));
    w->TextField2->setText(QStringLiteral("1"));
    QTest::mouseClick(w->AddRow, Qt::LeftButton);
    QCOMPARE(model->rowCount(), shown + 1);
    QByteArray expected;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            expected += model->cellText(r, c).toUtf8() + '\t';
        expected += '\n';
    }
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    const QByteArray saved = f.folder.read("Doctors.txt");
    QVERIFY2(!saved.contains('\0'), "no byte that was never read is written");
    QCOMPARE(saved, expected);
    QVERIFY(saved.endsWith("Added here\t1\t\t\t\n"));
}

QTEST_MAIN(tst_BigTopicChanged)
#include "tst_bigtopicchanged.moc"
