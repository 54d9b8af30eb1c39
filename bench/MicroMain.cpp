// The main of kx_bench_micro (rows 1 to 4): Google Benchmark's own, run
// with the allocator held in one state for every repetition.
//
// With glibc's defaults a freed block larger than the mmap threshold goes
// back to the system at once, and the heap's top past the trim threshold
// too; the threshold itself moves up to the size of each such block freed
// so far. Whether an iteration's megabyte of fresh memory (pugixml's copy of
// the text and its node pages: about 950 pages) comes from the heap or as
// newly faulted pages thus depends on what ran in the process before, which
// the random interleaving of the repetitions changes from run to run: a
// repetition that faults took twice or more the time of one that does not,
// and the median went with the order. Both thresholds are fixed here past
// any block these benchmarks free, so that what an iteration frees stays in
// the heap for the next, as in a host that has been running: every
// repetition measures the work and none the first touch of its pages (the
// XML rows count their page faults per iteration to show it).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // 32 MiB: glibc's upper bound for the mmap threshold; trimming off.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, -1) != 1) {
        std::fputs("kx_bench_micro: the allocator's thresholds could not be set\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
