// The in-shop status record and the live-cast race description: the fresh record, the serial
// without its separator, the checks a receiver makes of a live-cast payload, and the participant
// records filled from characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "carmodel/spec/cCarSpec.h"
#include "net/sHostStatus.h"
#include "player/cCharacter.h"
#include "player/cPlayer.h"

namespace store_status_test {
namespace {

TEST(HostStatus, FreshRecordAndSerial)
{
    sHostStatus record;
    std::memset(&record, 0x5A, sizeof record);
    record.init();
    EXPECT_EQ(std::string(record.magic, 4), "TVBQ");
    EXPECT_EQ(record.nType, 0u);
    EXPECT_EQ(record.nStartupMark, -1);
    EXPECT_EQ(record.nAddress, 0xFFFFFFFFu);
    EXPECT_EQ(record.usPlaceId, 0xFFFF);
    EXPECT_EQ(record.ucSeat, 0);
    EXPECT_EQ(record.cGroup, 'X');
    EXPECT_FALSE(record.isValid());
    for (uint8_t b : record.payload)
        ASSERT_EQ(b, 0);
    EXPECT_TRUE(record.hasMagic());
    record.magic[0] = 'X';
    EXPECT_TRUE(record.hasMagic()) << "only the fourth byte counts";
    record.magic[3] = 'R';
    EXPECT_FALSE(record.hasMagic());

    EXPECT_FALSE(record.hasSerial());
    record.setSerial("ABCD-0123456");
    EXPECT_STREQ(record.serial, "ABCD0123456");
    EXPECT_TRUE(record.hasSerial());
    record.setSerial("0123456789ABCDEFGHIJ");
    EXPECT_EQ(std::strlen(record.serial), 15u) << "cut to its field";
    std::memset(record.serial, 'S', sizeof record.serial);
    EXPECT_FALSE(record.hasSerial()) << "not terminated in its field";
}

TEST(HostStatus, LiveRaceInfoChecks)
{
    cNetLiveRaceInfo info;
    info.clear();
    EXPECT_EQ(info.courseCode, cNetLiveRaceInfo::kNO_COURSE);
    EXPECT_EQ(info.chara[0].car.carId, cCarSpec::kEMPTY_CAR);
    struct Case
    {
        const char* name;
        uint32_t participants;
        uint32_t course;
        int unterminated; // participant whose name fills its field, -1 none
        bool sound;
    };
    const Case cases[] = {
        {"one participant", 1, 0x02, -1, true},
        {"two participants", 2, 0x10000003, -1, true},
        {"no participant", 0, 0x02, -1, false},
        {"three participants", 3, 0x02, -1, false},
        {"course index at the count", 1, 0x04, -1, false},
        {"name filling its field", 2, 0x01, 1, false},
    };
    for (const Case& c : cases) {
        cNetLiveRaceInfo x;
        x.clear();
        x.participants = c.participants;
        x.courseCode = c.course;
        if (c.unterminated >= 0)
            std::memset(x.chara[c.unterminated].name, 'N', sizeof x.chara[0].name);
        EXPECT_EQ(x.isSound(4), c.sound) << c.name;
    }
}

class FakeCharacter : public cCharacter
{
public:
    explicit FakeCharacter(int32_t characterKind) : cCharacter(characterKind) { car.init(); }
    uint32_t getCharaID() override { return 7; }
    cCarSpec* getCurrentCar() override { return &car; }
    const char* getName() override { return "A name that is longer than thirty bytes"; }
    const char* getTeamName() override { return "Team"; }
    cCarSpec car;
};

TEST(LiveCharaInfo, FilledByTheCharactersKind)
{
    cLiveCharaInfo info;
    info.clear();
    std::strcpy(info.name, "kept");
    info.set(nullptr);
    EXPECT_STREQ(info.name, "kept") << "a null participant leaves the record";

    FakeCharacter rival(cCharacter::KIND_RIVAL);
    rival.car.carId = 0x0203;
    info.set(&rival);
    EXPECT_EQ(std::strlen(info.name), 30u);
    EXPECT_STREQ(info.teamName, "Team");
    EXPECT_NE(info.shopName[0], 0) << "the game's title";
    EXPECT_EQ(info.car.carId, 0x0203);
    EXPECT_EQ(info.placeId, 0xFFFF);
    EXPECT_EQ(info.playerByte, 255);
    EXPECT_EQ(info.prefecture, 255);
    EXPECT_EQ(info.flags, cLiveCharaInfo::kFLAG_RIVAL);

    cPlayer player;
    std::strcpy(player.data.name, "Driver");
    std::strcpy(player.data.shopName, "Shop");
    player.data.placeId = 0x1234;
    player.data.driverClass.classNo = 17;
    player.data.homeArea = 12;
    player.data.avatar.type = 1;
    player.data.avatar.partsId[6] = 99;
    info.set(&player);
    EXPECT_STREQ(info.name, "Driver");
    EXPECT_STREQ(info.shopName, "Shop");
    EXPECT_EQ(info.placeId, 0x1234);
    EXPECT_EQ(info.driverClass, 0) << "a class outside 1..16";
    EXPECT_EQ(info.prefecture, 12);
    EXPECT_EQ(info.avatarParts[6], 99u);
    EXPECT_EQ(info.flags, 0u);

    FakeCharacter other(5);
    other.car.carId = 0x0101;
    info.set(&other);
    EXPECT_EQ(info.name[0], 0);
    EXPECT_EQ(info.car.carId, cCarSpec::kEMPTY_CAR) << "any other kind: the empty car";
    EXPECT_EQ(info.car.parts[0], cCarSpec::kLIST_END);
}

} // namespace
} // namespace store_status_test
