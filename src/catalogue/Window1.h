#pragma once

#include "widgets/DocumentFile.h"
#include "widgets/EditedRow.h"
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
    void Event_Moved();
    void Event_Resized();
    void clearSelectionAndFields();
    QStringList fieldTexts() const;
    // Shows the catalogue as it is now when another program changed it and
    // this window holds no change of its own.
    void reloadIfChangedElsewhere();
    // Lets replace() put Topics from the file into the list, which keeps its
    // place while the fields follow the Topic the user was editing.
    void showTopicsFromElsewhere(const std::function<void()> &replace);
    // Offers the Topics of the other versions of the catalogue file that the
    // list lacks, once the window shows the list.
    void offerOtherVersions();

    RowTableModel *m_topics;
    // The position applied while opening: Qt reports it as a move only when
    // the window is first shown, and it must not replace the stored one.
    std::optional<QPoint> m_openingPosition;
    DocumentFile m_catalogue;
    EditedRow m_edited{{EditedRow::field(TextField1), EditedRow::field(TextField2),
                        EditedRow::field(TextField3), EditedRow::field(TextField4),
                        EditedRow::field(TextField5)}};
};

} // namespace tavix
