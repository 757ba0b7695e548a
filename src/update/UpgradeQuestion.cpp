#include "update/UpgradeQuestion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

namespace tavix {

namespace {

// The message, a blank line and the explanation, read-only, wrapping anywhere,
// on the box's own background.
QTextEdit *plainTextView(const QString &text)
{
    auto *view = new QTextEdit;
    view->setObjectName(QStringLiteral("Texts"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->document()->setDocumentMargin(0);
    // Text from the server is data: markup in it shows as the characters it is made of.
    view->setPlainText(text);
    return view;
}

// Height of the view's text laid out at width. Measured apart: the view lays
// its own document out again at whatever width it has until it is shown.
int textHeight(const QTextEdit &view, int width)
{
    QTextDocument measure;
    measure.setDefaultFont(view.font());
    measure.setDefaultTextOption(view.document()->defaultTextOption());
    measure.setDocumentMargin(0);
    measure.setPlainText(view.toPlainText());
    measure.setTextWidth(width);
    return qCeil(measure.size().height());
}

// A question box of its own rather than QMessageBox: the message and the
// explanation share one scrolling text that wraps anywhere, so the box fits the
// screen whatever the server wrote, even a text with no place to break.
class QtUpgradeQuestion final : public UpgradeQuestion
{
public:
    Answer ask(QWidget *parent, const QString &message, const QString &description) override
    {
        QDialog box(parent);
        box.setWindowTitle(QStringLiteral("New version available!"));

        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("Icon"));
        const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(box.style()
                            ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &box)
                            .pixmap(iconSize, iconSize));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        QTextEdit *texts = plainTextView(message + QStringLiteral("\n\n") + description);

        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QPushButton *download = buttons->button(QDialogButtonBox::Ok);
        const QPushButton *website =
            buttons->addButton(QStringLiteral("Go to Website"), QDialogButtonBox::ActionRole);
        download->setDefault(true);
        download->setFocus();
        const QAbstractButton *clicked = nullptr;
        QObject::connect(buttons, &QDialogButtonBox::clicked, &box,
                         [&box, &clicked](QAbstractButton *button) {
                             clicked = button;
                             box.accept();
                         });

        auto *layout = new QGridLayout(&box);
        layout->addWidget(icon, 0, 0);
        layout->addWidget(texts, 0, 1);
        layout->addWidget(buttons, 1, 0, 1, 2);
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(0, 1);
        layout->setVerticalSpacing(box.fontMetrics().height());

        // Wide enough to read, low enough that the whole box fits a small
        // screen, title bar included; a longer text scrolls.
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);
        const int width = qMin(500, available.width() / 2);
        const int height = textHeight(*texts, width);
        texts->setMinimumSize(width, qMin(height, available.height() / 2));
        // A text edit's own size hint does not follow its text.
        box.resize(box.minimumSizeHint());

        // Escape and the close box reject the box without a button: Cancel.
        box.exec();
        if (clicked == website)
            return Answer::GoToWebsite;
        if (clicked == download)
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
