// Shared pieces of the benchmark programs: an offscreen Qt application with a chosen
// screen size, and a reporter that remembers each benchmark's time so a program can
// print ratios measured in the same run.
#pragma once

#include <QApplication>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include <map>
#include <memory>
#include <string>

// Points Qt's offscreen platform at a one-screen configuration of the given size.
// Call before the QApplication is made; the returned directory must outlive it.
inline std::unique_ptr<QTemporaryDir> useOffscreenScreen(int width, int height)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->path() + QStringLiteral("/screen.json");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    return dir;
}

// Copies one full frame of `src` per iteration: the yardstick the other figures are
// given against.
inline void copyFullFrame(benchmark::State &state, const QImage &src)
{
    std::vector<uchar> dst(size_t(src.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(dst.data(), src.constBits(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    // The same in CPU time of the benchmark's thread: steadier than wall time on a
    // machine whose cores other jobs share.
    std::map<std::string, double> cpuNsPerIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                const double unit = r.time_unit == benchmark::kMillisecond   ? 1e6
                                    : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                             : 1.0;
                nsPerIteration[r.benchmark_name()] = r.GetAdjustedRealTime() * unit;
                cpuNsPerIteration[r.benchmark_name()] = r.GetAdjustedCPUTime() * unit;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double get(const std::string &prefix) const { return find(nsPerIteration, prefix); }
    double getCpu(const std::string &prefix) const { return find(cpuNsPerIteration, prefix); }
    static double find(const std::map<std::string, double> &times, const std::string &prefix)
    {
        for (const auto &[name, ns] : times)
            if (name.rfind(prefix, 0) == 0)
                return ns;
        return 0;
    }
    // The same as ratio, in CPU time.
    void cpuRatio(const char *label, const std::string &a, const std::string &b, const char *target) const
    {
        const double na = getCpu(a), nb = getCpu(b);
        std::printf("RATIO %-44s %10.4f   (%s; CPU time %.1f us / %.1f us)\n", label, nb > 0 ? na / nb : 0.0, target,
                    na / 1e3, nb / 1e3);
    }
    // Prints "label: a / b = ratio (target)" for two benchmarks of this run.
    void ratio(const char *label, const std::string &a, const std::string &b, const char *target) const
    {
        const double na = get(a), nb = get(b);
        std::printf("RATIO %-44s %10.4f   (%s; %.1f us / %.1f us)\n", label, nb > 0 ? na / nb : 0.0, target,
                    na / 1e3, nb / 1e3);
    }
};
