/*
 * Keeps the cabinet's credit balance in the credit library and charges the pending mode's price
 * against it. Each frame execute puts coins and SERVICE presses into the library, isEnough takes
 * credits out, and getCoins, getCoinCost and rebuildText read the library's state back.
 * setCreditParam comes first, because it starts the library when it isn't ready. In free play the
 * price and coin queries answer from the settings alone.
 */
#include "cabinet/cCreditAM.h"

#include "cabinet/amCredit.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/render/sFix.h"

#include <cstdio>
#include <cstring>

// execute copies the whole counter array by its size, so differing counts would overrun the
// context or leave part of it stale.
static_assert(int(arcade::_sArcadeContext::kCREDIT_COUNTER_COUNT) == int(AM_CREDIT_COUNTERS),
              "the arcade context holds the credit library's counters one for one");

namespace {

// Holds the coin price to 1-99: 0 gives 1 and 150 gives 99. The lower bound is tested before the
// cast, since -1 as uint32_t would be 4294967295.
uint32_t clampCoinsPerCredit(int32_t value)
{
    if (value < 1)
        return 1;
    if (value > 99)
        return 99;
    return uint32_t(value);
}

} // namespace

cCreditAM::cCreditAM(const arcade::sCreditSettings& settings) : _settings(settings) {}

int32_t cCreditAM::getCreditCost(int32_t mode) const
{
    int32_t cost = 0;
    switch (mode) {
    case CREDIT_MODE_GAME:
        cost = _settings.costGame;
        break;
    case CREDIT_MODE_CONTINUE:
        cost = _settings.costContinue;
        break;
    case CREDIT_MODE_CARD:
        cost = _settings.costCard;
        break;
    case CREDIT_MODE_CAR:
        cost = _settings.costCar;
        break;
    default:
        return 0;
    }
    // The settings reader keeps 0-99; a caller's own settings are held to the same.
    return cost < 0 ? 0 : (cost > kMAX_COST ? kMAX_COST : cost);
}

bool cCreditAM::isFreePlay()
{
    return _settings.freePlay;
}

// The mode stays pending after a successful call, so another call takes the price again while
// credit remains.
bool cCreditAM::isEnough()
{
    const int32_t mode = _nCreditMode;
    if (mode < CREDIT_MODE_GAME || mode > CREDIT_MODE_CAR)
        return false;
    const int32_t cost = getCreditCost(mode);
    // Nothing to pay (free play, or a price of 0): the player still has to press START, or the
    // attract loop would start a game by itself.
    if (_settings.freePlay || cost <= 0) {
        const cUi* ui = cUi::pInstance;
        return ui && ui->checkTrg(cUi::KEY_START);
    }
    // The change holds in memory even when the backup write failed: the player paid.
    const int result = amCreditConsume(uint32_t(cost));
    return result == AM_CREDIT_OK || result == AM_CREDIT_ERR_NOT_SAVED;
}

int32_t cCreditAM::getCoins()
{
    if (_settings.freePlay)
        return -1;
    amCreditState state;
    if (amCreditGetState(&state) != AM_CREDIT_OK)
        return 0;
    // 2 credits at 3 coins each with 1 coin over make 7 coins. The product is formed in 64 bits so
    // that it can't wrap before the cap.
    const uint64_t coins = uint64_t(state.credits) * state.coinsPerCredit + state.coinRemainder;
    return coins > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(coins);
}

int32_t cCreditAM::getCoinCost(bool stillMissing, CREDIT_MODE mode)
{
    if (mode < CREDIT_MODE_GAME || mode > CREDIT_MODE_CAR)
        return -1;
    // Returning here also keeps getCoins's free-play -1 out of the subtraction at the end.
    if (_settings.freePlay)
        return 0;
    amCreditState state;
    // The library's price is preferred because setSettings may have changed _settings without
    // setCreditParam having applied it yet.
    const uint32_t perCredit = amCreditGetState(&state) == AM_CREDIT_OK
                                   ? state.coinsPerCredit
                                   : clampCoinsPerCredit(_settings.coinsPerCredit);
    const int32_t cost = getCreditCost(mode) * int32_t(perCredit);
    if (!stillMissing)
        return cost;
    // A mode of 2 credits at 3 coins costs 6; with 7 coins inserted the result is -1.
    return cost - getCoins();
}

void cCreditAM::setCreditParam()
{
    amCreditConfig config;
    config.coinsPerCredit = clampCoinsPerCredit(_settings.coinsPerCredit);
    if (amCreditSetConfig(&config) == AM_CREDIT_ERR_NOT_READY)
        amCreditInit(&config);
    // displayCreditInfo leaves the line alone while a mode is pending, so a new coin price has to
    // be written into it here.
    rebuildText();
}

void cCreditAM::execute()
{
    const bool credit = _sInterfaceJvsManager::_bUseCredit;
    for (int chute = 0; chute < AM_CREDIT_CHUTES; ++chute) {
        const int32_t coins = _sInterfaceJvsManager::takeCoins(chute);
        if (coins > 0)
            amCreditAddCoin(chute, uint32_t(coins), credit);
    }
    const int32_t presses = _sInterfaceJvsManager::takeServicePresses();
    if (presses > 0 && credit)
        amCreditAddService(uint32_t(presses));

    uint32_t counters[AM_CREDIT_COUNTERS];
    uint32_t stamp = 0;
    if (amCreditGetCounters(counters, &stamp) != AM_CREDIT_OK)
        return;
    // _ulCounterStamp starts at 0, so a first stamp of 0 would look unchanged; the flag forces the
    // first copy.
    if (_bCountersCopied && stamp == _ulCounterStamp)
        return;
    std::memcpy(arcade::_sArcadeManager::_arcadeContext.creditCounters, counters, sizeof(counters));
    _ulCounterStamp = stamp;
    _bCountersCopied = true;
}

void cCreditAM::rebuildText()
{
    if (_settings.freePlay) {
        std::snprintf(_acText, sizeof(_acText), "FREE PLAY");
        return;
    }
    amCreditState state;
    if (amCreditGetState(&state) != AM_CREDIT_OK) {
        // An empty line makes displayCreditInfo draw nothing and try the rebuild again on its next
        // call, even during a payment.
        _acText[0] = '\0';
        return;
    }
    const char* word = state.credits == 1 || state.credits == 0 ? "CREDIT" : "CREDITS";
    if (state.coinsPerCredit > 1)
        std::snprintf(_acText, sizeof(_acText), "%s %u %u/%u", word, unsigned(state.credits),
                      unsigned(state.coinRemainder), unsigned(state.coinsPerCredit));
    else
        std::snprintf(_acText, sizeof(_acText), "%s %u", word, unsigned(state.credits));
}

void cCreditAM::displayCreditInfo(unsigned long time, bool show)
{
    (void)time; // the line is steady; the time is the caller's frame time
    if (_nCreditMode == CREDIT_MODE_NONE || _acText[0] == '\0')
        rebuildText();
    if (!show || _acText[0] == '\0')
        return;
    const long length = long(std::strlen(_acText));
    // "FREE PLAY" has 9 characters, so it starts at column (80 - 9) / 2 = 35.
    const long column = length < kSCREEN_COLUMNS ? (kSCREEN_COLUMNS - length) / 2 : 0;
    _sFix::putPlain(column, kTEXT_ROW, _sFix::FIX_COLOR_TYPE(kTEXT_COLOR), _acText);
}
