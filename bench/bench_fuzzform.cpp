// What one input of the window fuzzer costs: one 64×48 overlay put back to a fresh
// lesson before each input, against a new 800×600 window built for every input (how the
// fuzzer ran before), on the same inputs. A process has one screen configuration, so
// the second way runs in a child process started by this one.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Inputs = std::vector<std::vector<uint8_t>>;

// The same bytes every run: lengths drawn from [minLength, maxLength].
Inputs makeInputs(std::size_t count, std::size_t minLength, std::size_t maxLength, unsigned seed)
{
    std::mt19937 random(seed);
    Inputs inputs(count);
    for (auto &input : inputs) {
        input.resize(minLength + random() % (maxLength - minLength + 1));
        for (auto &byte : input)
            byte = uint8_t(random());
    }
    return inputs;
}

// Each input once: both ways run exactly the same inputs.
void registerInputs(const char *name, const Inputs &inputs)
{
    benchmark::RegisterBenchmark(name,
                                 [&inputs](benchmark::State &state) {
                                     std::size_t i = 0;
                                     for (auto _ : state) {
                                         const auto &input = inputs[i++ % inputs.size()];
                                         LLVMFuzzerTestOneInput(input.data(), input.size());
                                     }
                                 })
        ->Iterations(benchmark::IterationCount(inputs.size()))
        ->Unit(benchmark::kMicrosecond);
}

const char kOneWindowPerInput[] = "--one-window-per-input";

} // namespace

int main(int argc, char **argv)
{
    const bool before = argc > 1 && std::strcmp(argv[1], kOneWindowPerInput) == 0;
    QStringList childArguments{QString::fromLatin1(kOneWindowPerInput)};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kOneWindowPerInput) != 0)
            childArguments << QString::fromLocal8Bit(argv[i]);
    if (before) {
        qputenv("QUORVEL_FUZZ_FRESH_FORM", "1");
        qputenv("QUORVEL_FUZZ_SCREEN", "800x600");
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    // Inputs of up to 128 bytes, as the fuzzer tries in its first minutes, and inputs of
    // 1 KiB, each reaching the limit of 400 steps.
    const Inputs shortInputs = makeInputs(1000, 1, 128, 1);
    const Inputs longInputs = makeInputs(100, 1024, 1024, 2);
    registerInputs("BM_ShortInputs", shortInputs);
    registerInputs("BM_LongInputs", longInputs);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (before) {
        for (const char *name : {"BM_ShortInputs", "BM_LongInputs"})
            std::printf("BEFORE %s %.1f\n", name, reporter.getCpu(name));
        return 0;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), childArguments);
    child.waitForFinished(-1);
    std::map<std::string, double> beforeNs;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // The console table's colour codes may run into the line.
        const QList<QByteArray> f = line.mid(std::max<qsizetype>(0, line.indexOf("BEFORE "))).split(' ');
        if (f.size() == 3 && f[0] == "BEFORE")
            beforeNs[f[1].toStdString()] = f[2].toDouble();
    }
    for (const auto &[name, label] : {std::pair<const char *, const char *>{"BM_ShortInputs", "inputs <= 128 B"},
                                      {"BM_LongInputs", "inputs of 1 KiB"}}) {
        const double was = beforeNs[name], now = reporter.getCpu(name);
        std::printf("RATIO %-44s %10.4f   (%s; CPU time %.1f us / %.1f us)\n",
                    (std::string("window fuzz input, before / now, ") + label).c_str(), now > 0 ? was / now : 0.0,
                    "target >= 100", was / 1e3, now / 1e3);
    }
    return 0;
}
