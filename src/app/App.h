#pragma once

#include <QObject>

namespace tavix {

// The application object: reads the preferences and opens the Topics window
// once the event loop runs.
class App final : public QObject
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);

    void Event_Open();
};

} // namespace tavix
