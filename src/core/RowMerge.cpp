#include "core/RowMerge.h"

#include "core/RowKeys.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>
#include <vector>

namespace tavix {

namespace {

enum Side { Base, Ours, Theirs, Sides };

// Names numbered as they come, those equal without regard to letter case
// alike: a hash table of the names folded.
class NameTable
{
public:
    explicit NameTable(size_t expected)
    {
        size_t capacity = 64;
        while (capacity < 2 * expected)
            capacity *= 2;
        m_slots.resize(capacity);
    }

    int size() const { return int(m_names.size()); }
    // The number of a row's name, a new one where the name is new.
    int numberOf(const RowTable &table, int row);
    // The same, -1 where the name is new.
    int find(const RowTable &table, int row) const
    {
        const FoldedName folded(table, row);
        return find(folded, folded.hash(), table, row);
    }

private:
    struct Slot
    {
        quint32 tag = 0;  // the upper half of the name's hash
        quint32 name = 0; // the name's number + 1; 0 while free
    };
    // A name as first seen: its folded units lie in m_units.
    struct Name
    {
        size_t hash;
        quint32 start;
        quint32 size;
        const RowTable *table;
        int row;
        bool settles;
    };

    int find(const FoldedName &folded, size_t hash, const RowTable &table, int row) const;
    void place(const Name &name, quint32 number);

    std::vector<Slot> m_slots; // open addressing, at most half full
    std::vector<Name> m_names;
    std::vector<char16_t> m_units;
};

int NameTable::find(const FoldedName &folded, size_t hash, const RowTable &table, int row) const
{
    const auto tag = quint32(hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = m_slots[i];
        if (slot.name == 0)
            return -1;
        if (slot.tag != tag)
            continue;
        const Name &name = m_names[slot.name - 1];
        // Compared as folded where that settles it: the units are at hand,
        // the row the name was first seen in may lie far back.
        const bool same = name.settles && folded.settles()
                              ? qsizetype(name.size) == folded.size() &&
                                    std::equal(folded.units(), folded.units() + folded.size(),
                                               m_units.begin() + name.start)
                              : sameName(*name.table, name.row, table, row);
        if (same)
            return int(slot.name - 1);
    }
}

int NameTable::numberOf(const RowTable &table, int row)
{
    const FoldedName folded(table, row);
    const size_t hash = folded.hash();
    if (const int known = find(folded, hash, table, row); known >= 0)
        return known;
    m_names.push_back(
        {hash, quint32(m_units.size()), quint32(folded.size()), &table, row, folded.settles()});
    m_units.insert(m_units.end(), folded.units(), folded.units() + folded.size());
    const auto number = quint32(m_names.size());
    if (2 * m_names.size() > m_slots.size()) {
        std::vector<Slot> old(2 * m_slots.size());
        std::swap(old, m_slots);
        for (const Slot &slot : old) {
            if (slot.name != 0)
                place(m_names[slot.name - 1], slot.name);
        }
    }
    place(m_names.back(), number);
    return int(number - 1);
}

void NameTable::place(const Name &name, quint32 number)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = name.hash & mask;
    while (m_slots[i].name != 0)
        i = (i + 1) & mask;
    m_slots[i] = {quint32(name.hash >> 32), number};
}

// Some rows of three tables by name and by place among the rows of that
// name, so that a row is found again in the others in constant time. Every
// row of a name is among them, or none is.
class NameIndex
{
public:
    // rows[s]: the rows of tables[s] to know, in their order.
    NameIndex(const std::array<const RowTable *, Sides> &tables,
              const std::array<std::vector<int>, Sides> &rows);

    // Of the k-th row given for a side.
    int nameAt(Side side, int k) const { return m_name[side][size_t(k)]; }
    int placeAt(Side side, int k) const { return m_place[side][size_t(k)]; }
    // The row of a table with that name at that place among its namesakes;
    // -1 when there is none.
    int rowOf(Side side, int name, int place) const
    {
        const size_t at = size_t(name) * Sides + size_t(side);
        return place < m_start[at + Sides] - m_start[at]
                   ? m_byName[side][size_t(m_start[at] + place)]
                   : -1;
    }

    // How many names there are, and how many rows of a name a side holds.
    int nameCount() const { return int(m_start.size() / Sides) - 1; }
    int count(Side side, int name) const
    {
        const size_t at = size_t(name) * Sides + size_t(side);
        return m_start[at + Sides] - m_start[at];
    }

private:
    NameTable m_names;
    std::array<std::vector<int>, Sides> m_name, m_place;
    // Where a name's rows of a side start in m_byName[side]: name n, side s
    // at n * Sides + s; one name more at the end, where they all end.
    std::vector<int> m_start;
    std::array<std::vector<int>, Sides> m_byName;
};

NameIndex::NameIndex(const std::array<const RowTable *, Sides> &tables,
                     const std::array<std::vector<int>, Sides> &rows)
    : m_names(std::max({rows[0].size(), rows[1].size(), rows[2].size()}))
{
    size_t most = 0;
    for (int s = 0; s < Sides; ++s) {
        m_name[s].resize(rows[s].size());
        m_place[s].resize(rows[s].size());
        most = std::max(most, rows[s].size());
    }
    std::vector<std::array<int, Sides>> count;
    // The tables side by side: a name's rows mostly stand at about the same
    // place in each, so the second and third look it up while it is at hand.
    for (size_t k = 0; k < most; ++k) {
        for (int s = 0; s < Sides; ++s) {
            if (k >= rows[s].size())
                continue;
            const int number = m_names.numberOf(*tables[size_t(s)], rows[s][k]);
            if (size_t(number) == count.size())
                count.push_back({});
            m_name[s][k] = number;
            m_place[s][k] = count[size_t(number)][s]++;
        }
    }
    const size_t names = count.size();
    m_start.resize((names + 1) * Sides);
    for (int s = 0; s < Sides; ++s) {
        int at = 0;
        for (size_t n = 0; n < names; ++n) {
            m_start[n * Sides + size_t(s)] = at;
            at += count[n][s];
        }
        m_start[names * Sides + size_t(s)] = at;
        m_byName[s].resize(rows[s].size());
        for (size_t k = 0; k < rows[s].size(); ++k)
            m_byName[s][size_t(m_start[size_t(m_name[s][k]) * Sides + size_t(s)] + m_place[s][k])] =
                rows[s][k];
    }
}

// A first sieve for names that may be among a few: by their first and last
// units folded, where they are ASCII. Names equal without regard to letter
// case fold to the same units, and an ASCII byte at either end of UTF-8 is
// that unit; other names always pass.
class NameSieve
{
public:
    void add(const FoldedName &name)
    {
        if (name.size() == 0)
            m_bits.set(0);
        else if (const auto first = name.units()[0], last = name.units()[name.size() - 1];
                 first < 0x80 && last < 0x80)
            m_bits.set(first * 128u + last);
    }
    bool mayHold(const RowTable &table, int row) const
    {
        const auto bytes = table.cellUtf8(row, 0);
        if (!bytes)
            return true;
        if (bytes->isEmpty())
            return m_bits.test(0);
        const auto first = uchar(bytes->front());
        const auto last = uchar(bytes->back());
        if (first >= 0x80 || last >= 0x80)
            return true;
        const auto fold = [](unsigned c) { return c - 'A' < 26u ? c | 0x20u : c; };
        return m_bits.test(fold(first) * 128u + fold(last));
    }

private:
    std::bitset<128 * 128> m_bits;
};

// Where a row only theirs has goes: after a row of ours, or before them
// all; Gone while the row it follows is gone from the result.
constexpr int First = -1;
constexpr int Gone = -2;

// How far ahead two versions are searched for where they meet again.
constexpr int LookAhead = 8;

// How the rows of a version met the base's, walking both in order.
struct Walk
{
    std::vector<int> at;     // per row of the base: the row it met, or -1
    std::vector<char> alike; // per row of the base: it met a row alike in every cell
    std::vector<char> alone; // per row of the version: it met none
};

// Meets the rows of a version with the base's by name, in order: where the
// names part, the nearest rows ahead where they meet again, within
// LookAhead. Rows are compared whole on the way, while their bytes are at
// hand.
Walk walk(const RowTable &base, const RowTable &version)
{
    const int baseRows = base.rowCount();
    const int rows = version.rowCount();
    Walk out{std::vector<int>(size_t(baseRows), -1), std::vector<char>(size_t(baseRows), false),
             std::vector<char>(size_t(rows), true)};
    int b = 0;
    int v = 0;
    while (b < baseRows && v < rows) {
        const bool alike = base.rowEquals(b, version, v);
        if (alike || sameName(base, b, version, v)) {
            out.at[size_t(b)] = v;
            out.alike[size_t(b)] = alike;
            out.alone[size_t(v)] = false;
            ++b;
            ++v;
            continue;
        }
        int skip = 1;
        for (; skip <= LookAhead; ++skip) {
            if (b + skip < baseRows && sameName(base, b + skip, version, v)) {
                b += skip; // removed from the version
                break;
            }
            if (v + skip < rows && sameName(base, b, version, v + skip)) {
                v += skip; // added to it
                break;
            }
        }
        if (skip > LookAhead) {
            ++b;
            ++v;
        }
    }
    return out;
}

using RowRuns = std::vector<std::pair<int, int>>;

// Where the rows of the result come from, as runs of RowTable::arranged():
// our rows but those removed, with theirs' rows (after which of ours, which
// of theirs; First before all, oursRows after all) as empty rows after the
// rows they follow. Adds to filled the rows of the result that take a row
// of theirs: those empty rows, and the rows of ours in taken (ours, theirs).
RowRuns layOut(int oursRows, const std::vector<int> &removed,
               const std::vector<std::pair<int, int>> &onlyTheirs,
               const std::vector<std::pair<int, int>> &taken,
               std::vector<std::pair<int, int>> &filled)
{
    RowRuns runs;
    int rows = 0;
    const auto take = [&](int first, int count) {
        if (count <= 0)
            return;
        if (first >= 0 && !runs.empty() && runs.back().first >= 0 &&
            runs.back().first + runs.back().second == first)
            runs.back().second += count;
        else
            runs.emplace_back(first, count);
        rows += count;
    };
    size_t next = 0;
    const auto placeAfter = [&](int row) {
        for (; next < onlyTheirs.size() && onlyTheirs[next].first == row; ++next) {
            filled.emplace_back(rows, onlyTheirs[next].second);
            take(-1, 1);
        }
    };
    placeAfter(First);
    // Our rows run on to the next one removed there, or to the next one
    // theirs' rows follow.
    int from = 0;
    size_t nextRemoved = 0;
    for (;;) {
        const int removedAt = nextRemoved < removed.size() ? removed[nextRemoved] : oursRows;
        const int followedAt = next < onlyTheirs.size() ? onlyTheirs[next].first : oursRows;
        if (removedAt < followedAt) {
            take(from, removedAt - from);
            ++nextRemoved;
            from = removedAt + 1;
        } else if (followedAt < oursRows) {
            take(from, followedAt + 1 - from);
            from = followedAt + 1;
            placeAfter(followedAt);
        } else {
            break;
        }
    }
    take(from, oursRows - from);
    placeAfter(oursRows);
    // The rows of ours that take theirs' version, where they now stand.
    size_t run = 0;
    int before = 0; // rows of the result before the run
    for (const auto &[o, t] : taken) {
        while (runs[run].first < 0 || o >= runs[run].first + runs[run].second) {
            before += runs[run].second;
            ++run;
        }
        filled.emplace_back(before + o - runs[run].first, t);
    }
    return runs;
}

} // namespace

Merged mergeRows(const RowTable &base, const RowTable &ours, const RowTable &theirs, Names kind)
{
    const bool unique = kind == Names::Unique;
    Q_ASSERT(base.columnCount() == ours.columnCount() &&
             theirs.columnCount() == ours.columnCount());
    const int baseRows = base.rowCount();
    const int oursRows = ours.rowCount();
    const int theirsRows = theirs.rowCount();

    // Most rows stand in the same order in all three, so they are first met
    // by walking the versions side by side. A row that meets none in some
    // version (added, removed, renamed) leaves its name to be met by name and
    // place, in every row of it: the others may have moved among namesakes.
    const Walk here = walk(base, ours);
    const Walk there = walk(base, theirs);
    NameTable loose(16);
    NameSieve sieve;
    const auto leaveLoose = [&](const RowTable &table, int row) {
        loose.numberOf(table, row);
        sieve.add(FoldedName(table, row));
    };
    for (int b = 0; b < baseRows; ++b) {
        if (here.at[size_t(b)] < 0 || there.at[size_t(b)] < 0)
            leaveLoose(base, b);
    }
    for (int o = 0; o < oursRows; ++o) {
        if (here.alone[size_t(o)])
            leaveLoose(ours, o);
    }
    for (int t = 0; t < theirsRows; ++t) {
        if (there.alone[size_t(t)])
            leaveLoose(theirs, t);
    }
    std::vector<char> byName(size_t(baseRows), false);
    std::vector<char> oursByName = here.alone;
    std::vector<char> theirsByName = there.alone;
    if (loose.size() > 0) {
        for (int b = 0; b < baseRows; ++b) {
            const int o = here.at[size_t(b)];
            const int t = there.at[size_t(b)];
            if (o >= 0 && t >= 0 && (!sieve.mayHold(base, b) || loose.find(base, b) < 0))
                continue;
            byName[size_t(b)] = true;
            if (o >= 0)
                oursByName[size_t(o)] = true;
            if (t >= 0)
                theirsByName[size_t(t)] = true;
        }
    }
    std::array<std::vector<int>, Sides> named;
    const auto gather = [](const std::vector<char> &flags, std::vector<int> &rows) {
        for (size_t r = 0; r < flags.size(); ++r) {
            if (flags[r])
                rows.push_back(int(r));
        }
    };
    gather(byName, named[Base]);
    gather(oursByName, named[Ours]);
    gather(theirsByName, named[Theirs]);
    const NameIndex names({&base, &ours, &theirs}, named);

    int conflicts = 0;
    // Names whose rows both versions changed, one of them by removing one:
    // with a namesake gone, the place among them no longer tells which row
    // is which. Such a name's rows stay ours, and the other version is to
    // be kept aside. (A namesake added before the others shifts them too,
    // but then each shifted row is changed here, and where it was changed
    // there as well, that is a conflict anyway.)
    std::vector<char> unclear(size_t(names.nameCount()), false);
    {
        std::array<std::vector<char>, Sides> changed;
        changed[Ours].assign(unclear.size(), false);
        changed[Theirs].assign(unclear.size(), false);
        for (const Side side : {Ours, Theirs}) {
            const RowTable &version = side == Ours ? ours : theirs;
            for (int k = 0; k < int(named[side].size()); ++k) {
                const int name = names.nameAt(side, k);
                const int b = names.rowOf(Base, name, names.placeAt(side, k));
                if (b < 0 || !version.rowEquals(named[side][size_t(k)], base, b))
                    changed[side][size_t(name)] = true;
            }
        }
        for (int name = 0; name < names.nameCount(); ++name) {
            const int b = names.count(Base, name);
            const int o = names.count(Ours, name);
            const int t = names.count(Theirs, name);
            if ((changed[Ours][size_t(name)] || o != b) &&
                (changed[Theirs][size_t(name)] || t != b) && (o < b || t < b) &&
                std::max({b, o, t}) > 1) {
                unclear[size_t(name)] = true;
                ++conflicts;
            }
        }
    }
    // Rows of ours to take theirs' version of, as (ours, theirs).
    std::vector<std::pair<int, int>> taken;
    // Rows of ours they removed, in order.
    std::vector<int> removed;
    // For each row of theirs, the row of ours that it is; -1 where none is.
    std::vector<int> oursOf(size_t(theirsRows), -1);
    // A row in all three versions.
    const auto settle = [&](int o, int t, bool oursAlike, bool theirsAlike) {
        oursOf[size_t(t)] = o;
        if (theirsAlike)
            return;
        if (oursAlike)
            taken.emplace_back(o, t);
        else if (!ours.rowEquals(o, theirs, t))
            ++conflicts;
    };
    for (int b = 0; b < baseRows; ++b) {
        if (!byName[size_t(b)])
            settle(here.at[size_t(b)], there.at[size_t(b)], here.alike[size_t(b)],
                   there.alike[size_t(b)]);
    }
    for (int k = 0; k < int(named[Ours].size()); ++k) {
        const int o = named[Ours][size_t(k)];
        const int name = names.nameAt(Ours, k);
        const int place = names.placeAt(Ours, k);
        if (unclear[size_t(name)])
            continue;
        const int b = names.rowOf(Base, name, place);
        const int t = names.rowOf(Theirs, name, place);
        if (b < 0) {
            // Added here; added there too, alike, it is one row. Where names
            // are unique, one added unlike there is a conflict, and ours.
            if (t >= 0 && (unique || ours.rowEquals(o, theirs, t))) {
                oursOf[size_t(t)] = o;
                if (!ours.rowEquals(o, theirs, t))
                    ++conflicts;
            }
        } else if (t >= 0) {
            settle(o, t, ours.rowEquals(o, base, b), theirs.rowEquals(t, base, b));
        } else if (ours.rowEquals(o, base, b)) {
            removed.push_back(o);
        } else if (unique) {
            // Changed here, removed there: a Topic gone there took its rows
            // with it, so it stays only as a conflict.
            ++conflicts;
        }
    }

    // The rows only theirs has, each with the row of ours it follows.
    std::vector<std::pair<int, int>> onlyTheirs;
    int previous = First;
    size_t k = 0; // the next of theirs met by name
    for (int t = 0; t < theirsRows; ++t) {
        const bool known = k < named[Theirs].size() && named[Theirs][k] == t;
        const int at = known ? int(k++) : -1;
        if (oursOf[size_t(t)] >= 0) {
            previous = oursOf[size_t(t)];
            continue;
        }
        Q_ASSERT(at >= 0);
        // Neither met by walking nor by name and place: theirs alone has it,
        // or had it from the base and we removed it. Ours has a row of that
        // name and place only where both added one and they differ.
        const int name = names.nameAt(Theirs, at);
        if (unclear[size_t(name)])
            continue;
        const int place = names.placeAt(Theirs, at);
        const int b = names.rowOf(Base, name, place);
        if (names.rowOf(Ours, name, place) < 0 && b >= 0 &&
            (unique || theirs.rowEquals(t, base, b))) {
            // Removed here, left as it was there; where names are unique,
            // also changed there: a Topic removed here took its rows with it,
            // so that is a conflict, and it stays removed.
            if (!theirs.rowEquals(t, base, b))
                ++conflicts;
            previous = Gone;
            continue;
        }
        previous = previous == Gone ? oursRows : previous;
        onlyTheirs.emplace_back(previous, t);
    }
    std::stable_sort(onlyTheirs.begin(), onlyTheirs.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::sort(taken.begin(), taken.end());
    const int fromTheirs = int(taken.size() + onlyTheirs.size());

    // Our rows, without those removed there and with theirs' rows among
    // them, as empty rows that their cells then fill.
    const bool rearranged = !onlyTheirs.empty() || !removed.empty();
    std::vector<std::pair<int, int>> filled; // (row of the result, of theirs)
    const std::vector<std::pair<int, int>> runs =
        rearranged ? layOut(oursRows, removed, onlyTheirs, taken, filled) : RowRuns();
    if (!rearranged)
        filled = std::move(taken);
    Merged merged{rearranged ? ours.arranged(runs) : ours};
    for (const auto &[row, t] : filled) {
        for (int c = 0; c < ours.columnCount(); ++c) {
            if (const QString text = theirs.cellText(t, c); text != merged.rows.cellText(row, c))
                merged.rows.setCell(row, c, text);
        }
    }
    merged.conflicts = conflicts;
    merged.conflict = conflicts > 0;
    merged.fromTheirs = fromTheirs;
    merged.removedByTheirs = int(removed.size());
    return merged;
}

bool looksEmptiedOrCut(const RowTable &base, const RowTable &theirs, const Merged &merged)
{
    if (theirs.isEmpty())
        return !base.isEmpty();
    return merged.removedByTheirs >= 2 && 2 * qint64(merged.removedByTheirs) >= base.rowCount();
}

} // namespace tavix
