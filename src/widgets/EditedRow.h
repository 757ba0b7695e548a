#pragma once

#include "widgets/TypingLimit.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavix {

class RowTableModel;

// The row whose values a window's entry fields hold while the user edits
// them, followed when the list is read again from its file: a field the user
// has not typed in shows the row's new value, and a field they typed in that
// another program changed too is a clash that "Update" must not settle
// silently.
class EditedRow final
{
public:
    struct Field
    {
        std::function<QString()> text;
        std::function<void(const QString &)> setText;
    };

    explicit EditedRow(std::vector<Field> fields) : m_fields(std::move(fields)) {}

    // A field read and set through TypingLimit; widget is the window's
    // member, looked at only when the field is used.
    template <typename Widget> static Field field(Widget *const &widget)
    {
        return {[&widget] { return TypingLimit::text(widget); },
                [&widget](const QString &text) { TypingLimit::setText(widget, text); }};
    }

    // Before the list is read again: the row selected then (-1 for none).
    void remember(const RowTableModel &rows, int selected);
    // After: the row selected now, the same row found again (-1 when it is
    // gone, and then the caller empties the fields). False when a row was
    // being edited and is gone.
    bool follow(const RowTableModel &rows, int selected);
    // Whether the user typed in a field whose value another program changed.
    bool clashes() const { return m_clashes; }
    // A new selection, or none: nothing is being edited against a reload.
    void reset();

private:
    std::vector<Field> m_fields;
    QStringList m_before;
    bool m_clashes = false;
};

} // namespace tavix
