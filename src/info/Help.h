#pragma once

#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

class QPushButton;
class QTextEdit;

namespace tavix {

// The Help window: the built-in help text, headings in bold blue and one
// warning in bold red. The user may select and even edit the text; edits are
// never kept, and a new window shows the built-in text again.
class Help final : public TavixWindow, public ImplicitInstance<Help>
{
    Q_OBJECT

public:
    Help();

    void Event_Open();
    void Event_EnableMenuItems();
    void TextArea1_Open();
    void PushButton1_Action();

    QTextEdit *const TextArea1;
    // Lies right of the content area: reached only with the keyboard.
    QPushButton *const PushButton1;
};

// "Show Help" of the window whose stored position is given: the Help window
// 20 points below and right of it, lifted when its bottom would pass the
// screen's usable height. Returns true.
bool showHelpFrom(int storedTop, int storedLeft);

// "Print Help": prints the Help window's text as it stands, then closes the
// Help window if one is open. Returns true.
bool printHelpAndClose();

} // namespace tavix
