/*
 * Places controls at fixed points in a content widget that fills the window under the menu bar,
 * and converts between content sizes and window sizes by adding or subtracting the menu bar's
 * height. Controls may be locked to the content's bottom edge: the first setContentSize() records
 * a design height, and each later resize of the content moves or stretches every locked control by
 * how far the content's height has moved from that design. The window also records when a close is
 * accepted. Controls marked hidden get an accessibility interface that shows them as invisible and
 * off screen.
 */
#include "widgets/TavixWindow.h"

#include "widgets/TypingLimit.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

namespace tavix {

namespace {

// hiddenControlFactory looks for this property on a widget; hideFromScreenReaders() sets it.
constexpr char HiddenFromScreenReaders[] = "tavixHiddenFromScreenReaders";

// What assistive technology sees of a hidden control: nothing to read, nothing
// to do, and a state that tells it the control is not on screen.
class HiddenControl final : public QAccessibleWidget
{
public:
    explicit HiddenControl(QWidget *control) : QAccessibleWidget(control) {}

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    QStringList actionNames() const override { return {}; }
};

// Returning nullptr for an unmarked object lets Qt go on to its other factories, so every other
// control keeps its usual interface.
QAccessibleInterface *hiddenControlFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(HiddenFromScreenReaders).toBool())
        return new HiddenControl(widget);
    return nullptr;
}

} // namespace

void nameAfterLabel(QWidget *control, const QLabel *label, const QString &fallback)
{
    const QString caption = label->text();
    control->setAccessibleName(caption.isEmpty() ? fallback : caption);
}

void TavixWindow::closeOnEscape()
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void hideFromScreenReaders(QWidget *control)
{
    // Factories installed later are asked first, so this one comes before Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenControlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    control->setProperty(HiddenFromScreenReaders, true);
    // An interface made before the control was marked would be kept in Qt's cache.
    QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(control);
    // A cached HiddenControl is kept, so marking a control twice does not drop and rebuild its
    // interface.
    if (seen && !dynamic_cast<HiddenControl *>(seen))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(seen));
}

// The filter watches the content widget rather than the window, so a menu bar that changes the
// content's height also moves the locked controls.
TavixWindow::TavixWindow(QWidget *parent) : QMainWindow(parent), m_content(new QWidget(this))
{
    setCentralWidget(m_content);
    m_content->installEventFilter(this);
}

void TavixWindow::lockToBottom(QWidget *control)
{
    m_locks.append({control, control->geometry(), false});
}

void TavixWindow::lockToTopAndBottom(QWidget *control)
{
    m_locks.append({control, control->geometry(), true});
}

bool TavixWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // A close that a handler ignored leaves the window open and m_closed false.
    if (event->type() == QEvent::Close && event->isAccepted())
        m_closed = true;
    return handled;
}

bool TavixWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        applyLocks();
    return QMainWindow::eventFilter(watched, event);
}

void TavixWindow::applyLocks()
{
    // Until setContentSize() gives a design height, resizes leave every control where it was
    // placed.
    if (m_designHeight < 0)
        return;
    // Each control is placed from its design geometry, not its current one, so repeated resizes
    // never drift. Example: design height 300, content now 360, delta 60: a bottom-locked button
    // at y 270 moves to 330, and a stretching list 200 high becomes 260; content 80 gives delta
    // -220 and the list's height is clamped to 0.
    const int delta = m_content->height() - m_designHeight;
    for (const Lock &lock : std::as_const(m_locks)) {
        QRect g = lock.design;
        if (lock.stretches)
            g.setHeight(std::max(0, g.height() + delta));
        else
            g.translate(0, delta);
        lock.control->setGeometry(g);
    }
}

QLabel *TavixWindow::addLabel(const char *name, const QString &text, QRect geometry,
                              const QFont &font, Qt::Alignment alignment)
{
    auto *label = new QLabel(m_content);
    label->setObjectName(QLatin1StringView(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

QLineEdit *TavixWindow::addField(const char *name, QRect geometry, int maxLength)
{
    auto *field = new QLineEdit(m_content);
    field->setObjectName(QLatin1StringView(name));
    field->setGeometry(geometry);
    if (maxLength > 0)
        TypingLimit::install(field, maxLength);
    return field;
}

QPushButton *TavixWindow::addButton(const char *name, const QString &text, QRect geometry,
                                    const QFont &font)
{
    auto *button = new QPushButton(text, m_content);
    button->setObjectName(QLatin1StringView(name));
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

// A chain with fewer than two controls sets no order.
void TavixWindow::setTabOrderChain(const QList<QWidget *> &chain)
{
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

int TavixWindow::menuBarHeight() const
{
    const QWidget *bar = menuWidget();
    // With no menu bar, or a hidden one, content sizes equal window sizes.
    if (!bar || bar->isHidden())
        return 0;
    return bar->sizeHint().height();
}

int TavixWindow::Top() const
{
    return geometry().top();
}
int TavixWindow::Left() const
{
    return geometry().left();
}
int TavixWindow::Width() const
{
    return geometry().width();
}
int TavixWindow::Height() const
{
    return geometry().height() - menuBarHeight();
}
int TavixWindow::wholeHeight() const
{
    return geometry().height();
}

void TavixWindow::setTop(int top)
{
    QRect g = geometry();
    g.moveTop(top);
    setGeometry(g);
}

void TavixWindow::setLeft(int left)
{
    QRect g = geometry();
    g.moveLeft(left);
    setGeometry(g);
}

void TavixWindow::setWidth(int width)
{
    QRect g = geometry();
    g.setWidth(std::clamp(width, m_minimum.width(), m_maximum.width()));
    setGeometry(g);
}

void TavixWindow::setHeight(int height)
{
    QRect g = geometry();
    // The clamp applies to the content and the bar is added afterwards. Example: bar 24, content
    // limits 100 to 500, setHeight(600) gives a window 524 high, and Height() then reads 500.
    g.setHeight(std::clamp(height, m_minimum.height(), m_maximum.height()) + menuBarHeight());
    setGeometry(g);
}

void TavixWindow::setContentSizeLimits(QSize minimum, QSize maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    const int bar = menuBarHeight();
    setMinimumSize(minimum.width(), minimum.height() + bar);
    // With the default maximum of QWIDGETSIZE_MAX, adding the bar would go past Qt's largest size;
    // the min keeps it there.
    setMaximumSize(maximum.width(), std::min(maximum.height() + bar, QWIDGETSIZE_MAX));
}

void TavixWindow::setContentSize(QSize size)
{
    // Only the first call records the design height, so later calls resize without changing the
    // layout that the locks keep to.
    if (m_designHeight < 0)
        m_designHeight = size.height();
    resize(size.width(), size.height() + menuBarHeight());
}

} // namespace tavix
