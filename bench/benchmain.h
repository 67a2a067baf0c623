#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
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

#ifdef Q_OS_LINUX
// A field of /proc/self/status, in KiB; -1 when it cannot be read.
inline qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak of the resident memory (VmHWM) at the present size.
inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
#endif
