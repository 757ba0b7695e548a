#include "core/ByteBlocks.h"
#include "core/Utf8.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using tavix::ByteBlock;
using tavix::ByteBlockScanner;
using tavix::isWellFormedUtf8;

namespace {

std::vector<ByteBlock> scanned(const QByteArray &bytes, qsizetype chunk)
{
    std::vector<ByteBlock> blocks(size_t((bytes.size() + 63) / 64));
    ByteBlockScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        scanner.scan(bytes.constData() + at, std::min(chunk, bytes.size() - at),
                     &blocks[size_t(at / 64)]);
    return blocks;
}

bool anyTrouble(const QByteArray &bytes)
{
    for (const ByteBlock &block : scanned(bytes, 128))
        if (block.trouble)
            return true;
    return false;
}

} // namespace

class tst_ByteBlocks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!ByteBlockScanner::available())
            QSKIP("this processor has no vector instructions for it");
    }
    void findsSeparators();
    void twoAndThreeByteSequencesAgreeWithTheScalarCheck();
    void fourByteSequencesAgreeWithTheScalarCheck();
    void randomBytesAgreeWithTheScalarCheck();
};

// Every TAB, LF and CR in its own bit, across blocks, calls and a short end.
void tst_ByteBlocks::findsSeparators()
{
    QRandomGenerator random(7);
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "ab\t\n\r x"[random.bounded(7)];
    for (qsizetype chunk : {qsizetype(64), qsizetype(192), bytes.size()}) {
        const std::vector<ByteBlock> blocks = scanned(bytes, chunk);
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
    const QByteArray ascii(200, 'a');
    const QList<uchar> thirds{0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4};
    for (int at : {0, 30, 31, 62, 63, 64, 127}) {
        for (int first = 0x80; first < 0x100; ++first) {
            for (int second = 0; second < 0x100; ++second) {
                QByteArray bytes = ascii;
                bytes[at] = char(first);
                bytes[at + 1] = char(second);
                QVERIFY2(anyTrouble(bytes) == !isWellFormedUtf8(bytes), bytes.mid(at, 2).toHex());
                if (first < 0xE0 || first > 0xEF)
                    continue;
                for (uchar third : thirds) {
                    bytes[at + 2] = char(third);
                    QVERIFY2(anyTrouble(bytes) == !isWellFormedUtf8(bytes),
                             bytes.mid(at, 3).toHex());
                }
            }
        }
    }
}

void tst_ByteBlocks::fourByteSequencesAgreeWithTheScalarCheck()
{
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
                        QVERIFY2(anyTrouble(bytes) == !isWellFormedUtf8(bytes),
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
        QVERIFY2(anyTrouble(bytes) == !isWellFormedUtf8(bytes), bytes.toHex());
    }
}

QTEST_GUILESS_MAIN(tst_ByteBlocks)
#include "tst_byteblocks.moc"
