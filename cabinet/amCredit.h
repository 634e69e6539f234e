#pragma once
// The cabinet's credit library: coins per chute turned into credits, service credits, the eight
// credit counters, and their persistence in the backup record "CREDIT". One credit pool serves
// the cabinet's seat. Every operation takes the credit lock; every change is written to the
// backup record at once (coins are rare, and a crash must not lose one).
#include <cstddef>
#include <cstdint>

struct amBackupRecord;

constexpr int AM_CREDIT_CHUTES = 4;

// The eight counters, in the order the bookkeeping page reads them.
enum : int {
    AM_CREDIT_COUNTER_COIN1 = 0, // coins of chutes 1 to 4
    AM_CREDIT_COUNTER_COIN2,
    AM_CREDIT_COUNTER_COIN3,
    AM_CREDIT_COUNTER_COIN4,
    AM_CREDIT_COUNTER_TOTAL_COINS,
    AM_CREDIT_COUNTER_COIN_CREDITS,    // credits made from coins
    AM_CREDIT_COUNTER_SERVICE_CREDITS, // credits given by the SERVICE button
    AM_CREDIT_COUNTER_TOTAL_CREDITS,
    AM_CREDIT_COUNTERS
};

enum : int {
    AM_CREDIT_OK = 0,
    AM_CREDIT_DEFAULTED = 1,      // init: no good record; the defaults were written back
    AM_CREDIT_MEMORY_ONLY = 2,    // init: the backup library has no folder; nothing persists
    AM_CREDIT_ERR_PARAM = -1,     // a null pointer, a chute outside 0..3, a bad configuration
    AM_CREDIT_ERR_NOT_READY = -2, // amCreditInit not called
    AM_CREDIT_ERR_SHORT = -3,     // consume: fewer credits than asked; nothing taken
    AM_CREDIT_ERR_NOT_SAVED = -4, // the change holds in memory but the backup write failed
};

struct amCreditConfig
{
    uint32_t coinsPerCredit; // 1 to 99
};

// Everything the library keeps, as one copy.
struct amCreditState
{
    uint32_t counters[AM_CREDIT_COUNTERS]; // saturate at 0xFFFFFFFF
    uint32_t credits;                      // credits not consumed yet
    uint32_t coinRemainder;                // coins towards the next credit, < coinsPerCredit
    uint32_t coinsPerCredit;
    uint32_t changeStamp; // moves on with every change, so a reader copies only on change
};

// Loads the record "CREDIT" through amBackup (which must have its folder first); a record that
// fails its checks gives cleared counters, written back. Call again to restart the library.
int amCreditInit(const amCreditConfig* config);
void amCreditExit();
// A new coin price; a remainder that now makes whole credits is turned into them.
int amCreditSetConfig(const amCreditConfig* config);

// Counts `coins` coins of chute 0..3. With credit false they are counted in the chute and total
// counters only (the money is in the box even while coins give no credit).
int amCreditAddCoin(int chute, uint32_t coins, bool credit);
// Gives `count` service credits.
int amCreditAddService(uint32_t count);
// Takes `credits` credits when that many are there.
int amCreditConsume(uint32_t credits);
// Clears the credits, the coin remainder and the eight counters.
int amCreditClear();

int amCreditGetState(amCreditState* state);
// The eight counters into counters[0..7]; the change stamp, so a caller can skip an unchanged
// frame, when stamp is not null.
int amCreditGetCounters(uint32_t* counters, uint32_t* stamp);

// The backup record: id "CREDIT", 64 bytes of little-endian words (version 1, the eight
// counters, credits, coin remainder, coin price, reserved zeros).
extern const amBackupRecord amCreditRecord;
constexpr uint32_t AM_CREDIT_RECORD_SIZE = 64;
// The record's parser: false for a version, price or remainder out of range.
bool amCreditRecordDecode(const void* data, size_t size, amCreditState* state);
void amCreditRecordEncode(const amCreditState& state, void* data);
