#pragma once

#include <QString>

// Reading the update descriptor the publisher's server offers: a few elements
// found by plain text search, and the version check built on them.
namespace tavix::descriptor {

// "<name>" and "</name>".
QString startTag(const QString &name);
QString endTag(const QString &name);

// The text between the first opening tag of the element and the first closing
// tag after it, untrimmed, tags matched without regard to case. Without an
// opening tag the text runs from the opening tag's length (counted from the
// start of the document) up to the first closing tag from there. Empty when
// no closing tag follows.
QString returnValue(const QString &document, const QString &name);

// What the check uses from a descriptor.
struct UpdateDescriptor
{
    QString version;     // CurrentVersion, without the white space around it
    QString description; // Description, as written
    bool free = false;   // Free reads "Yes", in any letter case, nothing around it
};

UpdateDescriptor readDescriptor(const QString &document);

// Whether the published version names the running one: the leading numbers of
// its first three "."-separated fields (a missing or non-numeric one reads
// as 0) equal major, minor and bug. Later fields do not count.
bool isCurrentVersion(const QString &version, int major, int minor, int bug);

// How much of a text from the server the new-version dialog shows: enough for
// any real version or description, and the dialog stays quick to lay out
// whatever the server sends.
inline constexpr qsizetype ShownLength = 2000;

// The first ShownLength characters of text, ended with an ellipsis when there
// was more; a pair of surrogates is never cut in two.
QString shownPart(const QString &text);

// The new-version dialog's question for the published version, the running
// short version and the kind of upgrade.
QString newVersionMessage(const QString &version, const QString &runningVersion, bool free);

} // namespace tavix::descriptor
