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
#include <QVBoxLayout>
#include <QtMath>

namespace tavix {

namespace {

// Read-only plain text in the given font, wrapping anywhere, on the box's own
// background.
QTextEdit *plainTextView(const QString &name, const QString &text, const QFont &font)
{
    auto *view = new QTextEdit;
    view->setObjectName(name);
    view->setFont(font);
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

// The explanation's type, smaller than the message's in the proportion a Mac
// message box gives them (11 points under 13).
QFont smallerFont(QFont font)
{
    constexpr qreal Ratio = 11.0 / 13.0;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * Ratio);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * Ratio)));
    return font;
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

// A question box of its own rather than QMessageBox, laid out as one: the
// message, and under it the explanation in smaller type. Each text wraps
// anywhere and scrolls, so the box fits the screen whatever the server wrote,
// even a text with no place to break.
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

        QTextEdit *question = plainTextView(QStringLiteral("Message"), message, box.font());
        QTextEdit *explanation =
            plainTextView(QStringLiteral("Explanation"), description, smallerFont(box.font()));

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

        auto *texts = new QVBoxLayout;
        texts->setSpacing(box.fontMetrics().height() / 2);
        texts->addWidget(question);
        texts->addWidget(explanation, 1);

        auto *layout = new QGridLayout(&box);
        layout->addWidget(icon, 0, 0);
        layout->addLayout(texts, 0, 1);
        layout->addWidget(buttons, 1, 0, 1, 2);
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(0, 1);
        layout->setVerticalSpacing(box.fontMetrics().height());

        // Wide enough to read, low enough that the whole box fits a small
        // screen, title bar included; a longer text scrolls. Each text may
        // take half of the height, and what the other leaves.
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);
        const int width = qMin(500, available.width() / 2);
        const int budget = available.height() / 2;
        const int questionHeight = textHeight(*question, width);
        // Like a message box, no room is kept for an explanation the server left empty.
        explanation->setVisible(!description.isEmpty());
        const int explanationHeight = description.isEmpty() ? 0 : textHeight(*explanation, width);
        const int questionShown =
            qMin(questionHeight, qMax(budget / 2, budget - explanationHeight));
        question->setMinimumSize(width, questionShown);
        explanation->setMinimumSize(width, qMin(explanationHeight, budget - questionShown));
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
