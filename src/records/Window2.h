#pragma once

#include "core/FileResult.h"
#include "core/FileStamp.h"
#include "core/RowTable.h"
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

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Event_Close();
    // Writes the rows; the file it was for goes to *path (left alone when no
    // Topic is open, which saves nothing).
    FileResult saveRows(QString *path);
    // Tells that the rows could not be saved: in a box, or, with nobody to
    // answer one, on the error output after writing them to a rescue file.
    void tellUnsaved(const QString &path, const QString &error);
    // Saves before the window is left. When that fails, the user chooses
    // between trying again and going on without the rows; the window stays
    // with them until then.
    void saveBeforeLeaving();
    void clearFields();
    QStringList fieldTexts() const;
    // Reads the open Topic's rows into the list, noting how its file was and
    // telling when it could not be read; keepingView keeps the selected and
    // the first visible row where they still are.
    void showRecords(bool keepingView);
    // Whether the rows changed here since they were last read or saved.
    bool holdsOwnChanges() const;
    // Shows the record file as it is now when another program changed it and
    // this window holds no change of its own.
    void reloadIfChangedElsewhere();

    RowTableModel *m_rows;
    // How reading the open Topic's record file went: a file that exists but
    // could not be read is never overwritten with what this window holds.
    FileResult m_recordsRead;
    // The open Topic's record file, and how it was when last read or saved:
    // another program's write since then is never lost by a save.
    QString m_recordsPath;
    FileStamp m_recordsStamp;
    quint64 m_savedRevision = 0;
};

} // namespace tavix
