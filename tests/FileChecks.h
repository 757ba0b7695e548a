#pragma once

#include "core/FileResult.h"

#include <QtTest>

// Checks that a load or a save went well, and otherwise fails the test with
// the message the user would have been shown.
#define VERIFY_DONE(fileResult)                                                                    \
    do {                                                                                           \
        const tavix::FileResult done_ = (fileResult);                                              \
        QVERIFY2(done_.ok(), qPrintable(QStringLiteral("failed: ") + done_.error()));              \
    } while (false)
