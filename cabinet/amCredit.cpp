// Credit pool and counters, persisted in the backup record "CREDIT" after every change.
#include "cabinet/amCredit.h"

#include "cabinet/amBackup.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstring>
#include <mutex>

const amBackupRecord amCreditRecord = {{'C', 'R', 'E', 'D', 'I', 'T', 0, 0}, AM_CREDIT_RECORD_SIZE};

namespace {

constexpr uint32_t kCreditRecordVersion = 1;
constexpr uint32_t kCreditPriceMax = 99;

// Byte offsets of the record's words.
constexpr size_t kCreditOffsetVersion = 0;
constexpr size_t kCreditOffsetCounters = 4;
constexpr size_t kCreditOffsetCredits = kCreditOffsetCounters + 4 * AM_CREDIT_COUNTERS;
constexpr size_t kCreditOffsetRemainder = kCreditOffsetCredits + 4;
constexpr size_t kCreditOffsetPrice = kCreditOffsetRemainder + 4;
static_assert(kCreditOffsetPrice + 4 <= AM_CREDIT_RECORD_SIZE, "the record holds every word");

std::mutex g_creditLock; // the credit lock
bool g_creditReady = false;
bool g_creditPersist = false;
amCreditState g_credit{};

bool validCreditConfig(const amCreditConfig* config)
{
    return config && config->coinsPerCredit >= 1 && config->coinsPerCredit <= kCreditPriceMax;
}

uint32_t creditSaturatingAdd(uint32_t value, uint64_t add)
{
    const uint64_t sum = uint64_t(value) + add;
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(sum);
}

void addToCounter(int counter, uint64_t add)
{
    g_credit.counters[counter] = creditSaturatingAdd(g_credit.counters[counter], add);
}

// Turns whole prices of the remainder into credits.
void makeCoinCredits(uint64_t coins)
{
    const uint64_t pending = uint64_t(g_credit.coinRemainder) + coins;
    const uint64_t made = pending / g_credit.coinsPerCredit;
    g_credit.coinRemainder = uint32_t(pending % g_credit.coinsPerCredit);
    g_credit.credits = creditSaturatingAdd(g_credit.credits, made);
    addToCounter(AM_CREDIT_COUNTER_COIN_CREDITS, made);
    addToCounter(AM_CREDIT_COUNTER_TOTAL_CREDITS, made);
}

// Marks a change and saves it; the caller holds the lock.
int creditChanged()
{
    ++g_credit.changeStamp;
    if (!g_creditPersist)
        return AM_CREDIT_OK;
    unsigned char data[AM_CREDIT_RECORD_SIZE];
    amCreditRecordEncode(g_credit, data);
    return amBackupRecordWriteDup(&amCreditRecord, data) == AM_BACKUP_OK ? AM_CREDIT_OK
                                                                         : AM_CREDIT_ERR_NOT_SAVED;
}

} // namespace

bool amCreditRecordDecode(const void* data, size_t size, amCreditState* state)
{
    if (!data || !state || size != AM_CREDIT_RECORD_SIZE)
        return false;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    const uint32_t price = nuvo::loadLE<uint32_t>(in + kCreditOffsetPrice);
    const uint32_t remainder = nuvo::loadLE<uint32_t>(in + kCreditOffsetRemainder);
    if (nuvo::loadLE<uint32_t>(in + kCreditOffsetVersion) != kCreditRecordVersion || price < 1
        || price > kCreditPriceMax || remainder >= price)
        return false;
    amCreditState decoded{};
    for (int i = 0; i < AM_CREDIT_COUNTERS; ++i)
        decoded.counters[i] = nuvo::loadLE<uint32_t>(in + kCreditOffsetCounters + 4 * size_t(i));
    decoded.credits = nuvo::loadLE<uint32_t>(in + kCreditOffsetCredits);
    decoded.coinRemainder = remainder;
    decoded.coinsPerCredit = price;
    *state = decoded;
    return true;
}

void amCreditRecordEncode(const amCreditState& state, void* data)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    std::memset(out, 0, AM_CREDIT_RECORD_SIZE);
    nuvo::storeLE<uint32_t>(out + kCreditOffsetVersion, kCreditRecordVersion);
    for (int i = 0; i < AM_CREDIT_COUNTERS; ++i)
        nuvo::storeLE<uint32_t>(out + kCreditOffsetCounters + 4 * size_t(i), state.counters[i]);
    nuvo::storeLE<uint32_t>(out + kCreditOffsetCredits, state.credits);
    nuvo::storeLE<uint32_t>(out + kCreditOffsetRemainder, state.coinRemainder);
    nuvo::storeLE<uint32_t>(out + kCreditOffsetPrice, state.coinsPerCredit);
}

int amCreditInit(const amCreditConfig* config)
{
    if (!validCreditConfig(config))
        return AM_CREDIT_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_creditLock);
    const uint32_t stamp = g_credit.changeStamp;
    g_credit = amCreditState{};
    g_credit.coinsPerCredit = config->coinsPerCredit;
    g_credit.changeStamp = stamp + 1;
    g_creditReady = true;

    unsigned char data[AM_CREDIT_RECORD_SIZE];
    const int read = amBackupRecordReadDup(&amCreditRecord, data);
    if (read == AM_BACKUP_ERR_NOT_READY) {
        g_creditPersist = false;
        return AM_CREDIT_MEMORY_ONLY;
    }
    g_creditPersist = true;
    amCreditState loaded{};
    if (read >= 0 && amCreditRecordDecode(data, sizeof data, &loaded)) {
        loaded.changeStamp = g_credit.changeStamp;
        g_credit = loaded;
        if (loaded.coinsPerCredit == config->coinsPerCredit)
            return AM_CREDIT_OK;
        // A price changed while the cabinet was off applies to the coins already inserted.
        g_credit.coinsPerCredit = config->coinsPerCredit;
        g_credit.coinRemainder = 0;
        makeCoinCredits(loaded.coinRemainder);
        return creditChanged();
    }
    const int saved = creditChanged();
    return saved == AM_CREDIT_OK ? AM_CREDIT_DEFAULTED : saved;
}

void amCreditExit()
{
    std::lock_guard<std::mutex> hold(g_creditLock);
    g_creditReady = false;
    g_creditPersist = false;
}

int amCreditSetConfig(const amCreditConfig* config)
{
    if (!validCreditConfig(config))
        return AM_CREDIT_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    if (config->coinsPerCredit == g_credit.coinsPerCredit)
        return AM_CREDIT_OK;
    const uint32_t remainder = g_credit.coinRemainder;
    g_credit.coinsPerCredit = config->coinsPerCredit;
    g_credit.coinRemainder = 0;
    makeCoinCredits(remainder);
    return creditChanged();
}

int amCreditAddCoin(int chute, uint32_t coins, bool credit)
{
    if (chute < 0 || chute >= AM_CREDIT_CHUTES)
        return AM_CREDIT_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    if (coins == 0)
        return AM_CREDIT_OK;
    addToCounter(AM_CREDIT_COUNTER_COIN1 + chute, coins);
    addToCounter(AM_CREDIT_COUNTER_TOTAL_COINS, coins);
    if (credit)
        makeCoinCredits(coins);
    return creditChanged();
}

int amCreditAddService(uint32_t given)
{
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    if (given == 0)
        return AM_CREDIT_OK;
    g_credit.credits = creditSaturatingAdd(g_credit.credits, given);
    addToCounter(AM_CREDIT_COUNTER_SERVICE_CREDITS, given);
    addToCounter(AM_CREDIT_COUNTER_TOTAL_CREDITS, given);
    return creditChanged();
}

int amCreditConsume(uint32_t credits)
{
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    if (credits > g_credit.credits)
        return AM_CREDIT_ERR_SHORT;
    if (credits == 0)
        return AM_CREDIT_OK;
    g_credit.credits -= credits;
    return creditChanged();
}

int amCreditClear()
{
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    std::memset(g_credit.counters, 0, sizeof g_credit.counters);
    g_credit.credits = 0;
    g_credit.coinRemainder = 0;
    return creditChanged();
}

int amCreditGetState(amCreditState* state)
{
    if (!state)
        return AM_CREDIT_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    *state = g_credit;
    return AM_CREDIT_OK;
}

int amCreditGetCounters(uint32_t* counters, uint32_t* stamp)
{
    if (!counters)
        return AM_CREDIT_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_creditLock);
    if (!g_creditReady)
        return AM_CREDIT_ERR_NOT_READY;
    std::memcpy(counters, g_credit.counters, sizeof g_credit.counters);
    if (stamp)
        *stamp = g_credit.changeStamp;
    return AM_CREDIT_OK;
}
