#pragma once
// What every race sequence shows and plays around its start, done one way for all of them: the
// aura cue with its fade over the standing start, the drivers' lines of the HUD's right block,
// the player's block of the start layout, and the in-car view's renderer settings and the
// player actor's view value the race effects read.
#include <cstdint>

class cCharacter;
class cRace;
class cVelo2DRightBlock;
class cVeloGamePack;
class cVeloStart;
struct cCarSpec;
struct cPlayerData;

namespace race_start {

// The start's aura cue on one of the race's effect players, fading out from its volume.
struct sStartAura
{
    static constexpr int32_t kFADE_STEP = 8; // volume levels a frame
    int32_t player = -1;                     // the effect player, -1 when none plays
    int32_t volume = -1;
};

// "race_start_aura" on the race's next effect player at the effect level.
void playAura(cRace& race, sStartAura& aura);
// One frame of the fade: the volume less kFADE_STEP set on the player; below 0 the cue is
// stopped and forgotten.
void fadeAura(sStartAura& aura);
// Stops a cue still playing (a sequence leaving before its fade ended).
void stopAura(sStartAura& aura);

// The shop line of this cabinet: "<location> <shop>" of the network service in Shift-JIS, empty
// without a location.
constexpr int kSHOP_LINE_SIZE = 256;
void ownShopLine(char (&out)[kSHOP_LINE_SIZE]);
// The player's lines: name (at most 63 characters), class emblem, car name from the car table,
// team name, and this cabinet's shop line.
void fillDriverBlock(cVelo2DRightBlock& block, cCharacter& driver, const cCarSpec* car,
                     int32_t driverClass);
// The rival's lines: name, class emblem, car name and team name, and the given shop line.
void fillRivalBlock(cVelo2DRightBlock& block, cCharacter& rival, int32_t rivalClass,
                    const char* shopLine);

// The battle races' start, on the session's player and its opponent (a player of the other
// cabinet): both actors' auras, the aura cue when either shows one, and both drivers' lines of
// the right block with the rival's shop line as given.
void startBattle(cRace& race, cVeloGamePack& pack, sStartAura& aura, const char* rivalShopLine);
// The countdown's right block: both drivers' avatars.
void showBattleAvatars(cVeloGamePack& pack);

// The player's block of the start layout: name (100), team (101), class emblem (110) and the
// top class's layer (111), store name (102, blank outside Japanese), avatar (104) and team
// sticker (103), each bounded as the record's fields are.
void fillPlayerStart(cVeloStart& start, const cPlayerData& record, bool japanese);

// The in-car view mirrors behind and drops the player's car's specular map, which would
// otherwise glare across the cockpit; the chase view restores both.
void applyView(cRace& race, bool inCar);
// The player actor's view value: kVIEW_IN_CAR while the channel's current camera is the one in
// onboardSlot, else kVIEW_CHASE.
constexpr int32_t kVIEW_CHASE = 0;
constexpr int32_t kVIEW_IN_CAR = 2;
void tellActorView(cRace& race, int32_t onboardSlot);

} // namespace race_start
