#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A temporary preferences folder for one test: XDG_CONFIG_HOME points at it
// while the object lives, so nothing touches the real home folder. The
// desktop's trash (under XDG_DATA_HOME) is a folder inside it too.
class TestDataFolder
{
public:
    TestDataFolder()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(sharePath()));
    }

    QString configPath() const { return m_dir.path(); }
    QString sharePath() const { return m_dir.path() + QStringLiteral("/share"); }
    // Where a file deleted to the trash lies, and the trash's note on it.
    QString trashedPath(const QString &name) const
    {
        return sharePath() + QStringLiteral("/Trash/files/") + name;
    }
    QString trashInfoPath(const QString &name) const
    {
        return sharePath() + QStringLiteral("/Trash/info/") + name + QStringLiteral(".trashinfo");
    }
    QString dataPath() const { return m_dir.path() + QStringLiteral("/Tavix"); }
    QString filePath(const QString &name) const { return dataPath() + u'/' + name; }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(dataPath());
        QFile file(filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    bool exists(const QString &name) const { return QFile::exists(filePath(name)); }

private:
    QTemporaryDir m_dir;
};
