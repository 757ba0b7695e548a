#pragma once

#include "printing/PrinterDialog.h"
#include "widgets/Seams.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Scripted stand-ins for the modal boxes, the keyboard, the screen and the
// system's URL handler. Installed for the object's lifetime.
class FakeSeams final : public tavix::MessageBoxes,
                        public tavix::KeyboardState,
                        public tavix::ScreenInfo,
                        public tavix::UrlOpener,
                        public tavix::PrinterDialog
{
public:
    FakeSeams()
    {
        tavix::seams::setMessageBoxes(this);
        tavix::seams::setKeyboard(this);
        tavix::seams::setScreen(this);
        tavix::seams::setUrls(this);
        tavix::seams::setPrinterDialog(this);
    }
    ~FakeSeams() override
    {
        tavix::seams::setMessageBoxes(nullptr);
        tavix::seams::setKeyboard(nullptr);
        tavix::seams::setScreen(nullptr);
        tavix::seams::setUrls(nullptr);
        tavix::seams::setPrinterDialog(nullptr);
    }

    void message(const QString &text) override { messages.append(text); }
    bool confirm(const QString &text) override
    {
        confirmations.append(text);
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    // Unscripted, the box is answered with proceed, so a test that did not
    // expect it cannot wait on a hold answer that is asked again.
    bool choose(const QString &text, const QString &hold, const QString &proceed) override
    {
        choices.append(text);
        choiceButtons.append({hold, proceed});
        if (whileChoosing)
            whileChoosing();
        return choiceAnswers.isEmpty() ? true : choiceAnswers.takeFirst();
    }
    // Unscripted, the box is answered with the other button, which changes nothing.
    bool ask(const QString &text, const QString &defaultButton, const QString &otherButton) override
    {
        asks.append(text);
        askButtons.append({defaultButton, otherButton});
        return askAnswers.isEmpty() ? false : askAnswers.takeFirst();
    }
    void beep() override { ++beeps; }
    bool shiftDown() override { return shift; }
    int availableHeight() override { return screenHeight; }
    void openUrl(const QUrl &url) override { openedUrls.append(url); }
    // The print dialog, cancelled: what is printed is checked in the printing tests.
    std::unique_ptr<tavix::PrintSurface> open(const QString &documentName) override
    {
        ++printDialogs;
        printDocuments.append(documentName);
        return nullptr;
    }

    QStringList messages;                // every plain message shown, in order
    QStringList confirmations;           // every question asked, in order
    QList<bool> confirmAnswers;          // answers to give, in order; Cancel when empty
    QStringList choices;                 // every two-button question asked, in order
    QList<QStringList> choiceButtons;    // its hold and proceed captions
    QList<bool> choiceAnswers;           // true for proceed, in order; proceed when empty
    std::function<void()> whileChoosing; // what the user does while the box is up
    QStringList asks;                    // every question with a default button, in order
    QList<QStringList> askButtons;       // its default and other captions
    QList<bool> askAnswers; // true for the default button, in order; the other when empty
    int beeps = 0;
    bool shift = false;
    int screenHeight = 1000;
    QList<QUrl> openedUrls;
    int printDialogs = 0;
    QStringList printDocuments; // the document name of every print job asked for
};
