/*
 * Generates deterministic test data from a splitmix64 sequence seeded per Workload. Every
 * generator draws from fixed word lists through below(), so the output depends only on the seed
 * and on the order of calls. recordFile and catalogue build whole files from those pieces and
 * convert them to UTF-8 once at the end. cut keeps fields within their limits, counted in UTF-16
 * code units.
 */
#include "Workload.h"

#include <QStringList>

namespace tavix::bench {

namespace {

// About one word in five carries a letter outside ASCII.
constexpr const char *FirstNames[] = {
    "Anna",  "Peter",  "Maria",  "John",    "Sophie", "Lukas",  "Emma",     "David",
    "Laura", "Thomas", "Julia",  "Michael", "Sarah",  "Daniel", "Lena",     "Paul",
    "Chloé", "José",   "Zoë",    "Søren",   "Łukasz", "Renée",  "François", "Jürgen",
    "Nadia", "Oliver", "Clara",  "Samuel",  "Olga",   "Henrik", "Ines",     "Marco",
    "Björn", "Agnès",  "Dvořák", "Ana",     "Tomás",  "Ewa",    "Karin",    "Mehmet",
};
constexpr const char *LastNames[] = {
    "Smith",    "Müller",   "Johnson", "Schmidt",  "Brown",        "Meier",     "Williams",
    "Fischer",  "Jones",    "Weber",   "Garcia",   "Martin",       "Bernard",   "Rossi",
    "Nowak",    "Novák",    "Jensen",  "Larsen",   "Hansen",       "García",    "Dubois",
    "Lefèvre",  "Çelik",    "Öztürk",  "Kowalski", "Sørensen",     "Åberg",     "Nielsen",
    "Peterson", "Clarke",   "Wright",  "Baker",    "Dr. Hoffmann", "Lindqvist", "Ferreira",
    "O'Brien",  "Van Dijk", "Costa",   "Moreau",   "Gonçalves",
};
constexpr const char *Words[] = {
    "appointment", "every",  "Tuesday", "morning", "bring",        "the",     "card",
    "insurance",   "number", "ask",     "for",     "reception",    "parking", "behind",
    "building",    "closed", "on",      "Mondays", "prescription", "renewed", "twice",
    "a",           "year",   "very",    "kind",    "and",          "patient", "takes",
    "cash",        "only",   "call",    "before",  "noon",         "café",    "downstairs",
    "Größe",       "naïve",  "crème",   "déjà",    "façade",       "Straße",  "smørrebrød",
    "piñata",      "über",   "invoice", "paid",    "repair",       "roof",    "boiler",
    "in",          "March",  "quote",   "€",       "50",           "per",     "hour",
};
constexpr const char *Streets[] = {
    "Main Street", "Hauptstraße", "Rue de la Paix", "Oak Avenue",   "Bahnhofplatz",
    "High Street", "Via Roma",    "Calle Mayor",    "Kongens Gade", "Église Road",
    "Mill Lane",   "Zürichweg",   "Park Road",      "Åsgatan",      "Church Lane",
};

// Cuts a text to at most limit characters without splitting a surrogate pair.
QString cut(QString text, int limit)
{
    // The limit counts QString code units, not characters. If truncation leaves a lone high
    // surrogate at the end, it is dropped, so the result can be one unit shorter than the limit.
    if (text.size() > limit) {
        text.truncate(limit);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

// The seed is the whole state, so two Workloads with equal seeds produce identical output.
Workload::Workload(std::uint64_t seed) : m_state(seed) {}

// splitmix64: fast, and the same sequence everywhere.
std::uint64_t Workload::next()
{
    // Uses only 64-bit unsigned arithmetic, which wraps the same way everywhere, so a seed gives
    // the same sequence on every platform.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

QString Workload::name()
{
    QString text = QString::fromUtf8(pick(LastNames)) + QStringLiteral(", ") +
                   QString::fromUtf8(pick(FirstNames));
    // One name in three gets a number from 0 to 999, as in "Müller, Anna 417", before the cut to
    // 25.
    if (below(3) == 0)
        text += u' ' + QString::number(below(1000));
    return cut(text, 25);
}

QString Workload::phone()
{
    // The three formats are equally likely. Offsets such as below(900) + 100 keep each group at a
    // fixed width, 100 to 999.
    switch (below(3)) {
    case 0:
        return QStringLiteral("+41 44 %1 %2 %3")
            .arg(below(900) + 100)
            .arg(below(90) + 10)
            .arg(below(90) + 10);
    case 1:
        return QStringLiteral("(%1) %2-%3")
            .arg(below(800) + 200)
            .arg(below(900) + 100)
            .arg(below(9000) + 1000);
    default:
        return QStringLiteral("0%1 %2").arg(below(9000) + 1000).arg(below(900000) + 100000);
    }
}

QString Workload::freeText()
{
    // The limit runs from 0 to 80. Words are added until the text reaches the limit, then the text
    // is cut back to it, so a limit of 0 yields an empty field.
    const int limit = below(81);
    QString text;
    while (text.size() < limit) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(pick(Words));
    }
    return cut(text, limit);
}

QString Workload::address()
{
    // House numbers run from 1 to 200 and postcodes from 1000 to 9999. The whole address is cut to
    // 25.
    return cut(QString::number(below(200) + 1) + u' ' + QString::fromUtf8(pick(Streets)) +
                   QStringLiteral(", ") + QString::number(below(9000) + 1000),
               25);
}

QByteArray Workload::recordFile(int rows)
{
    QString text;
    // About 100 characters per row is reserved, so appending seldom reallocates.
    text.reserve(qsizetype(rows) * 100);
    for (int r = 0; r < rows; ++r) {
        text += name();
        text += u'\t';
        text += phone();
        text += u'\t';
        text += freeText();
        text += u'\t';
        text += address();
        // The fourth field also gets a TAB before the LF, so every field ends in a TAB.
        text += QStringLiteral("\t\n");
    }
    return text.toUtf8();
}

QByteArray Workload::catalogue(int topics, const QStringList &firstTopics)
{
    constexpr const char *Columns[] = {"Name",  "Phone",   "Notes", "Address", "Dose",
                                       "Since", "Company", "Price", "Rating",  "Größe"};
    QString text;
    for (int t = 0; t < topics; ++t) {
        // The given names fill the first lines in order. The rest are a last name cut to 10 plus
        // the line index, as in "Müller 5". Every topic name, given ones included, is then cut to
        // 15.
        const QString topic = t < firstTopics.size() ? firstTopics.at(t)
                                                     : cut(QString::fromUtf8(pick(LastNames)), 10) +
                                                           u' ' + QString::number(t);
        text += cut(topic, 15);
        text += u'\t';
        // The four column names are drawn independently, so one line can repeat a name.
        for (int c = 0; c < 4; ++c) {
            text += QString::fromUtf8(pick(Columns));
            text += u'\t';
        }
        text += u'\n';
    }
    return text.toUtf8();
}

} // namespace tavix::bench
