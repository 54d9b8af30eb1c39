#pragma once
// What the benchmark programs measure with: the clock both processes of a
// print benchmark share, the process's page faults, and the median of a
// run's figures.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kx_bench {

// std::chrono::steady_clock (CLOCK_MONOTONIC) in nanoseconds: a time taken
// in the printer's process compares with one taken in the host's.
inline std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The page faults this process has taken that needed no read from disk
// (first touches of fresh memory, mostly).
inline long MinorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// The median of the figures; 0 when there are none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace kx_bench
