#pragma once
// The engine's arcade manager: the cabinet's context values for the game (board ids, serial
// text, credit counters, network configuration), the optional memory-reclaim library, and the
// marker that makes the boot program start its own test mode.
//
// Fixed places, never taken from the settings:
// - the state folder: "state" below the working directory. The test-mode marker is
//   "<state>/platform/testmode", an empty file; missing folders are created.
// - the library folder: "lib" beside the running program. [Device] KSWAP_LIBRARY names only the
//   file in it.
#include <cstdint>

namespace arcade {

struct sDeviceSettings;

struct _sArcadeContext
{
    enum : uint32_t {
        kBOARD_ID_SIZE = 16,
        kSERIAL_SIZE = 16, // 11 characters and their NUL; room for callers that copy 12
        kCREDIT_COUNTER_COUNT = 8,
    };
    // Order of the credit counters.
    enum CreditCounter : uint32_t {
        COINS_CHUTE1 = 0,
        COINS_CHUTE2,
        COINS_CHUTE3,
        COINS_CHUTE4,
        COINS_TOTAL,
        CREDITS_COIN,
        CREDITS_SERVICE,
        CREDITS_TOTAL,
    };
    // Bit of networkFlags.
    enum : uint32_t { NETWORK_DHCP = 1u << 0 };

    char mainBoardId[kBOARD_ID_SIZE];
    char mediaBoardId[kBOARD_ID_SIZE];
    uint32_t creditCounters[kCREDIT_COUNTER_COUNT]; // copied in by the machine services
    char serial[kSERIAL_SIZE];                      // fifth character a separator
    uint32_t networkFlags;                          // from the eth0 record
    uint32_t staticGateway;                         // IPv4 in host order; 0 = none
};

class _sArcadeManager
{
public:
    static _sArcadeContext _arcadeContext;

    // Fills the context's texts from the settings (network values: DHCP on, no gateway, until the
    // caller copies the eth0 record in) and loads the memory-reclaim library when one is named
    // and present. Calling it again unloads the library first.
    static void initialize(const sDeviceSettings& settings);
    // Unloads the library.
    static void terminate();

    // The library's kswap_collect(amount), or -1 without the library. The library is called at
    // most once per interval (one second): callers run it every frame and in bursts, and each
    // call stalls the main thread; calls in between return 0 and do nothing.
    static long kswap_collect(long amount);
    static bool isKswapLoaded();

    // Creates the empty marker file (emptied when it exists), with its missing folders. False
    // when a folder or the file cannot be made.
    static bool prepareJumpToTestMode();

    // The folders in use, and the marker's path; valid until a test hook changes them.
    static const char* getStateFolder();
    static const char* getMarkerPath();
    static const char* getLibraryFolder();
};

// Test hooks.
namespace test {

// Replaces the state folder (null: back to the built-in one).
void setStateFolder(const char* folder);
// Replaces the library folder (null: back to the built-in one); takes effect at initialize.
void setLibraryFolder(const char* folder);
// The least time between two calls of the library (0: every call goes through).
void setKswapInterval(uint32_t milliseconds);
// Calls that reached the library since initialize.
uint64_t kswapCallsMade();

} // namespace test

} // namespace arcade
