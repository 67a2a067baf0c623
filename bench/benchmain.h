#pragma once

#include <QApplication>
#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

// A benchmark main that first makes the application the window's widgets need.
#define VELTRANE_BENCHMARK_MAIN()                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }

// Where a benchmark keeps its files: a new folder named for it below VELTRANE_BENCH_DIR, or below
// the current folder, so that it measures the file system the user chose.
inline QString benchFolderPattern(const QString &benchmark)
{
    return qEnvironmentVariable("VELTRANE_BENCH_DIR", QDir::currentPath()) + QLatin1Char('/')
            + benchmark + QStringLiteral("-XXXXXX");
}
