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
#include <QPushButton>
#include <QtTest>

// A fresh data folder, scripted modal boxes and no windows, for one GUI test.
// The windows a test leaves behind are destroyed without their close handlers.
class WindowFixture
{
public:
    WindowFixture() { resetState(); }
    ~WindowFixture()
    {
        delete tavix::Window1::existing();
        delete tavix::Window2::existing();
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
        using namespace tavix;
        Module1::clearTopic();
        Module1::IamOpeningFlag = false;
        prefModule::gDirectives = {prefModule::directiveClass{}};
        prefModule::Window1Top = prefModule::Window1Left = 0;
        prefModule::Window1Width = prefModule::Window1Height = 0;
        prefModule::Window2Top = prefModule::Window2Left = 0;
        prefModule::Window2Width = prefModule::Window2Height = 0;
    }
};
