#pragma once

#include <QString>

class QWidget;

namespace tavix {

// The new-version dialog: a modal question with OK, Cancel and "Go to
// Website". The application asks Qt; a test installs a scripted answer.
class UpgradeQuestion
{
public:
    enum class Answer { Cancel, Download, GoToWebsite };

    virtual ~UpgradeQuestion() = default;
    // The description is the smaller text under the message. Both come from the
    // server in part: shown as plain text.
    virtual Answer ask(QWidget *parent, const QString &message, const QString &description) = 0;
};

namespace seams {
// The one in use: Qt's message box unless a test set another (the caller
// keeps ownership; nullptr goes back to Qt).
UpgradeQuestion &upgradeQuestion();
void setUpgradeQuestion(UpgradeQuestion *fake);
} // namespace seams

} // namespace tavix
