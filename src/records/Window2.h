#pragma once

#include "widgets/DocumentFile.h"
#include "widgets/EditedRow.h"
#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavix {

class RowListView;
class RowTableModel;

// The Specific Topic window: the rows of the Topic named by Module1::MyTopic.
// Hidden, not closed, while the Topics window shows, and reused for the next Topic.
class Window2 final : public TavixWindow, public ImplicitInstance<Window2>
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 800;
    static constexpr int MaximumWidth = 800;
    static constexpr int MinimumHeight = 256;
    static constexpr int MaximumHeight = 32000;
    static constexpr int TextArea3MaxLength = 80;

    Window2();

    void Event_Open();
    void LoadTavix();
    void SaveTavix();
    void PrintSpecificTopicInformation();
    void AddMenuHandlers();
    // Title and captions from MyTopic and CH1 to CH4.
    void showTopic();

    void LB1_Change();
    void AddRow_Action();
    void MyUpdate_Action();
    void MyDelete_Action();
    void ShowTopics_Action();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    RowListView *LB1;
    QLineEdit *TextField1, *TextField2, *TextField4;
    QPlainTextEdit *TextField3;
    QLineEdit *FocusHere;
    QPushButton *AddRow, *MyUpdate, *MyDelete, *ShowTopics;

    RowTableModel *rowModel() const { return m_rows; }

signals:
    // "Topics" was pressed: the rows are saved and the Topic let go of, and
    // the Topics window is wanted in this window's place.
    void topicsWanted();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Event_Close();
    void clearFields();
    QStringList fieldTexts() const;
    // Reads the open Topic's rows into the list; keepingView keeps the
    // selected and the first visible row where they still are.
    void showRecords(bool keepingView);
    // Shows the record file as it is now when another program changed it and
    // this window holds no change of its own.
    void reloadIfChangedElsewhere();
    // Lets replace() put rows from the file into the list, which keeps its
    // place while the fields follow the row the user was editing.
    void showRowsFromElsewhere(const std::function<void()> &replace);
    // Offers the rows of the other versions of the Topic's file that the
    // list lacks, once the window shows the Topic.
    void offerOtherVersions();

    RowTableModel *m_rows;
    bool m_offerPending = false;
    // The open Topic's record file.
    DocumentFile m_records;
    EditedRow m_edited{{EditedRow::field(TextField1), EditedRow::field(TextField2),
                        EditedRow::field(TextField3), EditedRow::field(TextField4)}};
};

} // namespace tavix
