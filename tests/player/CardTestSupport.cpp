/*
 * Builds the fixed surroundings of the card tests: a car database of one maker, game settings with
 * known penalties, and a player record with chosen values. CardWorld ties these together by
 * pointing the global instances at its own members and clearing them at its end, so code under
 * test finds them through the usual globals, and one CardWorld at a time may exist. scriptRecord
 * fills a record that a test can store and compare, and bitwiseCrc gives a checksum worked out
 * apart from the player code.
 */
#include "CardTestSupport.h"

#include <string>

namespace cardtest {

namespace {

cCarData makeCar(const char* prefix, uint16_t id)
{
    cCarData car;
    car.name = prefix;
    car.prefix = prefix;
    car.defaultSpec = std::make_unique<cCarSpec>();
    car.defaultSpec->init();
    // Set after init, so that the id given here is the one that stays.
    car.defaultSpec->carId = id;
    return car;
}

} // namespace

TestCarDB::TestCarDB()
{
    sCarMaker maker;
    maker.name = "MAKER";
    maker.prefix = "MK";
    // The ids match the positions in the list, 0, 1 and 2, so the order of these three lines
    // matters.
    maker.cars.push_back(makeCar("D15", kCAR_D15));
    maker.cars.push_back(makeCar("KC11R", kCAR_KC11R));
    maker.cars.push_back(makeCar("XR7", kCAR_OTHER));
    makers.push_back(std::move(maker));
    makerCount = 1;
    carTotal = 3;
    // Linking comes last, when the maker list and the totals are complete.
    link();
}

TestGameDB::TestGameDB()
{
    setting = std::make_unique<sGameSetting>();
    setting->prideStartPoint = 3000;
    setting->droppedDownPointBegin = 40;
    // Entry 0 is not set here. Across the other three, each of the four fields is non-zero at
    // least once, so no field goes untested.
    setting->cheatPenalty[1] = {5000, 1200, 0, 2};
    setting->cheatPenalty[2] = {100000, 0, 3, 0};
    setting->cheatPenalty[3] = {0, 0, 20, 1};
}

CardWorld::CardWorld()
{
    courses.count = 12;
    cCardIF::pInstance = &card;
    cCarDB::_pInstance = &cars;
    cCourseDB::_pInstance = &courses;
    cGameDB::_pInstance = &game;
}

CardWorld::~CardWorld()
{
    // The destructor body runs before the members are destroyed, so no global is left pointing at
    // a dead one.
    cCardIF::pInstance = nullptr;
    cCarDB::_pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
    cGameDB::_pInstance = nullptr;
}

const char kFULL_WIDTH_PLAYER[13] = "\x82\x6F\x82\x6B\x82\x60\x82\x78\x82\x64\x82\x71";
const uint8_t kGAME_OPTIONS[4] = {0x14, 0x01, 0x0D, 0x99};

void scriptRecord(cPlayerData& rec)
{
    // Comes first, because it would overwrite the values set below.
    rec.init();
    rec.userId = 0x12345678;
    rec.homeArea = 12;
    rec.driverClass.state = 1;
    rec.driverClass.classNo = 9;
    rec.driverClass.points = 0x0ABCDE;
    rec.driverClass.streak = 2;
    rec.flags = 0x01000005;
    rec.points = 123456789;
    rec.playCount = 777;
    std::memcpy(rec.name, kFULL_WIDTH_PLAYER, sizeof kFULL_WIDTH_PLAYER);
    rec.progressA = 0x1234;
    const long parts[cAvatarData::kNUM_PARTS] = {5, 17, 300, 301, 388, 0, 0};
    rec.setupAvatar(1, parts);
    rec.teamId = 0x00C0FFEE;
    std::strcpy(rec.teamName, "TEAM-X");
    rec.teamValueB = 42;
    rec.teamValueA = 7;
    rec.progressB = 0xBEEF;
    rec.storyRounds = 5;
    rec.rivalBattle.conquered = 0x10005;
    // The slot number is part of the value, so results stored in the wrong slot are noticed: slot
    // 3 holds 0x11110003.
    for (int i = 0; i < cRivalBattleStatus::kNUM_SLOTS; ++i)
        rec.rivalBattle.results[i] = 0x11110000u + uint32_t(i);

    cRecordData& first = rec.bestTimes[0];
    first.carId = kCAR_KC11R;
    first.flags = 0x41;
    first.time = 83456;
    first.details[0] = 1;
    first.details[1] = 0x123456;
    // The largest value that fits 24 bits. The last record below goes one bit further, with
    // 0x1FFFFFF and 0x1000000, to reach the case where a value is too wide for that.
    first.details[2] = 0xFFFFFF;
    cRecordData& zeroTime = rec.bestTimes[5];
    zeroTime.carId = kCAR_OTHER;
    zeroTime.details[0] = zeroTime.details[1] = zeroTime.details[2] = 9;
    cRecordData& last = rec.bestTimes[47];
    last.carId = 0;
    last.flags = 0x80;
    last.time = 0x1FFFFFF;
    last.details[0] = 0x1000000;
    last.details[1] = 2;
    last.details[2] = 3;

    const uint32_t counters[cPlayerData::kNUM_BATTLE_COUNTERS] = {100001, 100002, 3, 4, 5,
                                                                  6,      7,      8, 9, 0x12345};
    std::memcpy(rec.battleCounters, counters, sizeof counters);

    cCarSpec& car0 = rec.garage.cars[0];
    car0.init();
    car0.carId = kCAR_D15;
    car0.bodyColor = 0x0203;
    car0.tuning = 0x8421;
    car0.optionFlag = 0x0007;
    car0.carFlag = 0x00000100;
    car0.value = 0x55AA;
    cCarSpec& car1 = rec.garage.cars[1];
    car1.init();
    car1.carId = kCAR_OTHER;
    car1.bodyColor = 0x0101;
    car1.vsCount = 12;
    car1.vsWin = 11;
    rec.garage.carCount = 2;
    rec.garage.currentCar = 1;
    rec.garage.counter = 3;

    rec.raceCounter = 9;
    rec.shopExecMode = 2;
    for (int i = 0; i < cPlayerData::kNUM_AVATAR_ITEM_BYTES; ++i)
        rec.avatarItems[i] = uint8_t(i * 3);
    rec.avatarItemValue1 = 0x1ABCD;
    rec.avatarItemValue2 = 0x55;
    const uint8_t head[4] = {0, 1, 0xFF, 0xFF};
    std::memcpy(rec.garage.stockWord, head, sizeof head);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        rec.garage.stockTable[i] = uint16_t(0x0100 + i);
    rec.placeId = 0x0123;
    std::strcpy(rec.shopName, "SHOP-A");
}

uint16_t bitwiseCrc(const uint8_t* image, int firstWord, int lastWord)
{
    uint16_t crc = 0xFFFF;
    for (int w = firstWord; w < lastWord; ++w) {
        // One byte of each word enters the sum: words 1 and 2 use bytes 2 and 4. A change in an
        // odd byte does not alter the result, and an empty range gives 0xFFFF.
        crc ^= image[2 * w];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

std::string dataPath(const char* name)
{
    const std::string file = __FILE__;
    // Without a slash in the path, find_last_of gives npos, npos + 1 wraps to 0, and the result is
    // "data/" plus the name, relative to the working directory.
    return file.substr(0, file.find_last_of('/') + 1) + "data/" + name;
}

} // namespace cardtest
