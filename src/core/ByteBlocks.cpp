#include "core/ByteBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAVIX_BYTE_BLOCKS_AVX2 1
#endif

namespace tavix {

#ifdef TAVIX_BYTE_BLOCKS_AVX2

namespace {

// UTF-8 is checked by looking up each pair of neighbouring bytes in three
// tables (the high half of the first byte, its low half, the high half of
// the second); each bit stands for one kind of fault, and a fault is there
// where all three agree. Whether a byte must continue a sequence of three or
// four is found from the bytes two and three before it.
constexpr quint8 TooShort = 1 << 0;     // a lead or ASCII where a continuation must be
constexpr quint8 TooLong = 1 << 1;      // a continuation after ASCII
constexpr quint8 Overlong3 = 1 << 2;    // 1110'0000 100x'xxxx
constexpr quint8 TooLarge = 1 << 3;     // above U+10FFFF
constexpr quint8 Surrogate = 1 << 4;    // 1110'1101 101x'xxxx
constexpr quint8 Overlong2 = 1 << 5;    // 1100'000x
constexpr quint8 TooLarge1000 = 1 << 6; // above U+10FFFF with 1000'xxxx next
constexpr quint8 Overlong4 = 1 << 6;    // 1111'0000 1000'xxxx
constexpr quint8 TwoContinuations = 1 << 7;
constexpr quint8 Carry = TooShort | TooLong | TwoContinuations;

// Looks up each byte of indexes (0 to 15) in a table of 16.
__attribute__((target("avx2"))) inline __m256i lookUp(const quint8 (&table)[16], __m256i indexes)
{
    return _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table))),
        indexes);
}

__attribute__((target("avx2"))) inline __m256i highHalves(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// v shifted by n bytes later in the stream, the last bytes of before first.
template <int N> __attribute__((target("avx2"))) inline __m256i earlier(__m256i v, __m256i before)
{
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - N);
}

// Nonzero where the 32 bytes of v, following those of before, are not
// well-formed UTF-8.
__attribute__((target("avx2"))) inline __m256i utf8Faults(__m256i v, __m256i before)
{
    const __m256i previous1 = earlier<1>(v, before);
    static constexpr quint8 FirstHigh[16] = {TooLong,
                                             TooLong,
                                             TooLong,
                                             TooLong,
                                             TooLong,
                                             TooLong,
                                             TooLong,
                                             TooLong,
                                             TwoContinuations,
                                             TwoContinuations,
                                             TwoContinuations,
                                             TwoContinuations,
                                             TooShort | Overlong2,
                                             TooShort,
                                             TooShort | Overlong3 | Surrogate,
                                             TooShort | TooLarge | TooLarge1000 | Overlong4};
    static constexpr quint8 FirstLow[16] = {Carry | Overlong3 | Overlong2 | Overlong4,
                                            Carry | Overlong2,
                                            Carry,
                                            Carry,
                                            Carry | TooLarge,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000 | Surrogate,
                                            Carry | TooLarge | TooLarge1000,
                                            Carry | TooLarge | TooLarge1000};
    static constexpr quint8 SecondHigh[16] = {
        TooShort,
        TooShort,
        TooShort,
        TooShort,
        TooShort,
        TooShort,
        TooShort,
        TooShort,
        TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4,
        TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge,
        TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge,
        TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge,
        TooShort,
        TooShort,
        TooShort,
        TooShort};
    const __m256i firstHigh = lookUp(FirstHigh, highHalves(previous1));
    const __m256i firstLow = lookUp(FirstLow, _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)));
    const __m256i secondHigh = lookUp(SecondHigh, highHalves(v));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    // Only a byte two after 111x'xxxx or three after 1111'xxxx gets its top
    // bit set here, and such a byte must be a second continuation.
    const __m256i third =
        _mm256_subs_epu8(earlier<2>(v, before), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(earlier<3>(v, before), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i mustContinue =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(mustContinue, special);
}

__attribute__((target("avx2"))) inline quint64 bitsOf(__m256i low, __m256i high, char c)
{
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto lowBits = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return quint64(highBits) << 32 | lowBits;
}

__attribute__((target("avx2"))) void scanAvx2(const char *data, qsizetype size, ByteBlock *out,
                                              unsigned char *previousBytes)
{
    __m256i previous = _mm256_load_si256(reinterpret_cast<const __m256i *>(previousBytes));
    for (qsizetype at = 0; at < size; at += 64, ++out) {
        __m256i low;
        __m256i high;
        if (size - at >= 64) {
            low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
            high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 32));
        } else {
            alignas(32) char padded[64] = {};
            std::memcpy(padded, data + at, size_t(size - at));
            low = _mm256_load_si256(reinterpret_cast<const __m256i *>(padded));
            high = _mm256_load_si256(reinterpret_cast<const __m256i *>(padded + 32));
        }
        quint64 trouble = bitsOf(low, high, '\r');
        // ASCII after ASCII needs no look; bytes of 0x80 or more here, or at
        // the end of the bytes before, do.
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_set1_epi8(char(0x80))) ||
            (_mm256_movemask_epi8(previous) & 0xE0000000u) != 0) {
            const __m256i faults =
                _mm256_or_si256(utf8Faults(low, previous), utf8Faults(high, low));
            if (!_mm256_testz_si256(faults, faults))
                trouble = ~quint64(0);
        }
        out->tabs = bitsOf(low, high, '\t');
        out->lineFeeds = bitsOf(low, high, '\n');
        out->trouble = trouble;
        previous = high;
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(previousBytes), previous);
}

} // namespace

#endif

namespace {
std::atomic<bool> plainOnly{false};
} // namespace

bool ByteBlockScanner::hasVectorInstructions()
{
#ifdef TAVIX_BYTE_BLOCKS_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void ByteBlockScanner::setPlainOnly(bool plain)
{
    plainOnly.store(plain, std::memory_order_relaxed);
}

ByteBlockScanner::Kind ByteBlockScanner::bestKind()
{
    return hasVectorInstructions() && !plainOnly.load(std::memory_order_relaxed) ? Kind::Vector
                                                                                 : Kind::Plain;
}

ByteBlockScanner::ByteBlockScanner(Kind kind)
    : m_kind(kind == Kind::Vector && hasVectorInstructions() ? Kind::Vector : Kind::Plain)
{
}

void ByteBlockScanner::scan(const char *data, qsizetype size, ByteBlock *out)
{
#ifdef TAVIX_BYTE_BLOCKS_AVX2
    if (m_kind == Kind::Vector) {
        scanAvx2(data, size, out, m_previous);
        return;
    }
#endif
    scanPlain(data, size, out);
}

void ByteBlockScanner::scanPlain(const char *data, qsizetype size, ByteBlock *out)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    for (qsizetype at = 0; at < size; at += 64, ++out) {
        const qsizetype count = std::min<qsizetype>(64, size - at);
        ByteBlock block{0, 0, 0};
        bool broken = false;
        for (qsizetype i = 0; i < count; ++i) {
            const uchar b = bytes[at + i];
            const quint64 bit = quint64(1) << i;
            if (b == '\t')
                block.tabs |= bit;
            else if (b == '\n')
                block.lineFeeds |= bit;
            else if (b == '\r')
                block.trouble |= bit;
            // A lead byte owes as many continuation bytes as its form says,
            // even where it is not allowed at all, so that a fault is marked
            // once, where the vector scan marks it too.
            if (b >= 0x80 && b < 0xC0) {
                if (m_owed == 0 || b < m_low || b > m_high)
                    broken = true;
                if (m_owed > 0)
                    --m_owed;
                m_low = 0x80;
                m_high = 0xBF;
                continue;
            }
            if (m_owed > 0)
                broken = true; // cut short by this byte
            m_low = 0x80;
            m_high = 0xBF;
            if (b < 0x80) {
                m_owed = 0;
            } else if (b < 0xE0) {
                m_owed = 1;
                broken = broken || b < 0xC2;
            } else if (b < 0xF0) {
                m_owed = 2;
                m_low = b == 0xE0 ? 0xA0 : 0x80;
                m_high = b == 0xED ? 0x9F : 0xBF;
            } else {
                m_owed = 3;
                m_low = b == 0xF0 ? 0x90 : 0x80;
                m_high = b == 0xF4 ? 0x8F : 0xBF;
                broken = broken || b >= 0xF5;
            }
        }
        // A block cut short ends the bytes: a sequence still owed is broken.
        if (count < 64 && m_owed > 0) {
            broken = true;
            m_owed = 0;
            m_low = 0x80;
            m_high = 0xBF;
        }
        if (broken)
            block.trouble = ~quint64(0);
        *out = block;
    }
}

} // namespace tavix
