#pragma once

#include "FakeSeams.h"
#include "TestDataFolder.h"

#include "catalogue/Window1.h"
#include "core/Module1.h"
#include "core/RowTableModel.h"
#include "prefs/prefModule.h"
#include "records/Window2.h"
#include "widgets/RowListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// A fresh data folder, scripted modal boxes and no windows, for one GUI test.
// Every window the test leaves behind, hidden or shown, the Help window and the
// small ones too, is destroyed without its close handler.
class WindowFixture
{
public:
    WindowFixture()
    {
        resetState();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<tavix::TavixWindow *>(widget))
                m_before.append(window);
        }
    }
    ~WindowFixture()
    {
        QList<QPointer<tavix::TavixWindow>> opened;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<tavix::TavixWindow *>(widget);
            if (window && !m_before.contains(window))
                opened.append(window);
        }
        for (const QPointer<tavix::TavixWindow> &window : std::as_const(opened))
            delete window.data();
        resetState();
    }

    // Starts the program as App::Event_Open does, with the given preferences
    // file (none for an empty text).
    tavix::Window1 *start(const QByteArray &prefs = {})
    {
        if (!prefs.isEmpty())
            folder.write(QStringLiteral("tavix.txt"), prefs);
        tavix::prefModule::loadPrefs();
        tavix::Window1 *window = tavix::Window1::instance();
        window->show();
        return window;
    }

    static QStringList column(const tavix::RowTableModel *model, int column)
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts.append(model->cellText(r, column));
        return texts;
    }

    static void select(tavix::RowListView *list, int row)
    {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    TestDataFolder folder;
    FakeSeams fakes;

private:
    static void resetState()
    {
        tavix::Module1::reset();
        tavix::prefModule::reset();
    }

    // The windows that were there before the test: not the test's to destroy.
    QList<QPointer<tavix::TavixWindow>> m_before;
};
