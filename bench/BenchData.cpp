/*
 * Builds the files every benchmark reads, once per run. It makes a temporary preferences folder
 * under TAVIX_BENCH_DIR, or under the system temp folder when that variable is empty, and a second
 * one under /dev/shm when that is tmpfs. writeWorkload fills each folder. The constructor
 * registers the instance for get(), exits with status 2 on any setup failure, and leaves
 * XDG_CONFIG_HOME pointing at the disk folder. rows() loads each table once and caches it.
 */
#include "BenchData.h"

#include "Workload.h"

#include "catalogue/CatalogueFile.h"
#include "core/TextFile.h"
#include "records/RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

#include <cstdio>
#include <cstdlib>

namespace tavix::bench {

namespace {

// Set by the constructor and cleared by the destructor, so get() may only be called while a
// BenchData exists.
BenchData *s_data = nullptr;

// Compared with the f_type that statfs reports for /dev/shm, to decide whether an in-memory folder
// can be made there.
constexpr long TmpfsMagic = 0x01021994;

QString benchTempRoot()
{
    const QString root = qEnvironmentVariable("TAVIX_BENCH_DIR");
    return root.isEmpty() ? QDir::tempPath() : root;
}

bool write(const QString &path, const QByteArray &bytes)
{
    const FileResult written = writeFileAtomically(path, bytes);
    if (!written.ok())
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(path),
                     qPrintable(written.error()));
    return written.ok();
}

} // namespace

BenchData::BenchData() : m_disk(benchTempRoot() + QStringLiteral("/tavix-bench-XXXXXX"))
{
    s_data = this;
    if (!m_disk.isValid()) {
        std::fprintf(stderr, "Cannot make a folder in %s\n", qPrintable(benchTempRoot()));
        std::exit(2);
    }
    struct statfs fs
    {
    };
    // If statfs fails or the type differs, m_memory stays null, so memoryConfig() is empty and the
    // in-memory benchmarks skip themselves.
    if (statfs("/dev/shm", &fs) == 0 && long(fs.f_type) == TmpfsMagic) {
        m_memory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tavix-bench-XXXXXX"));
        if (!m_memory->isValid())
            m_memory.reset();
    }

    for (const QString &config : {diskConfig(), memoryConfig()}) {
        // An empty memoryConfig() is passed over, so no files are written under a relative
        // "/Tavix/" path.
        if (!config.isEmpty() && !writeWorkload(config))
            std::exit(2);
    }
    useConfig(diskConfig());
}

bool BenchData::writeWorkload(const QString &config)
{
    Workload workload;
    QStringList first;
    for (const int rows : {1000, 100000, 1000000})
        first.append(rowsTopic(rows));
    first.append(emptyTopic());
    const QString folder = config + QStringLiteral("/Tavix/");
    if (!write(folder + QStringLiteral("tavixtopics.txt"), workload.catalogue(1000, first)) ||
        !write(folder + emptyTopic() + QStringLiteral(".txt"), {}))
        return false;
    for (const int rows : {1000, 100000, 1000000}) {
        if (!write(folder + rowsTopic(rows) + QStringLiteral(".txt"), workload.recordFile(rows)))
            return false;
    }
    return true;
}

BenchData::~BenchData()
{
    s_data = nullptr;
}

BenchData &BenchData::get()
{
    return *s_data;
}

void BenchData::useConfig(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

const RowTable &BenchData::rows(int rows)
{
    auto it = m_rows.find(rows);
    // The first request for a row count loads the file and stores its value. Later calls return
    // the stored table, and the reference stays valid because std::map does not move existing
    // nodes on insert.
    if (it == m_rows.end())
        it = m_rows.emplace(rows, loadRecords(rowsTopic(rows)).value).first;
    return it->second;
}

qint64 BenchData::fileSize(int rows) const
{
    // Reads the disk copy. Both folders hold the same bytes, because each writeWorkload call
    // starts a fresh Workload with the default seed.
    return QFileInfo(diskConfig() + QStringLiteral("/Tavix/") + rowsTopic(rows) +
                     QStringLiteral(".txt"))
        .size();
}

} // namespace tavix::bench
