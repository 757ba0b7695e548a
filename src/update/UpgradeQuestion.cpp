#include "update/UpgradeQuestion.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tavix {

namespace {

class QtUpgradeQuestion final : public UpgradeQuestion
{
public:
    Answer ask(QWidget *parent, const QString &message, const QString &description) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("New version available!"), message,
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(description);
        // setTextFormat() reaches only the main text; the informative text would
        // otherwise render any markup the server sends (images, links).
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        for (QLabel *label : labels)
            label->setTextFormat(Qt::PlainText);
        const QPushButton *website =
            box.addButton(QStringLiteral("Go to Website"), QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == website)
            return Answer::GoToWebsite;
        if (box.clickedButton() == box.button(QMessageBox::Ok))
            return Answer::Download;
        return Answer::Cancel;
    }
};

QtUpgradeQuestion s_qtUpgradeQuestion;
UpgradeQuestion *s_upgradeQuestion = &s_qtUpgradeQuestion;

} // namespace

namespace seams {
UpgradeQuestion &upgradeQuestion()
{
    return *s_upgradeQuestion;
}
void setUpgradeQuestion(UpgradeQuestion *fake)
{
    s_upgradeQuestion = fake ? fake : &s_qtUpgradeQuestion;
}
} // namespace seams

} // namespace tavix
