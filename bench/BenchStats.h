#pragma once
// What the benchmarks that time one of our paths against a reference in the same iterations
// share: medians of per-iteration times (one slow iteration that neither side caused moves no
// figure), the loops that take them and their counters, page-fault counts, processor time, and
// the reference read of a range of a file.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace benchstats {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

inline double secondsBetween(Clock::time_point begin, Clock::time_point end)
{
    return std::chrono::duration<double>(end - begin).count();
}

// Medians of the seconds one run of ours and one run of the reference took, timed back to back in
// every iteration of the benchmark's state.
struct PairedSeconds
{
    double ours = 0;
    double reference = 0;
};

template <class State, class Ours, class Reference>
PairedSeconds timePaired(State& state, Ours&& ours, Reference&& reference)
{
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        ourTimes.push_back(secondsBetween(t0, t1));
        referenceTimes.push_back(secondsBetween(t1, t2));
    }
    return {median(std::move(ourTimes)), median(std::move(referenceTimes))};
}

// As timePaired, with `between` run untimed before each of the two timed runs (a frame's queues
// emptied, say): what it costs counts on neither side.
template <class State, class Between, class Ours, class Reference>
PairedSeconds timePairedAfter(State& state, Between&& between, Ours&& ours, Reference&& reference)
{
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        between();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        between();
        const auto t2 = Clock::now();
        reference();
        const auto t3 = Clock::now();
        ourTimes.push_back(secondsBetween(t0, t1));
        referenceTimes.push_back(secondsBetween(t2, t3));
    }
    return {median(std::move(ourTimes)), median(std::move(referenceTimes))};
}

// The counters of a paired timing: ours_us, reference_us and ratio (0 without a reference time).
template <class State>
void reportPaired(State& state, const PairedSeconds& t)
{
    state.counters["ours_us"] = t.ours * 1e6;
    state.counters["reference_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0;
}

// Page faults of the process so far: first touches of new memory, a large part of a load's cost.
inline long pageFaults()
{
    struct rusage usage;
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
}

// Processor seconds of the process so far, every thread's (a driver's workers too), user and
// system: less moved than the wall clock by other processes on a shared machine.
inline double processCpuSeconds()
{
    struct rusage usage;
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// pread() of bytes at offset of fd into `into`, in reads of at most `chunk` bytes (0: one read);
// false on an error or an early end of the file.
inline bool readRange(int fd, off_t offset, size_t bytes, size_t chunk, uint8_t* into)
{
    if (chunk == 0)
        chunk = bytes;
    size_t done = 0;
    while (done < bytes) {
        const size_t ask = std::min(bytes - done, chunk);
        const ssize_t got = ::pread(fd, into + done, ask, offset + static_cast<off_t>(done));
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace benchstats
