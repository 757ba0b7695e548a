#pragma once

#include "core/RowTable.h"

namespace tavix {

// The rows of two versions of a file brought together against the version
// both started from.
struct Merged
{
    RowTable rows;
    // Some row was changed one way here and another way there: rows holds
    // ours, and the other version should be kept aside.
    bool conflict = false;
    int conflicts = 0;
    // Rows of the result that are theirs: added there, changed there, or
    // changed there and removed here.
    int fromTheirs = 0;
    // Rows of ours that they removed and we left as they were.
    int removedByTheirs = 0;
};

// Merges what another program made of a file (theirs) into what Tavix holds
// (ours), both since base, the version Tavix last read or wrote.
//
// A row is known by its name, letter case ignored as Tavix compares names,
// and where names repeat by its place among the rows of that name: the
// second "Anna" of one version is the second "Anna" of the other.
// - A row added, changed or removed in one version only is taken from that
//   version; one changed in one and removed in the other stays, changed.
// - Rows added in both stay both, unless they are the same row with the same
//   name at the same place among its namesakes: then it is one row.
// - A row changed in both to the same text is that row; changed in both
//   differently, it is ours, and conflict is set.
// - The rows stand in our order. A row only theirs has follows the row it
//   follows in theirs, or stands first when it is first there; when that row
//   is gone from the result, it goes to the end.
// - Where both versions changed the rows of a name that stands on more than
//   one row, and one of them removed one of those, the rows of that name
//   stay ours, and conflict is set: which namesake is which can no longer
//   be told by place.
// A catalogue merges the same way with Names::Unique: a Topic renamed in one
// version is one Topic removed and another added; a Topic added in both
// under one name but unlike, or removed (or renamed) in one and changed in
// the other, is a conflict, and stays as ours. All three tables have the
// same columns.
// Whether a name may stand on more than one row, as in a Topic's rows, or
// names one row at most, as Topics do in the catalogue.
enum class Names { MayRepeat, Unique };

Merged mergeRows(const RowTable &base, const RowTable &ours, const RowTable &theirs,
                 Names names = Names::MayRepeat);

// Whether theirs looks like what is left of a file that a program emptied
// or failed to write whole, rather than a version someone made: it holds no
// row where base held some, or it lost half or more of base's rows (at least
// two) that ours still holds as they were. Merged, it would take those rows
// away from the user; kept aside, it loses nothing.
bool looksEmptiedOrCut(const RowTable &base, const RowTable &theirs, const Merged &merged);

} // namespace tavix
