#include "platform/netservice/NetServiceClient.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/netservice/TestHooks.h"

namespace netservice {

namespace {

// The client's thread wakes this often to look at the host's termination flag.
const auto kTHREAD_WAKE = std::chrono::milliseconds(5);

struct State
{
    std::mutex mutex;
    std::condition_variable wake;
    Settings pending;  // taken by the next start
    Settings settings; // of the running client
    Host* host = nullptr;
    const std::atomic<bool>* terminate = nullptr;
    std::thread thread;
    bool started = false;
    bool stop = false;
    bool running = false;
    bool open = false; // the availability handling opened the service

    int32_t lastStatus = STATUS_IDLE;
    int32_t lastError = 0;
    // A report in flight: pumps left until its outcome.
    bool reportInFlight = false;
    int reportPollsLeft = 0;

    std::deque<int32_t> scripted;
    int reportPolls = 1;
    int reportErrors = 0;
    int32_t reportError = 0;
    bool serverTimeFails = false;
    bool serverTimeSet = false;
    tm serverTime = {};
    test::Calls calls;
};

State& state()
{
    static State s;
    return s;
}

void threadMain(State* s)
{
    Host* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        host = s->host;
        s->running = true;
    }
    host->setRunning(true);
    std::unique_lock<std::mutex> lock(s->mutex);
    while (!s->stop && !(s->terminate && s->terminate->load(std::memory_order_acquire)))
        s->wake.wait_for(lock, kTHREAD_WAKE);
    s->running = false;
    lock.unlock();
    host->setRunning(false);
}

bool copyText(char* field, size_t size, const char* value)
{
    const size_t length = std::strlen(value);
    if (length >= size)
        return false;
    std::memcpy(field, value, length + 1);
    return true;
}

bool toNumber(const char* value, long long min, long long max, long long* number)
{
    if (!*value)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(value, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < min || parsed > max)
        return false;
    *number = parsed;
    return true;
}

} // namespace

bool Settings::apply(const char* section, const char* key, const char* rawValue)
{
    if (!section || !key || !rawValue || std::strcmp(section, "NetService") != 0)
        return false;
    // A settings file's value may keep its trailing blanks and line end.
    std::string trimmed(rawValue);
    while (!trimmed.empty() && std::strchr(" \t\r\n", trimmed.back()))
        trimmed.pop_back();
    const char* value = trimmed.c_str();
    long long number = 0;
    if (std::strcmp(key, "AVAILABLE") == 0) {
        if (!toNumber(value, 0, 1, &number))
            return false;
        available = number == 1;
        return true;
    }
    if (std::strcmp(key, "REGION") == 0) {
        if (!toNumber(value, 0, 46, &number))
            return false;
        info.region = int32_t(number);
        return true;
    }
    if (std::strcmp(key, "PLACE_ID") == 0) {
        if (!toNumber(value, 0, INT32_MAX, &number))
            return false;
        info.placeId = int32_t(number);
        return true;
    }
    if (std::strcmp(key, "SERVICE_VALUE") == 0) {
        if (!toNumber(value, 0, UINT32_MAX, &number))
            return false;
        info.serviceValue = uint32_t(number);
        return true;
    }
    struct TextKey
    {
        const char* key;
        char* field;
        size_t size;
    };
    const TextKey texts[] = {
        {"SHOP_NAME", info.shopName, sizeof info.shopName},
        {"SHOP_NICKNAME", info.shopNickName, sizeof info.shopNickName},
        {"LOCATION", info.location, sizeof info.location},
        {"BASE_URI", info.baseUri, sizeof info.baseUri},
        {"SECOND_URI", info.secondUri, sizeof info.secondUri},
    };
    for (const TextKey& text : texts) {
        if (std::strcmp(key, text.key) == 0)
            return copyText(text.field, text.size, value);
    }
    return false;
}

void configure(const Settings& settings)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pending = settings;
}

bool start(Host* host, void*, size_t, void*, size_t, const std::atomic<bool>* terminate)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.calls.starts;
    if (s.started || !host)
        return false;
    s.settings = s.pending;
    s.host = host;
    s.terminate = terminate;
    s.stop = false;
    s.open = false;
    s.lastStatus = STATUS_IDLE;
    s.lastError = 0;
    s.reportInFlight = false;
    try {
        s.thread = std::thread(&threadMain, &s);
    } catch (...) {
        s.host = nullptr;
        return false;
    }
    s.started = true;
    return true;
}

void pump()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.calls.pumps;
    if (!s.scripted.empty()) {
        s.lastStatus = s.scripted.front();
        s.scripted.pop_front();
        return;
    }
    if (!s.running) {
        s.lastStatus = STATUS_IDLE;
        return;
    }
    if (s.reportInFlight && --s.reportPollsLeft <= 0) {
        s.reportInFlight = false;
        if (s.reportErrors > 0) {
            --s.reportErrors;
            s.lastError = s.reportError;
            s.lastStatus = STATUS_REPORT_FAILED;
        } else {
            s.lastStatus = STATUS_REPORT_ACCEPTED;
        }
        return;
    }
    // Ready until the service opens, then idle.
    s.lastStatus = s.open ? STATUS_IDLE : STATUS_READY;
}

int32_t status()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.calls.statusQueries;
    return s.lastStatus;
}

void handleAvailability(int32_t statusCode)
{
    State& s = state();
    Host* host = nullptr;
    StoreInfo info;
    bool opens = false;
    bool closes = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.calls.availabilityCalls;
        host = s.host;
        if (!host)
            return;
        if (statusCode == STATUS_LOST || statusCode == STATUS_CLOSED) {
            closes = s.open;
            s.open = false;
        } else if (statusCode == STATUS_READY && s.running && s.settings.available && !s.open) {
            opens = true;
            s.open = true;
            info = s.settings.info;
        }
    }
    // The host is called outside the client's lock: it takes its own.
    if (opens) {
        host->setStoreInfo(info);
        host->setAvailable(true);
    } else if (closes) {
        host->setAvailable(false);
    }
}

int32_t report(int32_t itemCode, int32_t units)
{
    State& s = state();
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.reportItems.push_back(itemCode);
        s.calls.reportUnits.push_back(units);
        refused = !s.running || !s.open;
        if (!refused) {
            s.reportInFlight = true;
            s.reportPollsLeft = s.reportPolls;
        }
    }
    // The reports are what the operator is billed for: a run's output keeps each one.
    std::printf("[NetService] report item %d, %d unit(s): %s\n", int(itemCode), int(units),
                refused ? "refused" : "sent");
    return refused ? STATUS_REPORT_REFUSED : 0;
}

int32_t lastError()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastError;
}

int32_t getServerTime(tm* time)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!time || s.serverTimeFails || !s.running || !s.open)
        return -1;
    if (s.serverTimeSet) {
        *time = s.serverTime;
        return 0;
    }
    const time_t now = std::time(nullptr);
    return localtime_r(&now, time) ? 0 : -1;
}

void finish()
{
    State& s = state();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.calls.finishes;
        if (!s.started)
            return;
        s.stop = true;
        thread = std::move(s.thread);
    }
    s.wake.notify_all();
    if (thread.joinable()) {
        thread.join();
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.calls.joins;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.started = false;
    s.open = false;
    s.host = nullptr;
    s.terminate = nullptr;
}

bool isStarted()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.started;
}

namespace test {

void pushStatus(int32_t statusCode)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripted.push_back(statusCode);
}

void setReportPolls(int polls)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reportPolls = polls < 1 ? 1 : polls;
}

void injectReportErrors(int count, int32_t error)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reportErrors = count;
    s.reportError = error;
}

void setServerTime(const tm& time)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.serverTime = time;
    s.serverTimeSet = true;
}

void failServerTime(bool fails)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.serverTimeFails = fails;
}

Calls calls()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

void reset()
{
    finish();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripted.clear();
    s.reportPolls = 1;
    s.reportErrors = 0;
    s.reportError = 0;
    s.serverTimeFails = false;
    s.serverTimeSet = false;
    s.pending = Settings();
    s.calls = Calls();
}

} // namespace test

} // namespace netservice
