#pragma once

#include "core/RowTable.h"

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace tavix::bench {

// The files every benchmark works on, made once per run: a preferences
// folder on disk with a catalogue of 1,000 Topics and the record files of
// the Topics "Rows1000", "Rows100000", "Rows1000000" and "Empty", and, where
// the machine has one, a second preferences folder in memory (tmpfs).
class BenchData
{
public:
    BenchData();
    ~BenchData();

    // Writes the catalogue and the record files into the data folder of a
    // preferences folder (its "Tavix" child), for profiling by hand.
    static bool writeWorkload(const QString &config);

    static BenchData &get();

    static QString rowsTopic(int rows) { return QStringLiteral("Rows%1").arg(rows); }
    static QString emptyTopic() { return QStringLiteral("Empty"); }

    QString diskConfig() const { return m_disk.path(); }
    // Empty when there is no tmpfs to write to.
    QString memoryConfig() const { return m_memory ? m_memory->path() : QString(); }

    // Points XDG_CONFIG_HOME at a folder (the program forms its paths afresh each time).
    static void useConfig(const QString &folder);

    // The rows of rowsTopic(rows) as the program loads them.
    const RowTable &rows(int rows);
    qint64 fileSize(int rows) const;

private:
    QTemporaryDir m_disk;
    std::unique_ptr<QTemporaryDir> m_memory;
    std::map<int, RowTable> m_rows;
};

} // namespace tavix::bench
