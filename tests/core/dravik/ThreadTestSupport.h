#pragma once
// Helpers that keep the threading tests bounded: a failing test fails instead of hanging.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/nuvoset/Platform.h"

namespace dravik_test {

using Clock = std::chrono::steady_clock;

// Generous limit for something that should happen at once; only a fault comes near it.
const long kPatienceMs = 5000;

inline long millisecondsSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Polls a state that no event reports (a waiter count, a flag of another thread) until it
// holds or the limit passes.
inline bool eventually(const std::function<bool()>& condition, long ms = kPatienceMs)
{
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Runs `body` on a helper thread. When it has not returned within the limit (a deadlock) the
// test process ends with a failure, since the stuck thread cannot be cleaned up.
inline void finishesWithin(const char* what, long ms, const std::function<void()>& body)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread helper([shared, body] {
        body();
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    const bool finished = shared->done.wait_for(lock, std::chrono::milliseconds(ms),
                                                [&] { return shared->finished; });
    if (!finished) {
        std::fprintf(stderr, "FATAL: %s did not finish within %ld ms (deadlock)\n", what, ms);
        std::fflush(stderr);
        std::_Exit(1);
    }
    lock.unlock();
    helper.join();
}

// Collects the platform diagnoses made while it lives (one capture at a time).
class DiagnosisCapture
{
public:
    DiagnosisCapture()
    {
        std::lock_guard<std::mutex> guard(mutex());
        recorded().clear();
        previous = nuvo::Platform::setDiagnosisHandler(&DiagnosisCapture::record);
    }
    ~DiagnosisCapture() { nuvo::Platform::setDiagnosisHandler(previous); }

    std::vector<std::string> messages() const
    {
        std::lock_guard<std::mutex> guard(mutex());
        return recorded();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& recorded()
    {
        static std::vector<std::string> r;
        return r;
    }
    static void record(nuvo::ErrorLevel, const char* message)
    {
        std::lock_guard<std::mutex> guard(mutex());
        recorded().push_back(message);
    }

    nuvo::DiagnosisHandler previous;
};

} // namespace dravik_test
