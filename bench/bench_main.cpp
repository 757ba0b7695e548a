// The benchmarks of scripts/bench: each figure of the program measured side
// by side with its reference in the same run, then one table of them all.

#include "BenchData.h"
#include "FigureTable.h"

#include <QApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // tavix_bench --workload FOLDER: only writes the files, for profiling by hand.
    if (argc == 3 && qstrcmp(argv[1], "--workload") == 0)
        return tavix::bench::BenchData::writeWorkload(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::cerr << "Writing the workload..." << std::endl;
    tavix::bench::BenchData data;
    tavix::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << '\n';
    const bool pass = reporter.printTable(std::cout);
    benchmark::Shutdown();
    return pass ? 0 : 1;
}
