#pragma once
// Our stand-in for the network service's own client: the operations the game's wrapper relies on
// (start on a thread of its own with the wrapper as its host, a per-frame pump, a status query,
// the availability handling, a per-play report, the last error, the server time, finish).
//
// Inert: it opens no socket, asks no device, reads no file and runs no command. It stays
// unavailable (the offline shop) unless its settings (the [NetService] section, handed in with
// apply) or a test hook say otherwise.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace netservice {

// What the client hands to its host, with the sizes the host keeps.
struct StoreInfo
{
    char shopName[64] = "";
    char shopNickName[64] = "";
    char location[40] = "";
    int32_t region = 12;
    int32_t placeId = 0xF000; // offline place
    uint32_t serviceValue = 0;
    char baseUri[256] = "";
    char secondUri[256] = "";
};

// The client's view of the game's wrapper. Called on the client's thread (setRunning) and on the
// thread that calls handleAvailability (the others).
class Host
{
public:
    virtual ~Host() = default;
    virtual void setRunning(bool running) = 0;
    virtual void setAvailable(bool available) = 0;
    virtual void setStoreInfo(const StoreInfo& info) = 0;
};

// Statuses of the pump. The wrapper acts on -499 and 101 (service lost), 104 (report accepted)
// and negative report results; the rest are the client's own.
enum Status : int32_t {
    STATUS_IDLE = 0,
    STATUS_READY = 100,  // started; the availability handling may open the service
    STATUS_CLOSED = 101, // the service closed
    STATUS_REPORT_ACCEPTED = 104,
    STATUS_LOST = -499,          // the service was lost
    STATUS_REPORT_FAILED = -697, // a report failed; lastError() tells why
    STATUS_REPORT_REFUSED = -597,
};

// [NetService] keys; every key is optional. The client is available only with AVAILABLE 1.
//   AVAILABLE       0/1                                  - 0
//   SHOP_NAME, SHOP_NICKNAME, LOCATION, BASE_URI, SECOND_URI   texts that fit their buffers
//   REGION          0-46                                 - 12
//   PLACE_ID        0-2147483647                         - 61440
//   SERVICE_VALUE   0-4294967295                         - 0
struct Settings
{
    bool available = false;
    StoreInfo info;

    // One settings entry; false for another section, an unknown key or a value that does not
    // fit (the field then keeps what it had).
    bool apply(const char* section, const char* key, const char* value);
};

// The settings the next start takes (copied).
void configure(const Settings& settings);

// Starts the client's thread with the wrapper as its host; the thread sets the host running and
// then waits for `terminate` or finish. The two work buffers are the host's and are not touched.
// False when already started or the thread could not start.
bool start(Host* host, void* work, size_t workSize, void* largeWork, size_t largeWorkSize,
           const std::atomic<bool>* terminate);
// One pump per frame: advances a report in flight.
void pump();
// The status of the last pump (scripted statuses first, see TestHooks.h).
int32_t status();
// The availability handling: with its settings available and the client running, a ready status
// opens the service (store information, then available); a lost or closed status closes it.
void handleAvailability(int32_t status);
// A per-play report; 0 accepted for sending, a negative code when refused.
int32_t report(int32_t itemCode, int32_t units);
// The error of the last failed report (0 none).
int32_t lastError();
// The server time as a calendar date and time; 0 on success, -1 when the client has none.
int32_t getServerTime(tm* time);
// Tells the thread to stop and joins it. Safe to call when not started.
void finish();

bool isStarted();

} // namespace netservice
