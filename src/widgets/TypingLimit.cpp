#include "widgets/TypingLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tavix {

TypingLimit::TypingLimit(QObject *control, int maxLength)
    : QObject(control), m_limit(maxLength), m_allowed(maxLength)
{
}

TypingLimit *TypingLimit::of(const QObject *control)
{
    return control->findChild<TypingLimit *>(QString(), Qt::FindDirectChildrenOnly);
}

void TypingLimit::install(QLineEdit *field, int maxLength)
{
    auto *limit = new TypingLimit(field, maxLength);
    field->setMaxLength(maxLength);
    connect(field, &QLineEdit::textChanged, limit, [limit, field] { limit->fieldChanged(field); });
}

void TypingLimit::install(QPlainTextEdit *area, int maxLength)
{
    auto *limit = new TypingLimit(area, maxLength);
    connect(area->document(), &QTextDocument::contentsChange, limit,
            [limit](int position, int, int added) {
                limit->m_changeEnd = position + added;
                limit->m_changeAdded = added;
            });
    connect(area, &QPlainTextEdit::textChanged, limit, [limit, area] { limit->areaChanged(area); });
}

QString TypingLimit::take(const QString &text)
{
    const QString shown = text.left(ShownUpTo);
    m_whole = shown.size() < text.size() ? text : QString();
    m_allowed = std::max<qsizetype>(m_limit, shown.size());
    return shown;
}

void TypingLimit::setText(QLineEdit *field, const QString &text)
{
    TypingLimit *limit = of(field);
    if (!limit) {
        field->setText(text);
        return;
    }
    limit->m_filling = true;
    const QString shown = limit->take(text);
    // Qt cuts a text to the field's length, and a new length puts the text
    // again: the field makes room before a longer value and shrinks after a shorter one.
    const int allowed = int(limit->m_allowed);
    if (allowed > field->maxLength())
        field->setMaxLength(allowed);
    field->setText(shown);
    field->setMaxLength(allowed);
    // A value wider than the field shows its start, as the list does.
    field->setCursorPosition(0);
    limit->m_filling = false;
}

void TypingLimit::setText(QPlainTextEdit *area, const QString &text)
{
    TypingLimit *limit = of(area);
    if (!limit) {
        area->setPlainText(text);
        return;
    }
    limit->m_filling = true;
    area->setPlainText(limit->take(text));
    limit->m_filling = false;
}

QString TypingLimit::text(const QLineEdit *field)
{
    const TypingLimit *limit = of(field);
    return limit && !limit->m_whole.isEmpty() ? limit->m_whole : field->text();
}

QString TypingLimit::text(const QPlainTextEdit *area)
{
    const TypingLimit *limit = of(area);
    return limit && !limit->m_whole.isEmpty() ? limit->m_whole : area->toPlainText();
}

void TypingLimit::fieldChanged(QLineEdit *field)
{
    if (m_filling)
        return;
    m_whole.clear();
    if (m_allowed <= m_limit || field->text().size() > m_limit)
        return;
    // Within the limit again: what is typed from here on is held to it. Qt
    // puts the text again for the new length, so the cursor and selection are
    // put back; the edits so far can no longer be undone.
    m_allowed = m_limit;
    const int start = field->selectionStart();
    const int selected = field->selectionLength();
    const int cursor = field->cursorPosition();
    field->setMaxLength(m_limit);
    if (selected == 0)
        field->setCursorPosition(cursor);
    else if (cursor == start)
        field->setSelection(start + selected, -selected);
    else
        field->setSelection(start, selected);
}

void TypingLimit::areaChanged(QPlainTextEdit *area)
{
    if (m_filling)
        return;
    m_whole.clear();
    QTextDocument *document = area->document();
    // The document counts the paragraph end after the last line too.
    const int length = document->characterCount() - 1;
    if (length > m_allowed) {
        // What was just typed or pasted is cut, never the text around it.
        const int end = std::clamp(m_changeEnd, 0, length);
        const int excess = std::min({int(length - m_allowed), m_changeAdded, end});
        QTextCursor cut(document);
        cut.setPosition(end - excess);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        // One Undo takes back the typing and its cut together.
        cut.joinPreviousEditBlock();
        cut.removeSelectedText();
        cut.endEditBlock();
    }
    if (m_allowed > m_limit && document->characterCount() - 1 <= m_limit) {
        // Within the limit again, as in a one-line field: Undo cannot bring
        // back the longer value past it.
        m_allowed = m_limit;
        document->clearUndoRedoStacks();
    }
}

} // namespace tavix
