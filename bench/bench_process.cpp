// Whole processes: start-up time and peak memory.

#include "BenchData.h"
#include "Measure.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace tavix::bench {

namespace {

struct ProcessRun
{
    double seconds = 0; // from the start until the first line arrived
    std::string line;   // that line, without its line end; empty when none came
};

// Starts a program with extra environment variables and waits for the first
// line of its standard output (at most a minute), then for its end.
ProcessRun runUntilFirstLine(const char *program, const std::vector<std::string> &args,
                             const std::map<std::string, std::string> &extraEnvironment)
{
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!extraEnvironment.count(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    }
    for (const auto &[name, value] : extraEnvironment)
        environment.push_back(name + '=' + value);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "Cannot start %s\n", program);
        std::abort();
    }
    ::close(fds[1]);
    std::string output;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, size_t(n));
        if (const auto end = output.find('\n'); end != std::string::npos) {
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.line = output.substr(0, end);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double timeToShown(benchmark::State &state, const char *program)
{
    // The probe ends the program without a quit, which leaves its lock file
    // behind; a start after a quit finds none.
    QFile::remove(BenchData::get().diskConfig() + QStringLiteral("/Tavix/tavix.lock"));
    const ProcessRun run = runUntilFirstLine(
        program, {},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"TAVIX_STARTUP_PROBE", "1"},
         {"XDG_CONFIG_HOME", QFile::encodeName(BenchData::get().diskConfig()).toStdString()}});
    if (run.line != "shown")
        state.SkipWithError("the window was never shown");
    return run.seconds;
}

void startUpBenchmark(benchmark::State &state, const char *ours, const char *reference)
{
    // Once each untimed, so both start with their libraries in the page cache.
    timeToShown(state, ours);
    timeToShown(state, reference);
    measurePair(
        state, [&] { return timeToShown(state, ours); },
        [&] { return timeToShown(state, reference); });
}

void BM_StartUp(benchmark::State &state)
{
    startUpBenchmark(state, TAVIX_PROGRAM, TAVIX_BARE_WINDOW_PROGRAM);
}

// What the first line of text costs any Qt program: the font set-up.
void BM_StartUpOneLabel(benchmark::State &state)
{
    startUpBenchmark(state, TAVIX_LABEL_WINDOW_PROGRAM, TAVIX_BARE_WINDOW_PROGRAM);
}

void BM_StartUpOverOneLabel(benchmark::State &state)
{
    startUpBenchmark(state, TAVIX_PROGRAM, TAVIX_LABEL_WINDOW_PROGRAM);
}

// What a window with a menu bar costs any Qt program that links the Qt
// libraries for printing and networking: loading and binding them, and the
// image plugins the menu bar's style icons load.
void BM_StartUpMenuWindow(benchmark::State &state)
{
    startUpBenchmark(state, TAVIX_MENU_WINDOW_PROGRAM, TAVIX_BARE_WINDOW_PROGRAM);
}

void BM_StartUpOverMenuWindow(benchmark::State &state)
{
    startUpBenchmark(state, TAVIX_PROGRAM, TAVIX_MENU_WINDOW_PROGRAM);
}

double peakKilobytes(benchmark::State &state, const QString &topic)
{
    const ProcessRun run = runUntilFirstLine(
        TAVIX_RSS_PROBE_PROGRAM, {topic.toStdString()},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"XDG_CONFIG_HOME", QFile::encodeName(BenchData::get().diskConfig()).toStdString()}});
    if (run.line.rfind("VmHWM ", 0) != 0) {
        state.SkipWithError("the memory probe gave no figure");
        return 0;
    }
    return std::stod(run.line.substr(6));
}

// Peak memory with the Topic open above that with an empty Topic, against the
// size of the Topic's file.
void BM_PeakMemory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double above = 0;
    for (auto _ : state) {
        const double empty = peakKilobytes(state, BenchData::emptyTopic());
        const double full = peakKilobytes(state, BenchData::rowsTopic(rows));
        above = (full - empty) * 1024;
        state.SetIterationTime(1);
    }
    reportPair(state, above, double(BenchData::get().fileSize(rows)));
}

// A step of tavix_topic_probe in a fresh process: its "name value" pairs.
std::map<std::string, double> probe(benchmark::State &state, const char *step,
                                    const std::string &argument)
{
    const ProcessRun run = runUntilFirstLine(
        TAVIX_TOPIC_PROBE_PROGRAM, {step, argument},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"XDG_CONFIG_HOME", QFile::encodeName(BenchData::get().diskConfig()).toStdString()}});
    std::map<std::string, double> values;
    std::istringstream words(run.line);
    std::string name;
    double value = 0;
    while (words >> name >> value)
        values[name] = value;
    if (!values.count(step))
        state.SkipWithError("the probe gave no figure");
    return values;
}

std::string recordFile(int rows)
{
    return QFile::encodeName(BenchData::get().diskConfig() + QStringLiteral("/Tavix/") +
                             BenchData::rowsTopic(rows) + QStringLiteral(".txt"))
        .toStdString();
}

// A Topic opened as "Use" does, in a process that has never touched that
// memory, against a process that reads the file of state.range(0) rows into
// fresh memory and finds every separator.
void measureFreshOpen(benchmark::State &state, const QString &topic)
{
    measurePair(
        state, [&] { return probe(state, "open", topic.toStdString())["open"]; },
        [&] { return probe(state, "scan", recordFile(int(state.range(0))))["scan"]; });
}

void BM_FreshOpen(benchmark::State &state)
{
    measureFreshOpen(state, BenchData::rowsTopic(int(state.range(0))));
}

// An empty Topic against the same reference: what the window, its list and
// its first paint take before any row.
void BM_FreshOpenEmpty(benchmark::State &state)
{
    measureFreshOpen(state, BenchData::emptyTopic());
}

// The peak memory of that process above one that opens an empty Topic,
// against the file's size.
void BM_FreshPeakMemory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double above = 0;
    for (auto _ : state) {
        const double empty = probe(state, "open", BenchData::emptyTopic().toStdString())["hwm"];
        const double full = probe(state, "open", BenchData::rowsTopic(rows).toStdString())["hwm"];
        above = (full - empty) * 1024;
        state.SetIterationTime(1);
    }
    reportPair(state, above, double(BenchData::get().fileSize(rows)));
}

// How much the peak memory grew in each heading sort run by BM_FreshSort,
// for BM_FreshSortMemory: one run gives both figures.
std::vector<double> s_sortGrowth;

// A probe step that times its reference itself ("ref"): one fresh process
// per iteration, its figures averaged.
std::map<std::string, double> probeWithReference(benchmark::State &state, const char *step)
{
    const std::string topic = BenchData::rowsTopic(int(state.range(0))).toStdString();
    double ours = 0;
    double reference = 0;
    std::map<std::string, double> run;
    for (auto _ : state) {
        run = probe(state, step, topic);
        ours += run[step];
        reference += run["ref"];
        state.SetIterationTime(run[step] + run["ref"]);
    }
    const auto n = double(state.iterations());
    reportPair(state, ours / n, reference / n);
    return run;
}

// The first heading click of a freshly opened Topic until repainted,
// against std::sort of the row indexes on keys made beforehand, in the same
// process.
void BM_FreshSort(benchmark::State &state)
{
    s_sortGrowth.push_back(probeWithReference(state, "sort")["grow"] * 1024);
}

void BM_FreshSortMemory(benchmark::State &state)
{
    double growth = 0;
    for (auto _ : state) {
        if (s_sortGrowth.empty()) {
            state.SkipWithError("run with BM_FreshSort");
            break;
        }
        growth = s_sortGrowth.front();
        s_sortGrowth.erase(s_sortGrowth.begin());
        state.SetIterationTime(1);
    }
    reportPair(state, growth, double(BenchData::get().fileSize(int(state.range(0)))));
}

// One row changed, then the close box, which saves; against one write(2)
// of the same bytes and fdatasync, in the same process.
void BM_FreshSave(benchmark::State &state)
{
    probeWithReference(state, "save");
}

} // namespace

BENCHMARK(BM_StartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpOneLabel)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpOverOneLabel)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpMenuWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpOverMenuWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(100000)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FreshOpen)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshOpenEmpty)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshPeakMemory)->Arg(1000000)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FreshSort)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshSortMemory)->Arg(1000000)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FreshSave)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace tavix::bench
