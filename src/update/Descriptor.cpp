#include "update/Descriptor.h"

#include "core/ValueOf.h"

#include <array>

namespace tavix::descriptor {

QString startTag(const QString &name)
{
    return u'<' + name + u'>';
}

QString endTag(const QString &name)
{
    return QStringLiteral("</") + name + u'>';
}

QString returnValue(const QString &document, const QString &name)
{
    const QString open = startTag(name);
    // Positions are counted from 1, 0 meaning "not found", so that a missing
    // opening tag moves the start to the tag's length like everywhere else.
    const qsizetype p = document.indexOf(open, 0, Qt::CaseInsensitive) + 1;
    const qsizetype s = p + open.size();
    const qsizetype q = document.indexOf(endTag(name), s - 1, Qt::CaseInsensitive) + 1;
    if (q < s)
        return {};
    return document.mid(s - 1, q - s);
}

UpdateDescriptor readDescriptor(const QString &document)
{
    // A descriptor laid out over several lines puts line breaks and indentation
    // around the version; they are layout, not part of the number.
    return {returnValue(document, QStringLiteral("CurrentVersion")).trimmed(),
            returnValue(document, QStringLiteral("Description")),
            returnValue(document, QStringLiteral("Free"))
                    .compare(QLatin1StringView("Yes"), Qt::CaseInsensitive) == 0};
}

bool isCurrentVersion(const QString &version, int major, int minor, int bug)
{
    const std::array<int, 3> running{major, minor, bug};
    for (qsizetype k = 0; k < qsizetype(running.size()); ++k) {
        // section() gives an empty field past the last one, which reads as 0.
        if (valueOf(version.section(u'.', k, k)) != running[k])
            return false;
    }
    return true;
}

QString shownPart(const QString &text)
{
    if (text.size() <= ShownLength)
        return text;
    qsizetype length = ShownLength;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

QString newVersionMessage(const QString &version, const QString &runningVersion, bool free)
{
    QString message = QStringLiteral("Version ");
    message += version;
    message += QStringLiteral(" is now available. ");
    message += QStringLiteral("(You are using version ");
    message += runningVersion;
    message += QStringLiteral(".) ");
    message += free ? QStringLiteral("This is a free upgrade. ")
                    : QStringLiteral("This is a paid upgrade. ");
    message += QStringLiteral("Would you like to automatically download ");
    message += free ? QStringLiteral("this update (using your web browser)?")
                    : QStringLiteral("the trial version (using your web browser)?");
    return message;
}

} // namespace tavix::descriptor
