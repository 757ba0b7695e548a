#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tavix::bench {

// Realistic Tavix data, the same bytes on every run: record rows of a name
// (at most 25 characters), a telephone number, a free text (at most 80) and
// an address (at most 25), with a share of non-ASCII letters; catalogue lines
// of a Topic name and four column names (at most 15 each).
class Workload
{
public:
    explicit Workload(std::uint64_t seed = 20240611);

    // A record file of the given number of rows, as the program writes it:
    // UTF-8, every field followed by a TAB, LF line ends.
    QByteArray recordFile(int rows);
    // A catalogue of the given number of Topics, the first named as given.
    QByteArray catalogue(int topics, const QStringList &firstTopics = {});

    QString name();
    QString phone();
    QString freeText();
    QString address();

private:
    std::uint64_t next();
    int below(int bound) { return int(next() % std::uint64_t(bound)); }
    template <std::size_t N> const char *pick(const char *const (&words)[N])
    {
        return words[below(int(N))];
    }

    std::uint64_t m_state;
};

} // namespace tavix::bench
