/*
 * Checks the text-file helpers: decodeText's per-line choice between UTF-8 and Windows-1252,
 * isWellFormedUtf8 against Qt's own decoder, forEachLine's splitting, readWholeFile's outcomes,
 * and writeFileAtomically when the target cannot be written. Failures are forced with a file size
 * limit, a read-only folder, a folder in the file's place and a named pipe, and the tests check
 * that the old file or object survives. The POSIX calls used (setrlimit, geteuid, mkfifo, lstat)
 * tie these tests to Unix-like systems.
 */
#include "app/TextFile.h"

#include "TestDataFolder.h"

#include <QStringDecoder>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavix;

class tst_TextFile : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void wellFormedUtf8_data();
    void wellFormedUtf8();
    void lines_data();
    void lines();
    void readOutcomes();
    void failedWriteKeepsOldFile();
    void writeMakesAMissingFolderAndRefusesAFolder();
    void unwritableFolderKeepsOldFile();
    void pipeIsNeitherReadNorReplaced();
};

// Decoding goes line by line: a well-formed UTF-8 line is read as UTF-8, any other line byte by
// byte as Windows-1252, so one text can mix both; a leading BOM is dropped and NUL is kept.
void tst_TextFile::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("abc") << u"abc"_qs;
    QTest::newRow("utf-8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << u"Grüß"_qs;
    QTest::newRow("bom skipped") << QByteArray("\xEF\xBB\xBFname") << u"name"_qs;
    QTest::newRow("latin-1 bytes") << QByteArray("Gr\xFC\xDF") << u"Grüß"_qs;
    QTest::newRow("windows-1252 quotes")
        << QByteArray("\x93hi\x94 \x80") << u"\u201Chi\u201D \u20AC"_qs;
    // A byte that Windows-1252 leaves undefined keeps its value as the code point.
    QTest::newRow("undefined 1252 byte kept") << QByteArray("a\x81z") << u"a\u0081z"_qs;
    // The last line holds UTF-8 pairs followed by one byte that is not UTF-8, so that whole line
    // falls back and each pair comes out as two characters; LF, CR LF and CR all separate lines
    // here.
    QTest::newRow("only the line that is not utf-8 falls back")
        << QByteArray("M\xC3\xBCller\nG\xE4rtner\r\nStra\xC3\x9F"
                      "e\rG\xC3\xA4rtner\xFC")
        << u"Müller\nGärtner\r\nStraße\rG\u00C3\u00A4rtnerü"_qs;
    // The BOM is dropped even though the line after it falls back to Windows-1252.
    QTest::newRow("bom skipped before a windows-1252 line")
        << QByteArray("\xEF\xBB\xBF\xC4rzte\n\xC3\x84rzte\n") << u"Ärzte\nÄrzte\n"_qs;
    QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(u"a\0b"_qs);
}

void tst_TextFile::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

void tst_TextFile::wellFormedUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Forty ASCII bytes leave room to set each sequence before, on and after the 16- and 32-byte
    // boundaries and near the end: at 15 a two-byte sequence spans bytes 15 and 16.
    const QByteArray run(40, 'a');
    const QList<QPair<const char *, QByteArray>> sequences{
        {"two bytes", "\xC3\xBC"},          {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80"}, {"highest code point", "\xF4\x8F\xBF\xBF"},
        {"noncharacter", "\xEF\xBF\xBE"},   {"stray continuation", "\x80"},
        {"overlong two", "\xC0\xAF"},       {"overlong C1", "\xC1\xBF"},
        {"overlong three", "\xE0\x9F\xBF"}, {"overlong four", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},      {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5 lead", "\xF5\x80\x80\x80"},    {"missing continuation", "\xE2\x82z"},
        {"cut short", "\xE2\x82"},
    };
    // Each sequence alone, and at every place around the sixteen-byte steps.
    for (const auto &[name, sequence] : sequences) {
        // addRow formats a distinct name per row, so a failure names the sequence and its place.
        QTest::addRow("%s", name) << sequence;
        for (const int at : {0, 14, 15, 16, 17, 31, 32, 38})
            QTest::addRow("%s at %d", name, at) << run.left(at) + sequence + run.mid(at);
        QTest::addRow("%s at the end", name) << run + sequence;
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << run;
}

// Well-formed UTF-8 is exactly what Qt's decoder reads without an error.
void tst_TextFile::wellFormedUtf8()
{
    QFETCH(QByteArray, bytes);
    // Stateless makes the decoder judge this input alone, so a sequence cut short at the end is
    // reported as an error instead of being held for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Only whether an error was seen is compared; the decoded text itself is not.
    QCOMPARE(isWellFormedUtf8(bytes), !decoder.hasError());
}

void tst_TextFile::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // LF, CR LF and a lone CR each end one line; a final terminator adds no empty line, an empty
    // line between two is kept, and CR CR LF reads as CR then CR LF.
    QTest::newRow("LF") << u"a\nb\n"_qs << QStringList{"a", "b"};
    QTest::newRow("CR LF") << u"a\r\nb\r\n"_qs << QStringList{"a", "b"};
    QTest::newRow("CR") << u"a\rb"_qs << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << u"a\n\nb"_qs << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << u"a\r\r\nb"_qs << QStringList{"a", "", "b"};
    QTest::newRow("nothing") << QString() << QStringList{};
}

void tst_TextFile::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QStringList seen;
    // The callback returns true on every line, and all lines are expected to arrive in order.
    forEachLine(QStringView(text), [&](QStringView line) {
        seen.append(line.toString());
        return true;
    });
    QCOMPARE(seen, lines);
}

void tst_TextFile::readOutcomes()
{
    TestDataFolder folder;
    QCOMPARE(readWholeFile(folder.filePath(u"none.txt"_qs)).outcome, FileRead::Missing);

    folder.write(u"some.txt"_qs, "content");
    const FileRead read = readWholeFile(folder.filePath(u"some.txt"_qs));
    QCOMPARE(read.outcome, FileRead::Read);
    QCOMPARE(read.bytes, QByteArray("content"));

    QDir().mkpath(folder.filePath(u"folder.txt"_qs));
    const FileRead dir = readWholeFile(folder.filePath(u"folder.txt"_qs));
    // A folder at the path counts as Failed with error text, not as Missing.
    QCOMPARE(dir.outcome, FileRead::Failed);
    QVERIFY(!dir.error.isEmpty());
}

// A full disk, simulated with a file size limit that holds for root as well.
void tst_TextFile::failedWriteKeepsOldFile()
{
    TestDataFolder folder;
    folder.write(u"keep.txt"_qs, "old content\n");

    // Passing the size limit raises SIGXFSZ, which by default ends the process; ignored, the write
    // fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit drops, to 64 bytes, well below the 4096 written, and it is restored
    // right after so later tests are unaffected.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString error =
        writeFileAtomically(folder.filePath(u"keep.txt"_qs), QByteArray(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY2(!error.isEmpty(), "a write that could not finish must report an error");
    QCOMPARE(folder.read(u"keep.txt"_qs), QByteArray("old content\n"));
    // keep.txt alone remains: nothing written for the failed save is left beside it.
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files), QStringList{"keep.txt"});
}

void tst_TextFile::writeMakesAMissingFolderAndRefusesAFolder()
{
    TestDataFolder folder;
    const QString deep = folder.dataPath() + u"/new/deeper/file.txt"_qs;
    // Missing parent folders are made, and an empty string reports success.
    QCOMPARE(writeFileAtomically(deep, QByteArray("content\n")), QString());
    QFile written(deep);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("content\n"));

    const QString aFolder = folder.filePath(u"folder.txt"_qs);
    QVERIFY(QDir().mkpath(aFolder + u"/inside"_qs));
    // A folder at the target path is refused with a message saying so, and the folder and its
    // contents stay.
    const QString error = writeFileAtomically(aFolder, QByteArray("x"));
    QVERIFY2(error.contains(u"is a folder"_qs), qPrintable(error));
    QVERIFY(QFileInfo(aFolder + u"/inside"_qs).isDir());
}

void tst_TextFile::unwritableFolderKeepsOldFile()
{
    // Root can write into a folder without write permission, so the save would succeed and prove
    // nothing.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    TestDataFolder folder;
    folder.write(u"keep.txt"_qs, "old\n");
    // Without write permission no new file can be made in the folder; permissions come back before
    // the checks, since a failing QVERIFY leaves the function at once.
    QFile::setPermissions(folder.dataPath(), QFile::ReadOwner | QFile::ExeOwner);
    const QString error = writeFileAtomically(folder.filePath(u"keep.txt"_qs), "new\n");
    QFile::setPermissions(folder.dataPath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!error.isEmpty());
    QCOMPARE(folder.read(u"keep.txt"_qs), QByteArray("old\n"));
}

// Opening a named pipe for reading waits until something writes to it: the
// reading must refuse it at once, and a save must not put a file in its place.
void tst_TextFile::pipeIsNeitherReadNorReplaced()
{
    TestDataFolder folder;
    QVERIFY(QDir().mkpath(folder.dataPath()));
    const QString path = folder.filePath(u"pipe.txt"_qs);
    // mkfifo returns 0 on success; the pipe gets mode 0644.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    // readWholeFile must give Failed at once instead of blocking in open.
    const FileRead read = readWholeFile(path);
    QCOMPARE(read.outcome, FileRead::Failed);
    QVERIFY(!read.error.isEmpty());

    QVERIFY2(!writeFileAtomically(path, "rows\n").isEmpty(), "replacing the pipe must fail");
    struct stat info = {};
    // lstat looks at the path itself, so any file or link put in the pipe's place would show.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY2(S_ISFIFO(info.st_mode), "the pipe was replaced");
}

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_textfile.moc"
