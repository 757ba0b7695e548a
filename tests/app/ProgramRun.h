#pragma once

#include "TestDataFolder.h"

#include <QProcess>
#include <QtTest>

// Starts the real program (TAVIX_BINARY) offscreen on the test's data folder
// and ends it with SIGTERM after a while. The test fails unless the program
// was still running before the signal (it may be sitting in a message box)
// and then ended on it normally with the exit code 0. What the program wrote
// to its output and error output is appended to output.
inline void runProgramUntilSigterm(const TestDataFolder &folder, QString &output)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.configPath());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TAVIX_BINARY), {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const auto said = [&](const char *what) {
        output += QString::fromLocal8Bit(program.readAll());
        return QString::fromLatin1(what) + QStringLiteral(", saying:\n") + output;
    };

    QVERIFY2(!program.waitForFinished(2000), qPrintable(said("ended by itself")));
    program.terminate();
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    QVERIFY2(ended, qPrintable(said("did not end on SIGTERM")));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(said("crashed")));
    QVERIFY2(program.exitCode() == 0, qPrintable(said("ended with an error code")));
    said("");
}
