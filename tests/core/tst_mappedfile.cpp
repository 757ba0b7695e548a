#include "MappedFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace tavix;

// A temporary folder where big files are mapped.
struct TemporaryDir : QTemporaryDir
{
    TemporaryDir()
        : QTemporaryDir(mappingTemporaryFolder() + QStringLiteral("/tst_mappedfile-XXXXXX"))
    {
    }
};

class tst_MappedFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mapsABigFileWhole();
    void copiesInTheBackground();
    void keepsTheBytesWhenAnotherProgramChangesTheFile_data();
    void keepsTheBytesWhenAnotherProgramChangesTheFile();
    void readsWhereNoLeaseIsGranted();
    void givesBackWhatItHeld();
    void ownerLetsGoWhileTheCopyIsMade();

private:
    // A file of bytes that differ from page to page, a little over the least
    // that is mapped and not a whole number of pages.
    QString writeBigFile(const TemporaryDir &dir, QByteArray *bytes);
};

// Files are mapped only where the system grants leases on a local file
// system; elsewhere they are read, and there is nothing here to test.
void tst_MappedFile::init()
{
    if (mappingTemporaryFolder().isEmpty())
        QSKIP("no leases on a local file system for temporary files here");
}

QString tst_MappedFile::writeBigFile(const TemporaryDir &dir, QByteArray *bytes)
{
    bytes->resize(MappedFile::LeastBytes + 12345);
    for (qsizetype i = 0; i < bytes->size(); ++i)
        (*bytes)[i] = char('a' + (i / 4093) % 26);
    const QString path = dir.filePath(QStringLiteral("Rows.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        return {};
    return path;
}

void tst_MappedFile::mapsABigFileWhole()
{
    TemporaryDir dir;
    QByteArray bytes;
    const QString path = writeBigFile(dir, &bytes);
    QVERIFY(!path.isEmpty());
    const std::shared_ptr<const MappedFile> file = MappedFile::map(path);
    QVERIFY(file);
    QCOMPARE(QByteArrayView(file->data(), file->size()), bytes);
    QVERIFY(!file->isCopy());

    // A file of whole pages is followed by a NUL, as a QByteArray is, both
    // while mapped and once copied.
    QVERIFY(QFile(path).resize(MappedFile::LeastBytes));
    const std::shared_ptr<const MappedFile> pages = MappedFile::map(path);
    QVERIFY(pages);
    QCOMPARE(pages->size(), MappedFile::LeastBytes);
    QCOMPARE(pages->data()[pages->size()], '\0');
    pages->makeCopy();
    QVERIFY(pages->isCopy());
    QCOMPARE(pages->data()[pages->size()], '\0');
    QCOMPARE(QByteArrayView(pages->data(), pages->size()), bytes.left(MappedFile::LeastBytes));

    // A small file is read instead.
    QFile small(dir.filePath(QStringLiteral("Small.txt")));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write(bytes.left(MappedFile::LeastBytes - 1));
    small.close();
    QVERIFY(!MappedFile::map(small.fileName()));
    QVERIFY(!MappedFile::map(dir.filePath(QStringLiteral("Missing.txt"))));
}

// The copy made in the background leaves the file free for other programs.
void tst_MappedFile::copiesInTheBackground()
{
    TemporaryDir dir;
    QByteArray bytes;
    const QString path = writeBigFile(dir, &bytes);
    const std::shared_ptr<const MappedFile> file = MappedFile::map(path);
    QVERIFY(file);
    QVERIFY(!file->isCopy());
    file->copyInBackground();
    QTRY_VERIFY(file->isCopy());
    QVERIFY(!isMapped(path));
    // A writer that will not wait is not told the file is busy.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NONBLOCK);
    QVERIFY2(writer >= 0, std::strerror(errno));
    ::close(writer);
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(QByteArrayView(file->data(), file->size()), bytes);
}

void tst_MappedFile::keepsTheBytesWhenAnotherProgramChangesTheFile_data()
{
    // What another program, or another part of this one, does to the file
    // while it is mapped. Each must wait until Tavix has its copy.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("sizeAfter");
    QTest::newRow("emptied by another program")
        << "sh" << QStringList{"-c", ": > \"$0\""} << qint64(0);
    QTest::newRow("cut short by another program")
        << "dd" << QStringList{"if=/dev/null", "bs=1", "seek=5000", "status=none"} << qint64(5000);
    // A program that will not wait (it opens the file with O_NONBLOCK) is
    // told the file is busy until the copy is made, then goes on.
    QTest::newRow("cut short by a program that will not wait")
        << "sh"
        << QStringList{"-c",
                       "for i in 1 2 3 4 5 6 7 8 9 10; do truncate -s 7 \"$0\" 2>/dev/null && "
                       "exit 0; sleep 0.5; done; exit 1"}
        << qint64(7);
    QTest::newRow("written into in place by another program")
        << "sh" << QStringList{"-c", "printf ZZZZ | dd of=\"$0\" conv=notrunc status=none"}
        << qint64(-1);
    QTest::newRow("emptied by this program") << QString() << QStringList() << qint64(0);
}

void tst_MappedFile::keepsTheBytesWhenAnotherProgramChangesTheFile()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(qint64, sizeAfter);
    TemporaryDir dir;
    QByteArray bytes;
    const QString path = writeBigFile(dir, &bytes);
    const std::shared_ptr<const MappedFile> file = MappedFile::map(path);
    QVERIFY(file);
    QVERIFY(!file->isCopy());
    if (program.isEmpty()) {
        QVERIFY(QFile(path).resize(0));
    } else {
        QProcess other;
        other.start(program, arguments + QStringList{program == "dd" ? "of=" + path : path});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
    }
    // The change happened, and every byte read is still the one mapped:
    // touching a page past the file's new end would have ended this test.
    QCOMPARE(QFileInfo(path).size(), sizeAfter < 0 ? bytes.size() : sizeAfter);
    QCOMPARE(QByteArrayView(file->data(), file->size()), bytes);
    QTRY_VERIFY(file->isCopy()); // marked just after the lease is given back
}

void tst_MappedFile::readsWhereNoLeaseIsGranted()
{
    // Another program holds the file open for writing: it could change it
    // under a mapping at any time, so nothing is mapped.
    TemporaryDir dir;
    QByteArray bytes;
    const QString path = writeBigFile(dir, &bytes);
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::ReadWrite));
    QVERIFY(!MappedFile::map(path));
    writer.close();
    QVERIFY(MappedFile::map(path));
}

void tst_MappedFile::givesBackWhatItHeld()
{
    // Far more files one after another than can be mapped at once: each
    // mapping, its lease and its file are given back when its last holder
    // lets go, also while its copy is being made.
    TemporaryDir dir;
    QByteArray bytes;
    const QString path = writeBigFile(dir, &bytes);
    for (int i = 0; i < 200; ++i) {
        std::shared_ptr<const MappedFile> file;
        QTRY_VERIFY2((file = MappedFile::map(path)), qPrintable(QString::number(i)));
        QCOMPARE(file->data()[file->size() - 1], bytes.back());
        QVERIFY(isHeldOpen(path));
        if (i % 50 == 0) {
            QVERIFY(QFile(path).resize(bytes.size())); // asks for the lease back
            QTRY_VERIFY(file->isCopy());               // marked just after the lease is given back
        } else if (i % 2 == 0) {
            file->copyInBackground();
        }
        file.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    // Nothing of the process holds the file any more.
    QTRY_VERIFY(!isHeldOpen(path));
    QVERIFY(!isMapped(path));
}

// Letting go of a big file while its copy is being made does not wait for
// the copy; whoever makes it gives everything back when done.
void tst_MappedFile::ownerLetsGoWhileTheCopyIsMade()
{
    TemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.txt"));
    QFile big(path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(64 * 1024 * 1024));
    big.close();
    for (int i = 0; i < 5; ++i) {
        std::shared_ptr<const MappedFile> file = MappedFile::map(path);
        QVERIFY(file);
        file->copyInBackground();
        QThread::msleep(2); // the copy of 64 MB takes far longer
        file.reset();
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY(!isHeldOpen(path));
    }
}

QTEST_GUILESS_MAIN(tst_MappedFile)
#include "tst_mappedfile.moc"
