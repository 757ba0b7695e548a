#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tavix {

// Holds what the user types or pastes into a field to a number of characters,
// while a value the program puts there is shown whole: the files may hold
// longer values than can be typed (edited by hand, or written by another
// program), and a value nobody touched must be saved as it was. Such a value
// may be edited but never grows past the length it came with; once an edit
// brings it within the limit, the limit holds again.
class TypingLimit final : public QObject
{
    Q_OBJECT

public:
    // Laying out a longer value would hold the window up for seconds: only
    // its start is shown, and while untouched the field still stands for all of it.
    static constexpr qsizetype ShownUpTo = 10000;

    // The limit lives as a child of the control.
    static void install(QLineEdit *field, int maxLength);
    static void install(QPlainTextEdit *area, int maxLength);

    // Puts a value into the control without cutting it to the limit.
    static void setText(QLineEdit *field, const QString &text);
    static void setText(QPlainTextEdit *area, const QString &text);
    // The control's value: all of what setText() put there until the user
    // changes it, then what the control holds.
    static QString text(const QLineEdit *field);
    static QString text(const QPlainTextEdit *area);

private:
    explicit TypingLimit(QObject *control, int maxLength);
    static TypingLimit *of(const QObject *control);
    // Takes what setText() is about to show; returns it.
    QString take(const QString &text);
    void fieldChanged(QLineEdit *field);
    void areaChanged(QPlainTextEdit *area);

    int m_limit;
    // How long typing may make the text: the limit, or the length of a longer value put there.
    qsizetype m_allowed;
    bool m_filling = false;
    // A value longer than what is shown, until the user changes the control.
    QString m_whole;
    // Where the text area's last change ends and how much it added.
    int m_changeEnd = 0;
    int m_changeAdded = 0;
};

} // namespace tavix
