#include "core/ByteBlocks.h"
#include "core/Utf8.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using tavix::ByteBlock;
using tavix::ByteBlockScanner;
using tavix::isWellFormedUtf8;

namespace {

using Kind = ByteBlockScanner::Kind;

std::vector<ByteBlock> scanned(const QByteArray &bytes, qsizetype chunk, Kind kind)
{
    std::vector<ByteBlock> blocks(size_t((bytes.size() + 63) / 64));
    ByteBlockScanner scanner(kind);
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        scanner.scan(bytes.constData() + at, std::min(chunk, bytes.size() - at),
                     &blocks[size_t(at / 64)]);
    return blocks;
}

bool anyTrouble(const QByteArray &bytes, Kind kind)
{
    for (const ByteBlock &block : scanned(bytes, 128, kind))
        if (block.trouble)
            return true;
    return false;
}

} // namespace

class tst_ByteBlocks : public QObject
{
    Q_OBJECT

private slots:
    void findsSeparators_data() { addKinds(); }
    void findsSeparators();
    void twoAndThreeByteSequencesAgreeWithTheScalarCheck_data() { addKinds(); }
    void twoAndThreeByteSequencesAgreeWithTheScalarCheck();
    void fourByteSequencesAgreeWithTheScalarCheck_data() { addKinds(); }
    void fourByteSequencesAgreeWithTheScalarCheck();
    void randomBytesAgreeWithTheScalarCheck_data() { addKinds(); }
    void randomBytesAgreeWithTheScalarCheck();
    void vectorAndPlainGiveTheSameBlocks();

private:
    // Every test runs with each scanner. Where the processor has no vector
    // instructions, the vector scanner is the plain one, and says so.
    static void addKinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("vector") << Kind::Vector;
        QTest::newRow("plain") << Kind::Plain;
    }
};

// Every TAB, LF and CR in its own bit, across blocks, calls and a short end.
void tst_ByteBlocks::findsSeparators()
{
    QFETCH(Kind, kind);
    QRandomGenerator random(7);
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "ab\t\n\r x"[random.bounded(7)];
    for (qsizetype chunk : {qsizetype(64), qsizetype(192), bytes.size()}) {
        const std::vector<ByteBlock> blocks = scanned(bytes, chunk, kind);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const ByteBlock &block = blocks[size_t(i / 64)];
            const quint64 bit = quint64(1) << (i % 64);
            QCOMPARE(bool(block.tabs & bit), bytes[i] == '\t');
            QCOMPARE(bool(block.lineFeeds & bit), bytes[i] == '\n');
            QCOMPARE(bool(block.trouble & bit), bytes[i] == '\r');
        }
    }
}

// Each pair and triple of leading bytes, at places around the 32- and
// 64-byte steps, in ASCII: marked exactly when it is not UTF-8.
void tst_ByteBlocks::twoAndThreeByteSequencesAgreeWithTheScalarCheck()
{
    QFETCH(Kind, kind);
    const QByteArray ascii(200, 'a');
    const QList<uchar> thirds{0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4};
    for (int at : {0, 30, 31, 62, 63, 64, 127}) {
        for (int first = 0x80; first < 0x100; ++first) {
            for (int second = 0; second < 0x100; ++second) {
                QByteArray bytes = ascii;
                bytes[at] = char(first);
                bytes[at + 1] = char(second);
                QVERIFY2(anyTrouble(bytes, kind) == !isWellFormedUtf8(bytes),
                         bytes.mid(at, 2).toHex());
                if (first < 0xE0 || first > 0xEF)
                    continue;
                for (uchar third : thirds) {
                    bytes[at + 2] = char(third);
                    QVERIFY2(anyTrouble(bytes, kind) == !isWellFormedUtf8(bytes),
                             bytes.mid(at, 3).toHex());
                }
            }
        }
    }
}

void tst_ByteBlocks::fourByteSequencesAgreeWithTheScalarCheck()
{
    QFETCH(Kind, kind);
    const QList<uchar> edges{0x41, 0x7F, 0x80, 0x8F, 0x90, 0xBF, 0xC0, 0xC3, 0xF0};
    for (int at : {0, 29, 61, 62, 63}) {
        for (int first = 0xF0; first < 0x100; ++first) {
            for (int second = 0x70; second < 0xD0; ++second) {
                for (uchar third : edges) {
                    for (uchar fourth : edges) {
                        QByteArray bytes(140, 'a');
                        bytes[at] = char(first);
                        bytes[at + 1] = char(second);
                        bytes[at + 2] = char(third);
                        bytes[at + 3] = char(fourth);
                        QVERIFY2(anyTrouble(bytes, kind) == !isWellFormedUtf8(bytes),
                                 bytes.mid(at, 4).toHex());
                    }
                }
            }
        }
    }
}

// Runs of characters and stray bytes, cut anywhere: a sequence cut short by
// the end of the bytes counts as broken.
void tst_ByteBlocks::randomBytesAgreeWithTheScalarCheck()
{
    QFETCH(Kind, kind);
    const QList<QByteArray> pieces{
        "a",    "\xC3\xA9", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "\x80", "\xC3",     "\xE2\x82",     "\xF0\x9F",     "\xC1\xBF",         "\xFF"};
    QRandomGenerator random(11);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        const bool strays = random.bounded(2) == 0;
        while (bytes.size() < qsizetype(random.bounded(300))) {
            const QByteArray &piece = pieces.at(random.bounded(strays ? pieces.size() : 6));
            bytes += piece;
        }
        if (bytes.size() % 64 == 0)
            bytes += 'a'; // a cut sequence shows only in a padded last block
        QVERIFY2(anyTrouble(bytes, kind) == !isWellFormedUtf8(bytes), bytes.toHex());
    }
}

// Both scanners find the same separators and carriage returns, whichever way
// the bytes are cut into calls. Around a fault, either may mark a block more
// than the other (the vector one goes on looking for the rest of a broken
// sequence, the plain one starts anew); that only sends a line more to the
// careful reader, and both tell of every fault (the tests above).
void tst_ByteBlocks::vectorAndPlainGiveTheSameBlocks()
{
    if (ByteBlockScanner(Kind::Vector).kind() != Kind::Vector)
        QSKIP("this processor has no vector instructions for the scanner");
    const QList<QByteArray> pieces{"a",
                                   "\t",
                                   "\n",
                                   "\r",
                                   "\xC3\xA9",
                                   "\xE2\x82\xAC",
                                   "\xF0\x9F\x98\x80",
                                   "\xED\xA0\x80",
                                   "\x80",
                                   "\xC3",
                                   "\xF4\x90",
                                   "\xFF"};
    QRandomGenerator random(13);
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes;
        const int count = int(random.bounded(400));
        const bool strays = random.bounded(3) == 0;
        while (bytes.size() < count)
            bytes += pieces.at(random.bounded(strays ? pieces.size() : 8));
        const qsizetype chunk = 64 * (1 + random.bounded(3));
        const std::vector<ByteBlock> vector = scanned(bytes, chunk, Kind::Vector);
        const std::vector<ByteBlock> plain = scanned(bytes, chunk, Kind::Plain);
        for (size_t b = 0; b < vector.size(); ++b) {
            const QByteArray where = bytes.toHex() + " block " + QByteArray::number(qulonglong(b));
            QVERIFY2(vector[b].tabs == plain[b].tabs, where.constData());
            QVERIFY2(vector[b].lineFeeds == plain[b].lineFeeds, where.constData());
            const bool broken = vector[b].trouble == ~quint64(0) || plain[b].trouble == ~quint64(0);
            if (!broken)
                QVERIFY2(vector[b].trouble == plain[b].trouble, where.constData());
        }
    }
}

QTEST_GUILESS_MAIN(tst_ByteBlocks)
#include "tst_byteblocks.moc"
