// Saves the catalogue, a record file and the preferences over and over, each
// round with the next generation's content, until it is killed.
// Usage: tst_crashsafe_child <first generation> [once]
// With "once" it saves that generation and ends.
#include "tst_crashsafe_content.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    // Tells the test that saving starts now, so its kills fall among the saves
    // however slowly this program started.
    std::puts("saving");
    std::fflush(stdout);
    const bool once = argc > 2 && std::strcmp(argv[2], "once") == 0;
    for (qint64 generation = std::atoll(argv[1]);; ++generation) {
        const tavix::RowTable topics = crashsafe::table(generation, tavix::CatalogueColumns);
        const tavix::RowTable rows = crashsafe::table(generation, tavix::RecordColumns);
        crashsafe::setWindow1(generation);
        tavix::FileResult saved = tavix::saveCatalogue(topics);
        if (saved.ok())
            saved = tavix::saveRecords(QString::fromLatin1(crashsafe::RecordTopic), rows);
        if (saved.ok())
            saved = tavix::prefModule::savePrefs(crashsafe::window2(generation));
        if (!saved.ok()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
            return 1;
        }
        if (once)
            return 0;
    }
}
