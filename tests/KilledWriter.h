#pragma once
// A writer process killed with SIGKILL at a random point of its writes, for the tests of stores
// that must survive it. A round forks a child that writes generation `first`, `first + 1`, ...
// (write(g) false ends it with status 2); once the first is whole it tells the parent how long
// that took, and the parent kills it somewhere within about three such writes, often inside one.
// The child gives up by itself after ten seconds, should the parent be gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace killedwriter {

// One round; fatal failures when the child failed before its first whole write or ended by
// itself. On return the child is gone and generation `first` was written whole.
template <class Write>
void killAWriter(uint32_t first, std::mt19937& random, Write write)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t g = first;; ++g) {
            if (!write(g))
                _exit(2);
            if (g == first) {
                const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
                if (::write(report[1], &us, sizeof us) != ssize_t(sizeof us))
                    _exit(3);
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
                _exit(0);
        }
    }
    close(report[1]);
    int64_t us = 0;
    const bool reported = read(report[0], &us, sizeof us) == ssize_t(sizeof us);
    close(report[0]);
    if (reported)
        usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, 3 * us)(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(reported) << "the writer failed before its first write";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
}

} // namespace killedwriter
