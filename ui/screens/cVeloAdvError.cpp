/*
 * Turns the cabinet's status into a bit set of warnings and sends their joined text to the
 * effect's text module as a scrolling command. Both calc methods take the same path: a set that
 * differs from shownSet goes through switchSet, joinMessages fills the text, and scroll sends it.
 * An empty set stops the effect and ends the tick before scroll. The set's bits index the message
 * tables, so table order and the MSG_ values must agree. The card ticker rebuilds its text each
 * tick, the network ticker only when its set changes.
 */
#include "ui/screens/cVeloAdvError.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/TextHelpers.h"
#include "cabinet/cSystem.h"
#include "engine/scene/math/sRect.h"
#include "engine/system/sSystem.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "player/cCardIF.h"
#include "text/sOlfFont.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloAdvVersion.h"

namespace {

// Two ideographic spaces between messages, and behind several.
constexpr char kTICKER_GAP[] = "\x81\x40\x81\x40";

// Entries 0 to 5 stand in MSG_ order and 6 to 8 are the closing message's pieces, read by index in
// buildText. The parentheses mark two adjacent literals as one entry; a comma between them would
// shift all later indices.
const char* const kCARD_JAPANESE_UTF8[] = {
    "本日は閉店しました。",
    "ただいまの時間はカードプレイできません。",
    "", // message 2 is formatted from the three pieces below
    "現在、免許証の使用はできません。",
    ("現在、免許証の使用はできません。カードリーダライタからの応答がありません。"
     "店員をお呼びください。"),
    "現在、免許証の新規発行・更新はできません。店員に免許証の補充をお申し付けください。",
    // "あと%2ld分で閉店時刻です。カードを使用したプレイはあと%2ld分で受付終了します。"
    "あと",
    "分で閉店時刻です。カードを使用したプレイはあと",
    "分で受付終了します。",
};
// Same order as the MSG_ values; entry 2 stays empty because buildText puts the formatted closing
// message in its place.
const char* const kCARD_ENGLISH[] = {
    "This game has been shut down for today.",
    "Creating or using an Torvane license is currently unavailable.",
    "",
    "Your Torvane license cannot be used at the moment.",
    ("The card reader/writer is not responding. Your Torvane license cannot be used at the "
     "moment. Please call an attendant for assistance."),
    ("Creating or renewing an Torvane license is currently unavailable. Please call an attendant "
     "to restock licenses."),
};
const char* const kNET_JAPANESE_UTF8[] = {
    "現在、全国対戦モードのプレイ、および免許証の更新はできません。",
    "現在、全国対戦モードはプレイできません。",
    "現在、店内対戦モードはプレイできません。",
};
// The first two texts are equal, yet never appear twice in one line, since messagesOf sets at most
// one of their bits.
const char* const kNET_ENGLISH[] = {
    "Online Battle Mode is currently unavailable.",
    "Online Battle Mode is currently unavailable.",
    "In-store Battle Mode is currently unavailable.",
};

const SjisTexts<9>& cardJapanese()
{
    // Built on the first call and kept for the program's life, so the pointers taken from it by
    // buildText stay valid.
    static const SjisTexts<9> texts(kCARD_JAPANESE_UTF8);
    return texts;
}

const SjisTexts<3>& netJapanese()
{
    static const SjisTexts<3> texts(kNET_JAPANESE_UTF8);
    return texts;
}

int32_t systemMinutes()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine != nullptr ? machine->getMinutesTillCloseTime()
                              : int32_t(cSystem::kCLOSE_TIME_OFF);
}

// Never null: setMinutesSource stores systemMinutes in place of a null, so minutesToClose calls it
// without a test.
std::atomic<cVeloAdvError1::MinutesSource> gMinutesSource{&systemMinutes};

_vlmOlfDrawEx* tickerTextModule(const cVeloEffect* effect)
{
    // Text modules are looked up only while the effect is registered; callers must take null as
    // "nothing to measure or clip yet".
    if (effect == nullptr || !effect->registered)
        return nullptr;
    return static_cast<_vlmOlfDrawEx*>(
        effect->getMomOfKind(cVeloAdvTicker::kTEXT_CODE, cVeloEffect::kID_OLF_DRAW_EX));
}

void setTickerClip(_vlmOlfDrawEx* module)
{
    // The clip is 454 - 14 = 440 units wide, the same as kWINDOW_UNITS, and must change together
    // with it. Both edges move left by half the window's width: at a width of 1280 they are -626
    // and -186.
    const int32_t halfWindow = int32_t(_sSystem::ulWindowSizeX / 2);
    const _sSerial::_sRect clip{14 - halfWindow, 0, 454 - halfWindow, 1024};
    module->font->setClipRect(&clip);
}

} // namespace

// ---- Both tickers ----

cVeloAdvTicker::cVeloAdvTicker() : effect(new cVeloEffect(VELO_GAMEPATH(kSTEM))) {}

cVeloAdvTicker::~cVeloAdvTicker()
{
    if (effect != nullptr) {
        effect->destroy();
        delete effect;
        effect = nullptr;
    }
}

void cVeloAdvTicker::joinMessages(char* out, uint32_t set, const char* const* messages, int count)
{
    size_t length = 0;
    int joined = 0;
    // Ends the string first, so a set without bits leaves an empty text.
    out[0] = '\0';
    for (int i = 0; i < count; ++i) {
        if ((set & (1u << i)) == 0)
            continue;
        // The gap goes in front of each message but the first, so skipped indices leave no stray
        // gaps. Messages 0 and 5 give: message 0, gap, message 5, and then the closing gap below.
        if (joined++ > 0)
            length = sjisAppendCut(out, length, kTEXT_SIZE, kTICKER_GAP);
        length = sjisAppendCut(out, length, kTEXT_SIZE, messages[i]);
    }
    if (joined >= 2)
        sjisAppendCut(out, length, kTEXT_SIZE, kTICKER_GAP);
}

bool cVeloAdvTicker::switchSet(uint32_t set, long trunk)
{
    if (set == 0) {
        if (effect->registered)
            effect->destroy();
        shownSet = 0;
        return false;
    }
    // The trunk counts only when the effect starts; a running effect has its list swapped instead.
    // shownSet is stored here and not by the callers, which compare against it on the next tick.
    if (!effect->registered)
        effect->initialize(trunk);
    else
        effect->swapMomlist(0, 0, 0, 1);
    shownSet = set;
    return true;
}

void cVeloAdvTicker::scroll(const char* text, long width, bool clipAlways)
{
    // The counter runs on across changes of set; nothing here sets it back.
    scrollCounter += isLanguageJapanese() ? 1 : 2;
    char command[kCOMMAND_SIZE];
    command[0] = '\0';
    if (_vlmOlfDrawEx* module = tickerTextModule(effect)) {
        module->snapToPixel = 0;
        // A negative width means not measured, and no scroll string is made from it. The command
        // then stays empty and is still sent below, replacing the text set before.
        const bool made = width >= 0
                          && makeScrollStringForOlf(module->font, text, command, sizeof command,
                                                    width, kWINDOW_UNITS, scrollCounter, 0, 1);
        if (made || clipAlways)
            setTickerClip(module);
    }
    effect->setOlfTextEx(kTEXT_CODE, command, true);
}

// ---- Card unit and closing time ----

uint32_t cVeloAdvError1::candidates(long state, long minutes, bool cardUnitOn, bool alive,
                                    bool outOfStock)
{
    if (!isAdvShowingState(state))
        return 0;
    // At most one closing-time bit and one card bit come out. With minutes 20 it is
    // MSG_CARD_CLOSED, with 21 MSG_CLOSING_SOON, with 31 neither.
    uint32_t set = 0;
    if (minutes <= 0)
        set |= 1u << MSG_CLOSED;
    else if (minutes <= 20)
        set |= 1u << MSG_CARD_CLOSED;
    else if (minutes <= 30)
        set |= 1u << MSG_CLOSING_SOON;
    if (!cardUnitOn)
        set |= 1u << MSG_CARD_OFF;
    else if (!alive)
        set |= 1u << MSG_CARD_SILENT;
    else if (outOfStock)
        set |= 1u << MSG_OUT_OF_STOCK;
    return set;
}

uint32_t cVeloAdvError1::shownOf(uint32_t set)
{
    // A silent card unit hides everything else, and an empty stock is shown together with the
    // closing-time message. A switched-off unit is named only when no closing-time message is due:
    // MSG_CLOSED with MSG_CARD_OFF shows just MSG_CLOSED.
    const uint32_t time =
        set & ((1u << MSG_CLOSED) | (1u << MSG_CARD_CLOSED) | (1u << MSG_CLOSING_SOON));
    if (set & (1u << MSG_CARD_SILENT))
        return 1u << MSG_CARD_SILENT;
    if (set & (1u << MSG_OUT_OF_STOCK))
        return (1u << MSG_OUT_OF_STOCK) | time;
    if (time != 0)
        return time;
    return set & (1u << MSG_CARD_OFF);
}

void cVeloAdvError1::buildText(char* out, uint32_t set, long minutes, bool japanese)
{
    char closing[kTEXT_SIZE];
    closing[0] = '\0';
    // candidates sets this bit for minutes 21 to 30, so minutes - 20 runs from 1 to 10. At 25 the
    // Japanese text names 25 and 5 minutes, the English one only "05".
    if (set & (1u << MSG_CLOSING_SOON)) {
        if (japanese) {
            const SjisTexts<9>& jp = cardJapanese();
            std::snprintf(closing, sizeof closing, "%s%2ld%s%2ld%s", jp[6], minutes, jp[7],
                          minutes - 20, jp[8]);
        } else {
            std::snprintf(closing, sizeof closing,
                          "Creating or using an Torvane license will be unavailable in %02d "
                          "minutes.",
                          int(minutes - 20));
        }
    }
    const char* messages[kMESSAGES];
    for (int i = 0; i < kMESSAGES; ++i)
        messages[i] = japanese ? cardJapanese()[size_t(i)] : kCARD_ENGLISH[i];
    messages[MSG_CLOSING_SOON] = closing;
    joinMessages(out, set, messages, kMESSAGES);
}

void cVeloAdvError1::setMinutesSource(MinutesSource source)
{
    gMinutesSource.store(source != nullptr ? source : &systemMinutes);
}

int32_t cVeloAdvError1::minutesToClose()
{
    return gMinutesSource.load()();
}

void cVeloAdvError1::calc(long state, long /*elapsedMs*/, long minutes)
{
    bool cardUnitOn = false;
    bool alive = false;
    bool outOfStock = false;
    // In other states candidates returns 0 whatever the flags are, so the machine and the card
    // unit are not asked.
    if (isAdvShowingState(state)) {
        const cSystem* machine = cSystem::_pInstance;
        cardUnitOn = machine != nullptr && machine->isCardUnitUsed();
        // The card unit is asked only when it is switched on; none installed does not answer.
        if (cardUnitOn) {
            cCardIF* card = cCardIF::pInstance;
            alive = card != nullptr && card->isCardIFAlive();
            outOfStock = alive && card->isOutOfStock();
        }
    }
    const uint32_t set = shownOf(candidates(state, minutes, cardUnitOn, alive, outOfStock));
    // switchSet returns false just for an empty set, having stopped the effect; the test after it
    // covers a set that was empty already.
    if (set != shownSet && !switchSet(set, 0))
        return;
    if (set == 0)
        return;
    const bool japanese = isLanguageJapanese();
    // Rebuilt and measured each tick, because the minutes in the closing message change while the
    // set stays the same.
    buildText(text, set, minutes, japanese);
    long width = -1;
    if (_vlmOlfDrawEx* module = tickerTextModule(effect))
        if (!getOlfStringSize(module->font, text, &width, nullptr))
            width = -1;
    // Without clipAlways the clip rectangle is set only on ticks where a scroll string was made.
    scroll(text, width, false);
}

// ---- Network battles ----

uint32_t cVeloAdvError2::messagesOf(long state, const Status& status)
{
    if (!isAdvShowingState(state))
        return 0;
    uint32_t set = 0;
    // The match server is reported only when the cabinet is online, so these two bits exclude each
    // other. The store bit is independent: a seated cabinet whose shop link is down shows both
    // MSG_OFFLINE and MSG_STORE_DOWN.
    if (!status.online)
        set |= 1u << MSG_OFFLINE;
    else if (!status.matchAlive)
        set |= 1u << MSG_MATCH_DOWN;
    if (status.seatNumber != 0 && !status.storeReady)
        set |= 1u << MSG_STORE_DOWN;
    // Outside Japan only the in-store message can remain.
    if (!status.japan)
        set &= ~((1u << MSG_OFFLINE) | (1u << MSG_MATCH_DOWN));
    return set;
}

cVeloAdvError2::Status cVeloAdvError2::currentStatus()
{
    // Starts from everything down and seat 0, so a missing monitor reads as offline, and a missing
    // machine keeps the in-store message away.
    Status status{false, false, false, 0, isRegionJapan()};
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    // True only with a monitor present, which is why the online test below can use the pointer
    // after shopUp without testing it again.
    const bool shopUp = monitor != nullptr && monitor->isLinkUp()
                        && !monitor->bStoreNotConfirmed.load() && monitor->bStoreOk.load();
    status.online =
        shopUp && monitor->isQuarnetAuthorized() && monitor->bDBServerAlive.load();
    status.matchAlive = monitor != nullptr && monitor->bMatchServerAlive.load();
    const cStoreMonitor* store = cStoreMonitor::_pInstance;
    status.storeReady =
        shopUp && store != nullptr && store->nLinkState.load() == cStoreMonitor::LINK_LINKED;
    if (const cSystem* machine = cSystem::_pInstance)
        status.seatNumber = machine->getSeatNumber();
    return status;
}

void cVeloAdvError2::calc(long state)
{
    const uint32_t set = messagesOf(state, currentStatus());
    if (set != shownSet) {
        if (!switchSet(set, 2))
            return;
        const bool japanese = isLanguageJapanese();
        const char* messages[kMESSAGES];
        for (int i = 0; i < kMESSAGES; ++i)
            messages[i] = japanese ? netJapanese()[size_t(i)] : kNET_ENGLISH[i];
        joinMessages(text, set, messages, kMESSAGES);
        // The old width belongs to the old text; -1 has it measured again.
        textWidth = -1;
    }
    if (set == 0)
        return;
    // Tried again each tick until the module exists and gives a width that fits textWidth; until
    // then scroll sends an empty command.
    if (_vlmOlfDrawEx* module = tickerTextModule(effect); module != nullptr && textWidth == -1) {
        long width = -1;
        if (getOlfStringSize(module->font, text, &width, nullptr) && width >= 0
            && width <= INT32_MAX)
            textWidth = int32_t(width);
    }
    scroll(text, textWidth, true);
}
