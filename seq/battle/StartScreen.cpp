/*
 * Turns the session's two player records into a list of layout writes and plays that list into the
 * start layout. On each tick fillStartScreen looks up the records and startWrites copies them into
 * bounded driver blocks, then queues writes whose texts point into those blocks; applyStartWrites
 * makes the layout calls in queue order. enterStartScreen stands apart and only chooses the module
 * list on entry. Blocks and writes live in the caller's sStartWrites, so the queued texts last
 * only as long as that object and change with its next fill.
 */
#include "seq/battle/StartScreen.h"

#include <algorithm>

#include "cabinet/cSystem.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "ui/race/cVeloStart.h"

namespace battle {
namespace {

static_assert(sStartDriver::kNAME_SIZE == cPlayerData::kNAME_SIZE);
static_assert(sStartDriver::kSTORE_SIZE == cPlayerData::kSHOP_NAME_SIZE);

// The online record: counters 0 battles, 1 wins.
constexpr int kBATTLES = 0;
constexpr int kWINS = 1;

// The cap comes before the cast, since a larger count would turn negative as an int32_t:
// 3000000000 is shown as 2147483647.
int32_t shownCount(uint32_t count)
{
    return int32_t(std::min(count, sStartDriver::kCOUNT_MAX));
}

// Appends without a bounds check. The array holds 22 writes, exactly what two putDriver calls of
// 11 fill, so another write per driver needs a larger kPER_DRIVER.
void put(sStartWrites* out, long code, StartWriteKind kind, long value, const char* text = nullptr)
{
    sStartWrite& w = out->writes[out->count++];
    // The slot may still hold a write of an earlier fill, whose enabled flag or texture must not
    // carry over.
    w = sStartWrite();
    w.code = code;
    w.kind = kind;
    w.value = value;
    w.text = text;
}

// d must be a block inside out, not a temporary, because the queued texts are pointers into its
// arrays. put has no parameter for enabled or texture, so these are set on the entry just
// appended, at count - 1.
void putDriver(sStartWrites* out, const sStartDriver& d, long base, bool rival)
{
    put(out, base + 0, rival ? WRITE_RIVAL_NAME : WRITE_TEXT, 0, d.name);
    put(out, base + 1, WRITE_TEXT, 0, d.team);
    put(out, base + 10, WRITE_PATTERN, d.emblem);
    put(out, base + 11, WRITE_LAYER, d.topPattern);
    out->writes[out->count - 1].enabled = d.topLayer;
    put(out, base + 4, WRITE_TEXTURE, 0);
    out->writes[out->count - 1].texture = d.avatar;
    put(out, base + 3, WRITE_TEXTURE, 0);
    out->writes[out->count - 1].texture = d.sticker;
    put(out, base + 2, WRITE_TEXT, 0, d.store);
    put(out, base + 5, WRITE_COUNTER, d.winRate);
    put(out, base + 8, WRITE_COUNTER, d.battles);
    put(out, base + 7, WRITE_COUNTER, d.wins);
    put(out, base + 6, WRITE_COUNTER, d.losses);
}

const cPlayerData* sessionPlayer()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayer* player = session ? session->getPlayer() : nullptr;
    return player ? &player->data : nullptr;
}

const cPlayerData* sessionRival()
{
    const cGameSession* session = cGameSession::_pInstance;
    cCharacter* other = session ? session->getOpponent() : nullptr;
    // The kind is tested before the downcast, which checks nothing itself. An opponent of another
    // kind counts as no rival.
    return other && other->kind == cCharacter::KIND_PLAYER ? &static_cast<cPlayer*>(other)->data : nullptr;
}

} // namespace

int32_t classEmblem(int32_t driverClass)
{
    if (driverClass <= 0)
        return 17;
    return driverClass > sStartDriver::kTOP_CLASS ? sStartDriver::kTOP_PATTERN : driverClass - 1;
}

int32_t winRateTenths(uint32_t battles, uint32_t wins)
{
    if (battles == 0)
        return 0;
    // Beyond 100 % the figure leaves the layout's digits, and far beyond it an int.
    const uint64_t quotient = uint64_t(std::min(wins, battles)) * 10000u / battles;
    // For 2 wins in 3 battles the quotient is 20000 / 3 = 6666, which becomes 66.66, then 666.6,
    // and is cut to 666, that is 66.6 %.
    return int32_t(double(quotient) / 100.0 * 10.0);
}

sStartDriver startDriver(const cPlayerData& record, bool blankStore)
{
    sStartDriver d;
    // The record's texts came from a card or a peer: bounded by their fields, whole Shift-JIS
    // characters.
    shiftjis::fromRecord(d.name, int(sizeof d.name), record.name, int(sizeof record.name));
    shiftjis::fromRecord(d.team, int(sizeof d.team), record.teamName, int(sizeof record.teamName));
    if (blankStore)
        cPlayerData::copyText(d.store, " ", int(sizeof d.store));
    else
        shiftjis::fromRecord(d.store, int(sizeof d.store), record.shopName, int(sizeof record.shopName));
    const int32_t driverClass = record.driverClass.classNo;
    d.emblem = classEmblem(driverClass);
    // This tests for exactly 16 while the emblem is clamped: a record with class 20 gets emblem 15
    // but no special layer.
    d.topLayer = driverClass == sStartDriver::kTOP_CLASS;
    d.topPattern = d.topLayer ? sStartDriver::kTOP_PATTERN : 0;
    d.avatar = record.avatarTexture;
    d.sticker = record.teamSticker.texture;
    const uint32_t battles = record.battleCounters[kBATTLES];
    const uint32_t wins = record.battleCounters[kWINS];
    d.winRate = winRateTenths(battles, wins);
    d.battles = shownCount(battles);
    d.wins = shownCount(wins);
    // The comparison keeps the unsigned difference from wrapping: 3 battles with 5 wins would give
    // 4294967294, which shownCount would turn into 2147483647 losses.
    d.losses = shownCount(battles > wins ? battles - wins : 0);
    return d;
}

int32_t startMomlist(const cPlayerData& player, const cPlayerData& rival)
{
    // Without hasTeam two drivers without a team could match on equal ids. Testing the player is
    // enough, since the rival's id must then be the same.
    return player.hasTeam() && player.teamId == rival.teamId ? 1 : 0;
}

void startWrites(const cPlayerData& player, const cPlayerData* rival, bool japanese, sStartWrites* out)
{
    out->count = 0;
    // The block is stored in out before putDriver queues pointers to it.
    out->drivers[0] = startDriver(player, !japanese);
    putDriver(out, out->drivers[0], sStartWrites::kPLAYER_BASE, false);
    // The count stays at 11 here. drivers[1] may keep an earlier rival's data, but no queued write
    // refers to it.
    if (!rival)
        return;
    out->drivers[1] = startDriver(*rival, false);
    putDriver(out, out->drivers[1], sStartWrites::kRIVAL_BASE, true);
}

void applyStartWrites(cVeloStart& start, const sStartWrites& writes)
{
    for (int i = 0; i < writes.count; ++i) {
        const sStartWrite& w = writes.writes[i];
        switch (w.kind) {
        case WRITE_TEXT: start.setOlfText(w.code, w.text, false); break;
        // The call takes no element code, so the code queued with this write goes unused.
        case WRITE_RIVAL_NAME: start.setRivalName(w.text); break;
        case WRITE_PATTERN: start.setPatternList(w.code, 0, w.value, false); break;
        case WRITE_LAYER:
            start.setLayerDraw(w.code, 0, w.value, false);
            // The enable flag is sent with each layer write, so a layer switched on for one record
            // is switched off again for the next.
            start.setLayerDrawEnable(w.code, w.enabled);
            break;
        case WRITE_TEXTURE:
            if (w.texture)
                start.setPrimitiveDrawTexture(w.code, w.texture, false);
            break;
        case WRITE_COUNTER: start.setCounterDraw(w.code, w.value); break;
        }
    }
}

int32_t enterStartScreen(cVeloStart* start)
{
    const cPlayerData* player = sessionPlayer();
    if (!player)
        return -1;
    const cPlayerData* rival = sessionRival();
    const int32_t momlist = rival ? startMomlist(*player, *rival) : 0;
    // The list is worked out with or without a layout, so the caller gets the same result either
    // way.
    if (start)
        start->swapMomlist(kSTART_BRANCH, 0, static_cast<unsigned long>(momlist), 1);
    return momlist;
}

bool fillStartScreen(cVeloStart* start, sStartWrites* out)
{
    const cPlayerData* player = sessionPlayer();
    if (!player) {
        // Emptied so that out does not keep the writes of an earlier tick.
        out->count = 0;
        return false;
    }
    const cSystem* machine = cSystem::_pInstance;
    // Without a cSystem the language counts as not Japanese, and the player's own store name is
    // blanked.
    startWrites(*player, sessionRival(), machine && !machine->isEnglish(), out);
    if (start)
        applyStartWrites(*start, *out);
    return true;
}

} // namespace battle
