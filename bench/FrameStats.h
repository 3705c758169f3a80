#pragma once

// What the screen benchmarks measure and how they print it: each frame's wall time
// and the main thread's CPU time (less sensitive to other work on the machine), their
// mean, 99th percentile and worst, and the process's peak resident memory. Every
// figure is also printed as a "result NAME=VALUE" line, from which the bench scripts
// take medians over several runs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace benchsupport {

inline double threadCpuMilliseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall and CPU time of one stretch of work on this thread.
class Stopwatch {
public:
    Stopwatch()
        : m_wall(std::chrono::steady_clock::now())
        , m_cpu(threadCpuMilliseconds())
    {
    }
    double wallMilliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
    }
    double cpuMilliseconds() const { return threadCpuMilliseconds() - m_cpu; }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

struct Summary {
    double mean { 0 };
    double p99 { 0 };
    double worst { 0 };
};

inline Summary summarize(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    s.mean = sum / static_cast<double>(values.size());
    // The nearest-rank percentile: the value that 99 % of the frames do not exceed.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
    s.p99 = values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
    s.worst = values.back();
    return s;
}

inline double peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

inline void result(const std::string& name, double value)
{
    std::printf("result %s=%.2f\n", name.c_str(), value);
}

// Frames of one motion: prints a summary line and the results NAME_mean_ms,
// NAME_p99_ms, NAME_worst_ms and their CPU counterparts.
class FrameLog {
public:
    void add(const Stopwatch& frame)
    {
        m_wall.push_back(frame.wallMilliseconds());
        m_cpu.push_back(frame.cpuMilliseconds());
    }
    size_t count() const { return m_wall.size(); }
    void print(const std::string& name, const std::string& goals) const
    {
        const Summary wall = summarize(m_wall);
        const Summary cpu = summarize(m_cpu);
        std::printf("%s: %zu frames, mean %.2f ms, p99 %.2f ms, worst %.2f ms (%s); main-thread CPU mean %.2f, p99 %.2f, worst %.2f ms\n",
            name.c_str(), m_wall.size(), wall.mean, wall.p99, wall.worst, goals.c_str(), cpu.mean, cpu.p99, cpu.worst);
        std::printf("  frames over 16 ms:");
        size_t over = 0;
        for (size_t i = 0; i < m_wall.size(); ++i) {
            if (m_wall[i] > 16 && ++over <= 12)
                std::printf(" #%zu %.1f", i, m_wall[i]);
        }
        std::printf("%s (%zu in all)\n", over > 12 ? " ..." : "", over);
        result(name + "_mean_ms", wall.mean);
        result(name + "_p99_ms", wall.p99);
        result(name + "_worst_ms", wall.worst);
        result(name + "_cpu_mean_ms", cpu.mean);
        result(name + "_cpu_p99_ms", cpu.p99);
        result(name + "_cpu_worst_ms", cpu.worst);
    }

private:
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

inline void printPeakMemory()
{
    const double peak = peakMemoryMiB();
    std::printf("peak memory: %.1f MiB\n", peak);
    result("peak_memory_mib", peak);
}

}
