/*
 * Fills a player record with its starting values and keeps its counters, flags and avatar
 * references consistent afterwards. Construction runs the same initialisation that can later reset
 * a used record, so every default belongs there. The limits are applied only when their methods
 * are called, as the fields are public and can be written directly.
 */
#include "player/cPlayerData.h"

#include "app/TextHelpers.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cShopIdentity.h"

#include <cstring>

const char* const cPlayerData::kDEFAULT_NAME_JA = "プレイヤー";
const char* const cPlayerData::kDEFAULT_NAME = "ＰＬＡＹＥＲ";

cPlayerData::cPlayerData()
{
    init();
}

void cPlayerData::init()
{
    const sShopIdentity shop = cShopIdentity::get();
    userId = kNO_USER;
    cardId = 0;
    recordValue = 0;
    homeArea = shop.region;
    shopArea = shop.region;
    reserved = 0;
    teamId = -1;
    teamValueA = -1;
    placeId = shop.placeId;
    powerOffCounter = 0;
    wanDisconnectCounter = 0;
    recoverCount = 0;
    serverFlags = 0;
    std::memset(name, 0, sizeof(name));
    // Clearing the whole array first leaves no bytes of an earlier name behind the terminator when
    // a used record is reset.
    shiftjis::fromUtf8(name, kNAME_SIZE, isLanguageJapanese() ? kDEFAULT_NAME_JA : kDEFAULT_NAME);
    std::memset(teamName, 0, sizeof(teamName));
    std::memset(shopName, 0, sizeof(shopName));
    copyText(shopName, shop.shopName, kSHOP_NAME_SIZE);
    std::memset(teamText, 0, sizeof(teamText));
    flags = 0;
    teamValueB = 0;
    playCount = 0;
    baseValue = 150;
    points = 0;
    raceCounter = 1;
    shopExecMode = 3;
    progressA = 0;
    driverClass.init();
    avatar.init();
    avatarTexture = nullptr;
    avatarPrintImage = nullptr;
    std::memset(avatarItems, 0, sizeof(avatarItems));
    avatarItemValue1 = 0;
    avatarItemValue2 = 0;
    avatarChanged = 0;
    teamSticker.init();
    std::memset(battleCounters, 0, sizeof(battleCounters));
    progressB = 0;
    storyRounds = 0;
    for (cRecordData& r : bestTimes) {
        r.init();
    }
    rivalBattle.clear();
    garage.init();
}

void cPlayerData::modifyFlagByMobileFlag(uint8_t mobileFlag, uint8_t secondFlag)
{
    // Bits 6 and 7 are ignored, so 0x41 acts as 1. Codes other than 0 and 4 only add bits: 1
    // followed by 2 leaves 0x30000000, until code 0 clears the top byte.
    switch (mobileFlag & 0x3F) {
    case 0:
        flags &= 0x00FFFFFFu;
        break;
    case 1:
        flags |= 0x10000000u;
        break;
    case 2:
        flags |= 0x20000000u;
        break;
    case 3:
        flags |= 0x80000000u;
        break;
    case 4:
        // Bit 31 gives way to bit 30 here, but a later code 3 sets bit 31 without clearing bit 30.
        flags = (flags & ~0x80000000u) | 0x40000000u;
        break;
    case 5:
    case 6:
        flags |= 0x01000000u;
        break;
    default:
        break;
    }
    // Tested after the switch, so bit 27 can be set even when code 0 has just cleared it.
    if (secondFlag == 1) {
        flags |= 0x08000000u;
    }
}

void cPlayerData::countRace()
{
    // The counter is one byte, and without the check 255 would wrap to 0.
    if (raceCounter < 255) {
        ++raceCounter;
    }
}

int32_t cPlayerData::limitStoryRounds()
{
    if (storyRounds < 0) {
        storyRounds = 0;
    } else if (storyRounds > kSTORY_ROUNDS_MAX) {
        storyRounds = kSTORY_ROUNDS_MAX;
    }
    return storyRounds;
}

void cPlayerData::limitPoints()
{
    if (points < 0) {
        points = 0;
    } else if (points > kPOINTS_MAX) {
        points = kPOINTS_MAX;
    }
}

long cPlayerData::raceIndex(uint32_t courseCode)
{
    const uint32_t course = courseCode & 0xFF;
    // Any nonzero weather or direction value counts as 1. For example, 0x10000003 is course 3,
    // direction 1, weather 0, giving 3 x 4 + 2 + 0 = 14; course 12 starts at 48 and returns -1.
    const uint32_t weather = ((courseCode >> 24) & 0xF) != 0 ? 1 : 0;
    const uint32_t direction = ((courseCode >> 28) & 0xF) != 0 ? 1 : 0;
    const uint32_t index = course * 4 + direction * 2 + weather;
    return index < uint32_t(kNUM_BEST_TIMES) ? long(index) : -1;
}

void cPlayerData::copyText(char* dest, const char* src, int size)
{
    if (dest == nullptr || size <= 0) {
        return;
    }
    int n = 0;
    if (src != nullptr) {
        // The cut is by bytes, so a two-byte Shift-JIS character at the limit can be split. Bytes
        // after the terminator keep their old content.
        while (n < size - 1 && src[n] != '\0') {
            dest[n] = src[n];
            ++n;
        }
    }
    dest[n] = '\0';
}

bool cPlayerData::setupAvatar(long type, const long* ids)
{
    const bool made = avatar.setup(type, ids);
    // Done whether or not setup succeeded, so the references follow the avatar's present state.
    pointAtAvatar();
    return made;
}

bool cPlayerData::setupAvatar()
{
    const bool made = avatar.setup();
    pointAtAvatar();
    return made;
}

void cPlayerData::pointAtAvatar()
{
    avatarTexture = avatar.getTexture();
    avatarPrintImage = avatar.getPrintImage();
}
