/*
 * Measures how much resident memory loadRecords needs to open a Topic file of about 96 MiB, once
 * for each encoding and line-end case in the data table. The test writes the file and resets the
 * kernel's peak resident size through /proc. It then reads the present size, loads the file and
 * reads the peak. The rise divided by the file's byte count must stay below two. Both helpers rely
 * on Linux /proc files, so the test skips itself where the peak cannot be reset, and also when
 * TAVIX_SANITIZED is defined.
 */
#include "records/RecordFile.h"

#include "core/TextFile.h"

#include "TestDataFolder.h"

#include <QFile>
#include <QtTest>

using namespace tavix;

namespace {

// A kilobyte of the process's memory as the kernel counts it: the peak
// ("VmHWM") or the present ("VmRSS") resident size.
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Each status line reads "Field:" followed by blanks, a number and "kB". The field name is cut
    // off, the rest is trimmed and the first word is parsed, so "VmRSS:   1234 kB" gives 1234. A
    // missing field or an unopenable file gives -1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak resident size over from the present one.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class tst_LoadMemory : public QObject
{
    Q_OBJECT

private slots:
    void peakStaysBelowTwiceTheFile_data();
    void peakStaysBelowTwiceTheFile();
};

void tst_LoadMemory::peakStaysBelowTwiceTheFile_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("lastRow");

    const QByteArray utf8 = "M\xC3\xBCller, Anna\t0171 555 0100\tStra\xC3\x9F"
                            "e 12, appointments on Tuesdays\tK\xC3\xB6ln\t\n";
    const QByteArray latin1 = "M\xFCller, Anna\t0171 555 0100\tStra\xDF"
                              "e 12, appointments on Tuesdays\tK\xF6ln\t\n";
    QTest::newRow("utf-8") << utf8 << utf8;
    QTest::newRow("utf-8, one windows-1252 row at the end")
        << utf8 << QByteArray("G\xE4rtner\t1\t\t\t\n");
    QTest::newRow("windows-1252 throughout") << latin1 << latin1;
    QTest::newRow("utf-8 with CR LF")
        << QByteArray(utf8).replace("\n", "\r\n") << QByteArray(utf8).replace("\n", "\r\n");
}

// Opening a big Topic needs the file's bytes and little more, whatever the
// encoding of its lines.
void tst_LoadMemory::peakStaysBelowTwiceTheFile()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, lastRow);
#ifdef TAVIX_SANITIZED
    QSKIP("A sanitizer's own bookkeeping would be counted as the loader's memory.");
#endif
    TestDataFolder folder;
    folder.write(QStringLiteral("Big.txt"), {});
    qint64 size = 0;
    {
        QFile file(folder.filePath(QStringLiteral("Big.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray block;
        // The row is repeated into a block of at least 1 MiB, so the roughly 96 MiB file is
        // written in about a hundred large calls.
        while (block.size() < (1 << 20))
            block += row;
        while (size < 96 * (1 << 20))
            size += file.write(block);
        // The last row is written once after the blocks, so the loaded table's final row shows
        // whether the tail of the file was decoded in its own encoding.
        size += file.write(lastRow);
    }
    // The peak is reset only after the file is written and its block freed, so VmHWM afterwards
    // reflects what the load itself reaches.
    if (!resetPeak())
        QSKIP("The peak resident size cannot be reset here.");
    const qint64 before = statusKilobytes("VmRSS:");
    QVERIFY(before > 0);
    const Loaded<RowTable> loaded = loadRecords(QStringLiteral("Big"));
    const qint64 peak = statusKilobytes("VmHWM:");
    QVERIFY2(loaded.result.ok(), qPrintable(loaded.result.error()));
    const RowTable &rows = loaded.value;
    QCOMPARE(rows.rowTexts(rows.rowCount() - 1),
             decodeText(lastRow).chopped(lastRow.endsWith("\r\n") ? 3 : 2).split(u'\t'));
    // Both readings are in kilobytes, hence the factor 1024. A rise of 150,000 kB over a
    // 100,663,296-byte file gives 153,600,000 / 100,663,296, about 1.53.
    const double ratio = double(peak - before) * 1024 / double(size);
    qInfo("%s: %.2f times the file's %lld bytes", QTest::currentDataTag(), ratio, size);
    QVERIFY2(ratio < 2.0, qPrintable(QString::number(ratio)));
}

QTEST_GUILESS_MAIN(tst_LoadMemory)
#include "tst_loadmemory.moc"
