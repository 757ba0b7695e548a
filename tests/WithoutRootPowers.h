#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

// Root passes every permission check that a user meets: runs the named test
// function (with its data tag, "function:tag") again in a child process held
// to the permissions, and fails where the child fails. bounding names the
// powers taken away, as setpriv's --bounding-set reads them. With
// wholeRun, a child that skipped anything fails too.
inline void rerunWithoutRootPowers(const QString &function,
                                   const QString &bounding = QStringLiteral("-all"),
                                   bool wholeRun = false)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--inh-caps=-all"), QStringLiteral("--bounding-set=") + bounding,
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(), function});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray said = child.readAll();
    if (said.contains("setpriv:"))
        QSKIP(qPrintable(QString::fromLocal8Bit(said)));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
    if (wholeRun)
        QVERIFY2(!said.contains("SKIP"), said.constData());
}
