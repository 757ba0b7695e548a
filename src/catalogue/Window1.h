#pragma once

#include "core/FileResult.h"
#include "core/FileStamp.h"
#include "core/RowTable.h"
#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

#include <QPoint>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavix {

class RowListView;
class RowTableModel;

// The Topics window: the catalogue of Topics, the fields to edit them and the
// way into a Topic.
class Window1 final : public TavixWindow, public ImplicitInstance<Window1>
{
    Q_OBJECT

public:
    Window1();

    void Event_Open();
    void LoadTavixTopics();
    void SaveTavixTopics();
    void PrintTopicInformation();
    void AddMenuHandlers();
    void Event_EnableMenuItems();

    void LB1_Change();
    void LB1_DoubleClick();
    void AddTopic_Action();
    void MyUpdate_Action();
    void MyDelete_Action();
    void UseTopic_Action();
    void MyQuit_Action();

    RowListView *LB1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLabel *Label6, *Label7, *Label8, *Label9, *Label10;
    QLineEdit *TextField1, *TextField2, *TextField3, *TextField4, *TextField5;
    QLineEdit *FocusHere;
    QPushButton *AddTopic, *MyUpdate, *UseTopic, *MyDelete, *MyQuit;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The names of the Topics in the list, as the record files know them.
    QStringList topicNames() const;
    void Event_Close();
    FileResult saveTopics();
    void tellUnsaved(const QString &error);
    // Saves before the list is given up, by Use or by the window's close.
    // When that fails, the user chooses between trying again and going on
    // without the changes; the window stays with them until then.
    void saveBeforeLeaving();
    void Event_Moved();
    void Event_Resized();
    void clearSelectionAndFields();
    QStringList fieldTexts() const;
    // Reads the catalogue, noting how its file was and telling when it could
    // not be read.
    RowTable readCatalogue();
    // Whether the Topics changed here since they were last read or saved.
    bool holdsOwnChanges() const;
    // Shows the catalogue as it is now when another program changed it and
    // this window holds no change of its own.
    void reloadIfChangedElsewhere();

    RowTableModel *m_topics;
    // The position applied while opening: Qt reports it as a move only when
    // the window is first shown, and it must not replace the stored one.
    std::optional<QPoint> m_openingPosition;
    // How reading the catalogue went: a catalogue that exists but could not
    // be read is never overwritten.
    FileResult m_catalogueRead;
    // The user chose to go on without the changes the catalogue could not take.
    bool m_changesGivenUp = false;
    // How the catalogue file was when last read or saved: another program's
    // write since then is never lost by a save.
    FileStamp m_catalogueStamp;
    quint64 m_savedRevision = 0;
};

} // namespace tavix
