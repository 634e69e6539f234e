#include "player/cPlayerData.h"

#include "carmodel/spec/ShiftJisText.h"
#include "player/cPlayer.h"
#include "player/cShopIdentity.h"
#include "player/card/AvatarBuilder.h"
#include "tests/player/AvatarFolder.h"
#include "tests/player/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Installs a shop identity provider for a scope.
class ScopedShop
{
public:
    explicit ScopedShop(cShopIdentity::Provider provider) { cShopIdentity::setProvider(provider); }
    ~ScopedShop() { cShopIdentity::setProvider(nullptr); }
    ScopedShop(const ScopedShop&) = delete;
    ScopedShop& operator=(const ScopedShop&) = delete;
};

bool onlineShop(sShopIdentity* out)
{
    std::strcpy(out->shopName, "SHOP 7");
    out->placeId = 0x1234;
    out->region = 12;
    out->available = 1;
    out->value = 99;
    return true;
}

bool wildShop(sShopIdentity* out)
{
    std::memset(out->shopName, 'x', sizeof(out->shopName)); // no terminator
    out->placeId = 0x4444;
    out->region = 200;
    out->available = 1;
    return true;
}

bool downShop(sShopIdentity* out)
{
    onlineShop(out);
    return false;
}

TEST(ShopIdentity, OfflineUnlessAProviderAnswers)
{
    sShopIdentity id = cShopIdentity::get();
    EXPECT_EQ(id.placeId, 0xF000u);
    EXPECT_EQ(id.available, 0);
    EXPECT_STREQ(id.shopName, "");
    {
        ScopedShop shop(downShop);
        EXPECT_EQ(cShopIdentity::get().placeId, 0xF000u);
        EXPECT_FALSE(cShopIdentity::isAvailable());
    }
    {
        ScopedShop shop(onlineShop);
        id = cShopIdentity::get();
        EXPECT_EQ(id.placeId, 0x1234u);
        EXPECT_EQ(id.region, 12);
        EXPECT_STREQ(id.shopName, "SHOP 7");
        EXPECT_TRUE(cShopIdentity::isAvailable());
    }
    {
        ScopedShop shop(wildShop);
        id = cShopIdentity::get();
        EXPECT_EQ(std::strlen(id.shopName), 63u);
        EXPECT_EQ(id.region, 0);
    }
}

TEST(PlayerData, NewRecordDefaults)
{
    dbtest::ScopedLanguage english(false);
    ScopedShop shop(onlineShop);
    const cPlayerData d;
    EXPECT_EQ(d.userId, 0xFFFFFFFFu);
    EXPECT_EQ(d.cardId, 0u);
    EXPECT_EQ(d.homeArea, 12);
    EXPECT_EQ(d.shopArea, 12);
    EXPECT_EQ(d.teamId, -1);
    EXPECT_EQ(d.teamValueA, -1);
    EXPECT_EQ(d.placeId, 0x1234u);
    EXPECT_STREQ(d.shopName, "SHOP 7");
    // "ＰＬＡＹＥＲ" in Shift-JIS: 12 bytes.
    EXPECT_EQ(std::string(d.name), "\x82\x6F\x82\x6B\x82\x60\x82\x78\x82\x64\x82\x71");
    EXPECT_STREQ(d.teamName, "");
    EXPECT_EQ(d.baseValue, 150u);
    EXPECT_EQ(d.raceCounter, 1);
    EXPECT_EQ(d.shopExecMode, 3);
    EXPECT_EQ(d.driverClass.classNo, 0);
    EXPECT_EQ(d.driverClass.state, 0);
    EXPECT_EQ(d.teamSticker.layout, 0);
    EXPECT_EQ(d.avatarTexture, nullptr);
    for (const cRecordData& r : d.bestTimes) {
        EXPECT_EQ(r.carId, 0xFFFF);
        EXPECT_EQ(r.netRank, -1);
        EXPECT_EQ(r.shopRank, -1);
    }
    EXPECT_EQ(d.rivalBattle.lastConquered, -1);
    EXPECT_EQ(d.garage.carCount, 0);
    EXPECT_EQ(d.garage.currentCar, -1);
    for (const cCarSpec& car : d.garage.cars) {
        EXPECT_EQ(car.carId, 0xFFFF);
        EXPECT_EQ(car.plate.area, 25);
        EXPECT_EQ(car.plate.serial, 13954);
        EXPECT_EQ(car.parts[0], 0xFF00);
    }
    for (uint16_t t : d.garage.stockTable) {
        EXPECT_EQ(t, 0xFFFF);
    }
}

TEST(PlayerData, DefaultNameFollowsTheLanguage)
{
    dbtest::ScopedLanguage japanese(true);
    const cPlayerData d;
    EXPECT_EQ(std::string(d.name), "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B"); // プレイヤー
    EXPECT_EQ(d.placeId, 0xF000u);
    EXPECT_STREQ(d.shopName, "");
}

struct MobileCase
{
    const char* name;
    uint32_t before;
    uint8_t mobile;
    uint8_t second;
    uint32_t after;
};

class MobileFlag : public ::testing::TestWithParam<MobileCase>
{};

TEST_P(MobileFlag, SetsTheHighFlagBits)
{
    const MobileCase& c = GetParam();
    cPlayerData d;
    d.flags = c.before;
    d.modifyFlagByMobileFlag(c.mobile, c.second);
    EXPECT_EQ(d.flags, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MobileFlag,
    ::testing::Values(MobileCase{"ZeroClears", 0xFF00FF01u, 0, 0, 0x0000FF01u},
                      MobileCase{"One", 0x1u, 1, 0, 0x10000001u},
                      MobileCase{"Two", 0x0u, 2, 0, 0x20000000u},
                      MobileCase{"Three", 0x0u, 3, 0, 0x80000000u},
                      MobileCase{"FourClearsBit31", 0x80000000u, 4, 0, 0x40000000u},
                      MobileCase{"Five", 0x0u, 5, 0, 0x01000000u},
                      MobileCase{"Six", 0x0u, 6, 0, 0x01000000u},
                      MobileCase{"LargerLeavesAlone", 0x12345678u, 7, 0, 0x12345678u},
                      MobileCase{"HighBitsIgnored", 0x0u, 0xC2, 0, 0x20000000u},
                      MobileCase{"SecondFlag", 0x0u, 63, 1, 0x08000000u},
                      MobileCase{"SecondOtherValue", 0x0u, 63, 2, 0x0u}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerData, RaceIndexOfACourseCode)
{
    EXPECT_EQ(cPlayerData::raceIndex(0x00000000u), 0);
    EXPECT_EQ(cPlayerData::raceIndex(0x01000002u), 9);  // course 2, wet
    EXPECT_EQ(cPlayerData::raceIndex(0x10000002u), 10); // course 2, reverse
    EXPECT_EQ(cPlayerData::raceIndex(0x1103000Bu), 47); // course 11, both, type bits ignored
    EXPECT_EQ(cPlayerData::raceIndex(0x0000000Cu), -1); // course slots 12 and up keep none
    EXPECT_EQ(cPlayerData::raceIndex(0xFFFF00FFu), -1);
}

TEST(PlayerData, CountersAndLimits)
{
    cPlayerData d;
    d.raceCounter = 254;
    d.countRace();
    d.countRace();
    EXPECT_EQ(d.raceCounter, 255);
    d.storyRounds = 120;
    EXPECT_EQ(d.limitStoryRounds(), 99);
    d.storyRounds = -1;
    EXPECT_EQ(d.limitStoryRounds(), 0);
    d.points = 1000000000;
    d.limitPoints();
    EXPECT_EQ(d.points, 999999999);
    d.points = -5;
    d.limitPoints();
    EXPECT_EQ(d.points, 0);
}

TEST(PlayerData, TimesSaturateAtTheCardsWidth)
{
    cRecordData r;
    r.init();
    r.setTime(0x1000000);
    EXPECT_EQ(r.time, 0xFFFFFFu);
    r.setTime(123456);
    EXPECT_EQ(r.time, 123456u);
    r.setDetail(2, 1ull << 40);
    EXPECT_EQ(r.details[2], 0xFFFFFFu);
    r.setDetail(3, 5); // no fourth detail
    r.netRank = 4;
    r.clear();
    EXPECT_EQ(r.carId, 0xFFFF);
    EXPECT_EQ(r.time, 0u);
    EXPECT_EQ(r.details[2], 0u);
    EXPECT_EQ(r.netRank, 4); // clearing leaves the ranks
}

TEST(PlayerData, CopyText)
{
    char field[14];
    cPlayerData::copyText(field, "ABCDEFGHIJKLMNOPQRST", sizeof(field));
    EXPECT_STREQ(field, "ABCDEFGHIJKLM");
    cPlayerData::copyText(field, nullptr, sizeof(field));
    EXPECT_STREQ(field, "");
}

TEST(Player, CopyTakesTheWholeGarage)
{
    cPlayerData source;
    source.userId = 77;
    std::strcpy(source.name, "RACER");
    source.garage.carCount = 2;
    source.garage.currentCar = 1;
    source.garage.cars[1].carId = 0x0102;
    source.garage.stockWord[0] = 3;
    source.garage.stockTable[44] = 0x0505;
    source.garage.records[4][47].time = 999;
    source.bestTimes[10].time = 1234;
    cPlayer p(&source);
    EXPECT_EQ(p.kind, cCharacter::KIND_PLAYER);
    EXPECT_EQ(p.getCharaID(), 77u);
    EXPECT_STREQ(p.getName(), "RACER");
    EXPECT_EQ(p.data.garage.stockWord[0], 3);
    EXPECT_EQ(p.data.garage.stockTable[44], 0x0505);
    EXPECT_EQ(p.data.garage.records[4][47].time, 999u);
    EXPECT_EQ(p.data.bestTimes[10].time, 1234u);
    EXPECT_EQ(p.getCurrentCar(), &p.data.garage.cars[1]);
    EXPECT_EQ(p.getCurrentCar()->carId, 0x0102);
}

TEST(Player, CurrentCarOfAnEmptyGarageIsAnEmptySlot)
{
    cPlayer p;
    p.data.garage.currentCar = 0;
    EXPECT_EQ(p.getCurrentCar()->carId, 0xFFFF);
    // An index from a damaged card never reads beyond the slots.
    for (int16_t index : {int16_t(-1), int16_t(5), int16_t(300)}) {
        p.data.garage.currentCar = index;
        EXPECT_EQ(p.getCurrentCar(), &p.data.garage.cars[0]) << index;
    }
}

TEST(Player, NoTeamMeansNoSticker)
{
    for (int32_t team : {0, -1}) {
        cPlayer p;
        p.data.teamId = team;
        p.data.teamSticker.layout = 3;
        p.createUserTeamSticker();
        EXPECT_EQ(p.data.teamSticker.layout, 0) << team;
        EXPECT_EQ(p.teamSticker, nullptr);
        EXPECT_EQ(p.getTeamStickerTexture(), nullptr);
    }
    cPlayer member;
    member.data.teamId = 5;
    member.data.teamSticker.layout = 3;
    member.createUserTeamSticker();
    EXPECT_EQ(member.data.teamSticker.layout, 3);
    EXPECT_EQ(member.getTeamStickerTexture(), nullptr); // no sticker fonts here: no texture
}

TEST(Player, InitDataRefreshesTheShopAndTheClass)
{
    cPlayer p;
    EXPECT_EQ(p.data.placeId, 0xF000u);
    p.data.driverClass.classNo = 9;
    ScopedShop shop(onlineShop);
    p.initData(cPlayer::INIT_KEEP_CLASS);
    EXPECT_EQ(p.data.placeId, 0x1234u);
    EXPECT_STREQ(p.data.shopName, "SHOP 7");
    EXPECT_EQ(p.data.driverClass.classNo, 9);
    p.initData(cPlayer::INIT_CLASS_1);
    EXPECT_EQ(p.data.driverClass.classNo, 1);
    p.initData(cPlayer::INIT_CLASS_0);
    EXPECT_EQ(p.data.driverClass.classNo, 0);
}

TEST(Player, DrawingWithoutATextureQueuesNothing)
{
    cPlayer p;
    p.drawAvatar(0, 0, 64, 64);
    p.drawTeamSticker(0, 0, 64, 64);
    EXPECT_EQ(p.data.avatarTexture, nullptr);
}

TEST(AvatarData, SetupOrdersTheIdsAndBuildsThePortraitFromTheFile)
{
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    cAvatarData a;
    EXPECT_EQ(a.getPrintImage(), nullptr) << "nothing before a setup";
    EXPECT_STREQ(a.getLayerName(0), "");
    const long ids[7] = {0, 5, 3, 0, 9, 0, 1};
    a.setup(1, ids);
    const int32_t want[7] = {1, 3, 5, 9, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(a.partsId[i], want[i]) << i;
    }
    EXPECT_EQ(a.getTypeID(), 1);
    EXPECT_TRUE(a.havePartsID(9));
    EXPECT_FALSE(a.havePartsID(4));
    EXPECT_EQ(a.getPartsID(7), 0);
    EXPECT_EQ(a.getPartsID(-1), 0);

    // The card copy is the darkest channel of the portrait the builder makes of these ids.
    long sorted[7] = {1, 3, 5, 9, 0, 0, 0};
    AVATAR_CATALOGUE catalogue;
    const std::vector<uint8_t> wanted = avatar::convert2bw(avatar::buildAvatar(1, sorted, catalogue));
    ASSERT_NE(a.getPrintImage(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(a.getPrintImage(), a.getPrintImage() + 256 * 256), wanted);
    size_t dark = 0;
    for (uint8_t dot : wanted)
        dark += dot < 128;
    EXPECT_GT(dark, 1000u) << "the parts show on the copy";
    // The names the file gives the parts, in the sorted order.
    EXPECT_STREQ(a.getLayerName(0), "part 1");
    EXPECT_STREQ(a.getLayerName(3), "part 9");
    EXPECT_STREQ(a.getLayerName(4), "") << "no part";
    EXPECT_STREQ(a.getLayerName(7), "");
    EXPECT_STREQ(a.getLayerName(-1), "");

    // Without the file: no card copy, so the card face prints no avatar.
    avatar::setFolder("/nonexistent/avatars");
    a.setup();
    EXPECT_EQ(a.getPrintImage(), nullptr);
    EXPECT_EQ(a.partsId[0], 1) << "the ids are kept";
}

TEST(AvatarData, IdsThatNameNoItemAreRefused)
{
    const struct
    {
        const char* name;
        long type;
        long id;
        int32_t kept;
    } cases[] = {
        {"last male item", 0, 390, 390},
        {"past the male list", 0, 391, 0},
        {"last female item", 1, 388, 388},
        {"past the female list", 1, 389, 0},
        {"type bit 0 only", 3, 389, 0},
        {"largest 12-bit id", 0, 4095, 0},
        {"negative", 0, -3, 0},
        {"no part", 1, 0, 0},
    };
    for (const auto& c : cases) {
        cAvatarData a;
        const long ids[7] = {c.id, 0, 0, 0, 0, 0, 0};
        a.setup(c.type, ids);
        EXPECT_EQ(a.partsId[0], c.kept) << c.name;
        EXPECT_EQ(a.getTypeID(), c.type & 1) << c.name;
    }
}

TEST(AvatarData, CopiesTakeTheIdsAndLeaveThePortraitWithItsOwner)
{
    avatartest::AvatarFolder files;
    cAvatarData a;
    const long ids[7] = {2, 4, 0, 0, 0, 0, 0};
    a.setup(0, ids);
    ASSERT_NE(a.getPrintImage(), nullptr);

    const cAvatarData copy(a);
    EXPECT_EQ(copy.partsId[1], 4);
    EXPECT_EQ(copy.getPrintImage(), nullptr) << "a copy owns no portrait";

    cAvatarData other;
    const long otherIds[7] = {7, 0, 0, 0, 0, 0, 0};
    other.setup(1, otherIds);
    const uint8_t* own = other.getPrintImage();
    other = a;
    EXPECT_EQ(other.getTypeID(), 0);
    EXPECT_EQ(other.partsId[0], 2);
    EXPECT_EQ(other.getPrintImage(), own) << "the target keeps its own portrait";
    EXPECT_NE(other.getPrintImage(), a.getPrintImage());

    // A record points at its own avatar's portrait; its copies refer to it and free nothing.
    cPlayerData record;
    record.setupAvatar(0, ids);
    EXPECT_EQ(record.avatarPrintImage, record.avatar.getPrintImage());
    EXPECT_NE(record.avatarPrintImage, nullptr);
    {
        const cPlayerData copied = record;
        EXPECT_EQ(copied.avatarPrintImage, record.avatarPrintImage);
        EXPECT_EQ(copied.avatar.getPrintImage(), nullptr);
    }
    EXPECT_EQ(record.avatar.getPrintImage()[0], record.avatarPrintImage[0]) << "still there";
}

TEST(AvatarData, NegativeIdsStayUnlessAZeroPassesThem)
{
    long ids[7] = {7, -2, 4, 0, 3, -1, 2};
    cAvatarData::sortPartsID(ids);
    // -2 never moves; -1 moves one place forward when the zero in front of it is swapped back.
    const long want[7] = {2, -2, 3, 4, -1, 7, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ids[i], want[i]) << i;
    }
}

TEST(ShiftJisText, ConvertsConstants)
{
    char out[16];
    EXPECT_EQ(shiftjis::fromUtf8(out, sizeof(out), "さ"), 2);
    EXPECT_EQ(std::string(out), "\x82\xB3");
    EXPECT_EQ(shiftjis::fromUtf8(out, sizeof(out), "AB"), 2);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(shiftjis::fromUtf8(out, 4, "プレイヤー"), -1); // does not fit
    EXPECT_STREQ(out, "");
    EXPECT_EQ(shiftjis::fromUtf8(out, sizeof(out), "\xE3\x81"), -1); // cut sequence
    EXPECT_STREQ(out, "");
    EXPECT_EQ(shiftjis::fromUtf8(out, sizeof(out), nullptr), 0);
}

} // namespace
