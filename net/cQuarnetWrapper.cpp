/*
 * Runs the network client from the main thread and hands the game copies of what the client
 * delivers. initialize allocates the buffers and starts the client; execute pumps it each frame
 * and turns its status into the flags that sendBillingRequest tests. The client calls back through
 * setRunning, setAvailable and setStoreInfo, and the getters copy the texts under the mutex that
 * setStoreInfo holds. A report stays pending until execute sees it accepted or failed, so one is
 * outstanding at a time.
 */
#include "net/cQuarnetWrapper.h"

#include "net/cNetStatMonitor.h"

#include <cstring>

#include "app/base/cTimer.h"
#include "core/nuvoset/Platform.h"

namespace {

const char kOFFLINE_SHOP[] = "オフライン店舗";
const char kUNKNOWN_LOCATION[] = "所在地不明";

// Report items, by QUARNET_ID_BILLING_ITEM: count, code, units, name.
const sBillingItem kBillingItems[cQuarnetWrapper::kBILLING_ITEM_COUNT] = {
    {0, 0, 1, "CARD GAME PLAY DONE"},
    {0, 1, 1, "NETGAME CONTINUE"},
    {0, 2, 1, "NORMALGAME CONTINUE"},
    {0, 3, 1, "BUY NEW CAR"},
};

std::atomic<cQuarnetWrapper::SlsReport> g_slsReport{nullptr};

template <size_t N>
void setText(char (&field)[N], const char* text)
{
    const size_t length = strnlen(text, N - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The gap from 0xA0 to 0xDF holds the half-width katakana, single bytes that must not claim the
// byte after them.
bool isLeadByte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Zero fails this test, so a lead byte at the end of a text cannot carry the reader past the
// terminator.
bool isTrailByte(uint8_t c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

} // namespace

cQuarnetWrapper::cQuarnetWrapper()
{
    std::memcpy(billingItems, kBillingItems, sizeof billingItems);
    for (uint32_t& address : serverAddress)
        address = cHostEntry::kLOOPBACK;
    baseUri[0] = '\0';
    secondUri[0] = '\0';
    // The text arrays have no initializers; this fills them before a getter can read them.
    setOfflineStoreInfo();
}

cQuarnetWrapper::~cQuarnetWrapper()
{
    terminate();
}

void cQuarnetWrapper::initialize()
{
    if (initialized)
        return;
    work = nuvo::Platform::raw_malloc(kWORK_SIZE);
    largeWork = nuvo::Platform::raw_malloc(kLARGE_WORK_SIZE);
    if (!work || !largeWork) {
        nuvo::Platform::raw_free(work);
        nuvo::Platform::raw_free(largeWork);
        work = largeWork = nullptr;
        return;
    }
    initialized = true;
    watchReport.initialize(options.storeNetwork, options.fetcherPort);
    shutdownWatch.open(options.shutdownAgentPort);
    // Cleared before the start, because an earlier terminate leaves it set.
    terminateFlag.store(false);
    netservice::start(this, work, kWORK_SIZE, largeWork, kLARGE_WORK_SIZE, &terminateFlag);
}

void cQuarnetWrapper::execute()
{
    // The agents are served before the test of clientRunning, so a shutdown request is taken even
    // while the client is stopped.
    execWatchReport(*this);
    if (shutdownWatch.execute(shutdownAllowed.load()))
        shutdownRequested.store(true);

    if (!clientRunning.load())
        return;
    netservice::pump();
    const int32_t status = netservice::status();
    if (status == netservice::STATUS_LOST || status == netservice::STATUS_CLOSED) {
        serviceAvailable.store(false);
        netservice::handleAvailability(status);
    } else if (serviceAvailable.load()) {
        if (status == netservice::STATUS_REPORT_ACCEPTED) {
            reportPending.store(false);
            reportInFlight.store(false);
        } else {
            checkBillingResult(status);
        }
    } else {
        netservice::handleAvailability(status);
    }

    const bool available = serviceAvailable.load();
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->setQuarnetAuthorized(available);
    // Acts only on the change from unavailable to available. A job still in flight must not be
    // reset; that change then passes without a report, since wasAvailable is updated regardless.
    if (available && !wasAvailable) {
        std::lock_guard<std::mutex> lock(jobMutex);
        SlsReport report = g_slsReport.load();
        if (report && !job.isInFlight()) {
            job.reset();
            // Called with jobMutex held: the callback must not lock it again on this thread, as
            // std::mutex is not recursive.
            report(&job, &jobMutex);
        }
    }
    wasAvailable = available;
}

void cQuarnetWrapper::terminate()
{
    if (!initialized)
        return;
    shutdownWatch.close();
    watchReport.terminate();
    // The client was given the address of this flag and of both buffers, so it is told to stop and
    // finished before the buffers are freed.
    terminateFlag.store(true);
    netservice::finish();
    clientRunning.store(false);
    nuvo::Platform::raw_free(work);
    nuvo::Platform::raw_free(largeWork);
    work = largeWork = nullptr;
    initialized = false;
    wasAvailable = false;
}

// State is tested before the item: item 7 with the client stopped gives kBILLING_UNAVAILABLE, not
// kBILLING_BAD_ITEM. The second argument is ignored.
int32_t cQuarnetWrapper::sendBillingRequest(QUARNET_ID_BILLING_ITEM item, long)
{
    if (!clientRunning.load() || !serviceAvailable.load())
        return kBILLING_UNAVAILABLE;
    if (int32_t(item) < 0 || int32_t(item) >= kBILLING_ITEM_COUNT)
        return kBILLING_BAD_ITEM;
    if (reportPending.load())
        return kBILLING_PENDING;
    sBillingItem& entry = billingItems[item];
    // A failed call leaves the count and both flags as they were, so the caller may try again.
    if (netservice::report(entry.code, int32_t(entry.units)) < 0)
        return kBILLING_UNAVAILABLE;
    ++entry.sentCount;
    reportInFlight.store(true);
    reportPending.store(true);
    return kBILLING_OK;
}

int32_t cQuarnetWrapper::checkBillingResult(long status)
{
    long result = status;
    if (result == netservice::STATUS_REPORT_FAILED || result == netservice::STATUS_REPORT_REFUSED)
        result = netservice::lastError();
    // The sign after the replacement decides. A failed report is not sent again here; clearing
    // reportPending lets sendBillingRequest take the next one.
    if (result < 0) {
        reportInFlight.store(false);
        reportPending.store(false);
    }
    return int32_t(result);
}

void cQuarnetWrapper::setOfflineStoreInfo()
{
    {
        std::lock_guard<std::mutex> lock(textMutex);
        setText(shopName, kOFFLINE_SHOP);
        setText(shopNickName, kOFFLINE_SHOP);
        setText(location, kUNKNOWN_LOCATION);
        baseUri[0] = '\0';
        secondUri[0] = '\0';
    }
    region.store(kDEFAULT_REGION);
    placeId.store(kOFFLINE_PLACE_ID);
}

void cQuarnetWrapper::copyStoreNickName(char* dst, const char* src)
{
    if (!dst)
        return;
    size_t out = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(src ? src : "");
    while (*in && out < size_t(kNICKNAME_LIMIT)) {
        const uint8_t c = in[0];
        if (isLeadByte(c)) {
            // A lead byte without its trail is not a character: dropped.
            if (!isTrailByte(in[1])) {
                // Only the lead byte is skipped and the next byte is judged afresh: 0x81 followed
                // by '1' (0x31, below 0x40) yields '1'.
                ++in;
                continue;
            }
            // With 29 bytes written a pair would end at 31, above 30, so the copy stops at 29.
            if (out + 2 > size_t(kNICKNAME_LIMIT))
                break; // the character would be cut
            dst[out++] = char(in[0]);
            dst[out++] = char(in[1]);
            in += 2;
            continue;
        }
        if (c != '#')
            dst[out++] = char(c);
        ++in;
    }
    dst[out] = '\0';
}

bool cQuarnetWrapper::copyOut(const char* text, char* out, size_t size) const
{
    if (!out || size == 0)
        return false;
    // Held during the copy, so that setStoreInfo cannot change the text halfway. A size of 1 gives
    // an empty text.
    std::lock_guard<std::mutex> lock(textMutex);
    const size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

bool cQuarnetWrapper::getShopName(char* out, size_t size) const
{
    return copyOut(shopName, out, size);
}

bool cQuarnetWrapper::getShopNickName(char* out, size_t size) const
{
    return copyOut(shopNickName, out, size);
}

bool cQuarnetWrapper::getLocation(char* out, size_t size) const
{
    return copyOut(location, out, size);
}

bool cQuarnetWrapper::getBaseUri(char* out, size_t size) const
{
    return copyOut(baseUri, out, size);
}

bool cQuarnetWrapper::getSecondUri(char* out, size_t size) const
{
    return copyOut(secondUri, out, size);
}

bool cQuarnetWrapper::getServerTime(time_t* now) const
{
    if (!now || !clientRunning.load())
        return false;
    tm calendar = {};
    if (netservice::getServerTime(&calendar) != 0)
        return false;
    // mktime takes the fields as local time; -1 makes it work out daylight saving itself.
    calendar.tm_isdst = -1;
    const time_t seconds = mktime(&calendar);
    if (seconds == time_t(-1))
        return false;
    *now = seconds;
    return true;
}

bool cQuarnetWrapper::watchReportClock(const void* wrapper, time_t* now)
{
    return wrapper && static_cast<const cQuarnetWrapper*>(wrapper)->getServerTime(now);
}

// Kept outside the instance, so it can be set before a wrapper exists. One set after execute has
// noted the service as available waits for the next change to available.
void cQuarnetWrapper::setSlsReport(SlsReport report)
{
    g_slsReport.store(report);
}

void cQuarnetWrapper::setRunning(bool running)
{
    clientRunning.store(running);
}

void cQuarnetWrapper::setAvailable(bool available)
{
    serviceAvailable.store(available);
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->setQuarnetAuthorized(available);
}

void cQuarnetWrapper::setStoreInfo(const netservice::StoreInfo& info)
{
    {
        std::lock_guard<std::mutex> lock(textMutex);
        setText(shopName, info.shopName);
        setText(shopNickName, info.shopNickName);
        setText(location, info.location);
        setText(baseUri, info.baseUri);
        setText(secondUri, info.secondUri);
    }
    region.store(info.region);
    placeId.store(info.placeId);
    serviceValue.store(info.serviceValue);
}

void initWatchReport()
{
    if (cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance)
        wrapper->watchReport.initialize(wrapper->options.storeNetwork,
                                        wrapper->options.fetcherPort);
}

void execWatchReport()
{
    if (cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance)
        execWatchReport(*wrapper);
}

void execWatchReport(cQuarnetWrapper& wrapper)
{
    wrapper.watchReport.execute(uint32_t(cTimer::_nFrameTime), &cQuarnetWrapper::watchReportClock,
                                &wrapper);
    // Latched: a later step with expired false does not clear it.
    if (wrapper.watchReport.expired)
        wrapper.fetchedUpdateExpired.store(true);
}
