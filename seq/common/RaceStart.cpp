/*
 * Starts, fades and stops the aura cue of a race start and fills the HUD with the drivers' texts,
 * emblems and pictures. The cue's state lives in the caller's sStartAura: playAura sets it,
 * fadeAura counts it down a frame at a time, and stopAura resets it. startBattle joins the parts
 * for a two-player race, taking both players from the session, while showBattleAvatars sets their
 * pictures in a separate call. The session, the car table, the network service, the renderer and
 * the cameras are looked up at each use, and a missing one leaves out its part or gives a default.
 */
#include "seq/common/RaceStart.h"

#include <cstdio>

#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/ShiftJisText.h"
#include "carmodel/spec/cCarSpec.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "net/cQuarnetWrapper.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/database/cCarDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "seq/battle/StartScreen.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"

namespace race_start {
namespace {

constexpr const char* kAURA_CUE = "race_start_aura";

// Null when the race has no effect player of that number or the player holds no handle, so callers
// test it before an ADXT call.
AdxtHandle handleOf(int32_t player)
{
    caPlayADX* adx = race_sound::effectPlayer(player);
    return adx ? static_cast<AdxtHandle>(adx->handle) : nullptr;
}

// The text belongs to the car table's entry and is not a copy; without a table, a car or an entry
// it is "", which can be formatted without a null test.
const char* carName(const cCarSpec* car)
{
    const cCarDB* cars = cCarDB::_pInstance;
    const cCarData* data = cars && car ? cars->getCar(car->carId) : nullptr;
    return data ? data->name.c_str() : "";
}

cActor* playerActor(cRace& race)
{
    return race.getActor(race.getPlayerIndex() >= 0 ? race.getPlayerIndex() : 0);
}

cPlayer* sessionOpponent()
{
    const cGameSession* session = cGameSession::_pInstance;
    cCharacter* other = session ? session->getOpponent() : nullptr;
    // The kind is tested first because the cast down to cPlayer is valid for a player character
    // alone; another kind of opponent counts as none.
    return other && other->kind == cCharacter::KIND_PLAYER ? static_cast<cPlayer*>(other) : nullptr;
}

} // namespace

void playAura(cRace& race, sStartAura& aura)
{
    const uint8_t level = race_sound::effectLevel();
    aura.player = race.nextEffectPlayer();
    // The level is kept signed in the aura because the fade recognises its end by going below 0.
    aura.volume = level;
    race_sound::play(race_sound::effectPlayer(aura.player), kAURA_CUE, level);
}

void fadeAura(sStartAura& aura)
{
    if (aura.player < 0)
        return;
    // From level 20 the calls set 12 and then 4, and the third reaches -4 and stops the cue. A
    // level of exactly 0 is still set on the player; the stop comes one call later.
    aura.volume -= sStartAura::kFADE_STEP;
    if (aura.volume < 0) {
        stopAura(aura);
        return;
    }
    if (AdxtHandle handle = handleOf(aura.player))
        ADXT_SetOutVol(handle, caUtil::volumeOf(aura.volume));
}

void stopAura(sStartAura& aura)
{
    if (aura.player < 0)
        return;
    if (AdxtHandle handle = handleOf(aura.player))
        ADXT_Stop(handle);
    // Forgotten even when no handle was found, so a second stop or a late fade returns at once.
    aura.player = -1;
    aura.volume = -1;
}

void ownShopLine(char (&out)[kSHOP_LINE_SIZE])
{
    // Emptied first, so that the early return below leaves a terminated empty text.
    out[0] = '\0';
    char location[64] = {};
    char shop[64] = {};
    const cQuarnetWrapper* service = cQuarnetWrapper::_pInstance;
    if (!service || !service->getLocation(location, sizeof location) || location[0] == '\0')
        return;
    // The result is not tested: shop starts zeroed, and with an empty shop name the line is the
    // location and a space.
    service->getShopName(shop, sizeof shop);
    char line[kSHOP_LINE_SIZE];
    std::snprintf(line, sizeof line, "%s %s", location, shop);
    // The service keeps its texts in UTF-8 while the blocks draw Shift-JIS; a text that is no
    // UTF-8 is taken as the Shift-JIS it then is.
    if (shiftjis::fromUtf8(out, kSHOP_LINE_SIZE, line) < 0)
        std::snprintf(out, kSHOP_LINE_SIZE, "%s", line);
}

void fillDriverBlock(cVelo2DRightBlock& block, cCharacter& driver, const cCarSpec* car,
                     int32_t driverClass)
{
    // One buffer serves the name, the car and the team in turn; a null name or team becomes an
    // empty text, so no line keeps the previous driver's.
    char text[128];
    // The block's name field holds 63 characters.
    std::snprintf(text, 64, "%s", driver.getName() ? driver.getName() : "");
    block.setDriverName(text);
    block.driverClassPattern = cVelo2DRightBlock::classPattern(driverClass);
    std::snprintf(text, sizeof text, "%s", carName(car));
    block.setDriverText(1, text);
    std::snprintf(text, sizeof text, "%s", driver.getTeamName() ? driver.getTeamName() : "");
    block.setDriverText(2, text);
    char place[kSHOP_LINE_SIZE];
    ownShopLine(place);
    block.setDriverText(3, place);
}

// Takes the shop line from the caller, since ownShopLine knows this cabinet's alone; null gives an
// empty line.
void fillRivalBlock(cVelo2DRightBlock& block, cCharacter& rival, int32_t rivalClass,
                    const char* shopLine)
{
    char text[128];
    std::snprintf(text, 64, "%s", rival.getName() ? rival.getName() : "");
    block.setRivalName(text);
    block.rivalClassPattern = cVelo2DRightBlock::classPattern(rivalClass);
    std::snprintf(text, sizeof text, "%s", carName(rival.getCurrentCar()));
    block.setRivalText(1, text);
    std::snprintf(text, sizeof text, "%s", rival.getTeamName() ? rival.getTeamName() : "");
    block.setRivalText(2, text);
    char place[kSHOP_LINE_SIZE];
    std::snprintf(place, sizeof place, "%s", shopLine ? shopLine : "");
    block.setRivalText(3, place);
}

void startBattle(cRace& race, cVeloGamePack& pack, sStartAura& aura, const char* rivalShopLine)
{
    const cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    cPlayer* rival = sessionOpponent();
    // A negative player index counts as actor 0, as in the helper of the same name. The rival is 1
    // - playerActor, so this works for actors 0 and 1 only.
    const int32_t playerActor = race.getPlayerIndex() >= 0 ? race.getPlayerIndex() : 0;
    bool shown = pack.setEnableDrawAura(playerActor, player);
    // A statement of its own: joined to the first call with ||, it would be skipped whenever the
    // player's aura is shown.
    if (pack.setEnableDrawAura(1 - playerActor, rival))
        shown = true;
    if (shown)
        playAura(race, aura);
    // Tested after the cue, which therefore plays without a right block too.
    if (!pack.rightBlock)
        return;
    if (player)
        fillDriverBlock(*pack.rightBlock, *player, player->getCurrentCar(),
                        player->data.driverClass.classNo);
    if (rival)
        fillRivalBlock(*pack.rightBlock, *rival, rival->data.driverClass.classNo, rivalShopLine);
}

void showBattleAvatars(cVeloGamePack& pack)
{
    if (!pack.rightBlock)
        return;
    const cGameSession* session = cGameSession::_pInstance;
    if (const cPlayer* player = session ? session->getPlayer() : nullptr)
        pack.rightBlock->setDriverAvator(player->data.avatarTexture);
    if (const cPlayer* rival = sessionOpponent())
        pack.rightBlock->setRivalAvator(rival->data.avatarTexture);
}

void fillPlayerStart(cVeloStart& start, const cPlayerData& record, bool japanese)
{
    // The battle start's bounded block: a card's texts need not end within their fields.
    const battle::sStartDriver d = battle::startDriver(record, !japanese);
    start.setOlfText(100, d.name, false);
    start.setOlfText(101, d.team, false);
    start.setPatternList(110, 0, d.emblem, false);
    start.setLayerDraw(111, 0, d.topPattern, false);
    start.setLayerDrawEnable(111, d.topLayer);
    start.setOlfText(102, d.store, false);
    // Without a picture the call is left out and the layout keeps what it has there; the same goes
    // for the sticker.
    if (d.avatar)
        start.setPrimitiveDrawTexture(104, d.avatar, false);
    if (d.sticker)
        start.setPrimitiveDrawTexture(103, d.sticker, false);
}

void applyView(cRace& race, bool inCar)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return;
    // Set before the actor is looked up, so the mirror follows the view even when the player has
    // no car model yet.
    renderer->setEnableDrawBackMirror(inCar);
    const cActor* player = playerActor(race);
    if (player && player->carModel)
        renderer->setEnableDrawSpecularMap(player->carModel->getSpecularMapIndex(), !inCar);
}

void tellActorView(cRace& race, int32_t onboardSlot)
{
    cActor* player = playerActor(race);
    if (!player)
        return;
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    // A negative onboardSlot means no onboard camera; without that test a channel whose current
    // slot is also -1 would count as in-car.
    const bool inCar = channel && onboardSlot >= 0 && channel->currentSlot == onboardSlot;
    player->view = inCar ? kVIEW_IN_CAR : kVIEW_CHASE;
}

} // namespace race_start
