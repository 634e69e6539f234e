// The 1808-byte card image: packing against an image built here field by field with literal
// offsets and a bitwise CRC (checked in as data/card-4109.bin; RC_WRITE_CARD_GOLDEN=1 rewrites
// it from this builder), unpacking, the previous version's conversion, classification, merging
// and the cheat penalty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CardTestSupport.h"
#include "carmodel/spec/cNumberPlate.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/cShopIdentity.h"

namespace card_image_test {

using namespace cardtest;

typedef std::vector<uint8_t> Bytes;

// Stores v low byte first. The casts drop everything above bit 15, which put32 relies on when it
// passes the whole value: 0x12345678 gives 78 56 here, and its second call, with v >> 16, adds 34
// 12.
void put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put24(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v >> 16);
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// Copies the text without its NUL, so the terminator a reader sees is the zero already in the
// buffer.
void putText(Bytes& b, size_t at, const char* text)
{
    std::memcpy(&b[at], text, std::strlen(text));
}

// Building the value from single bytes makes it independent of host byte order and alignment. The
// casts come before the shifts so that a top byte of 0x80 or more never lands in the sign bit of
// an int.
uint32_t get32(const uint8_t* image, size_t at)
{
    return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16
           | uint32_t(image[at + 3]) << 24;
}

uint16_t get16(const uint8_t* image, size_t at)
{
    return uint16_t(image[at] | image[at + 1] << 8);
}

// The image scriptRecord packs into, written out from the byte map without the manager.
Bytes expectedImage()
{
    // Starting from zero makes the gaps part of the expectation: a byte not set below must be
    // packed as 0.
    Bytes b(1808, 0);
    // Header.
    put16(b, 0, 0x4109);
    put16(b, 2, 0x0123);
    put32(b, 4, 0x12345678);
    put16(b, 8, 12);
    b[10] = 1; // avatar type
    put32(b, 12, 0);
    putText(b, 16, "SHOP-A");
    // Block 1.
    b[80] = 0x14;
    b[81] = 0x01;
    b[82] = 0x0D;
    b[83] = 9;       // class
    put16(b, 84, 1); // current car
    b[86] = 2;       // car count
    b[87] = 3;       // garage counter
    // State is the low nibble and streak the high one: 2 << 4 | 1 is 0x21.
    b[88] = 0x21;    // state 1, streak 2
    b[89] = 0x34;    // progress A, low byte
    put24(b, 90, 777);
    put24(b, 93, 0x0ABCDE);
    put32(b, 96, 0x00C0FFEE);
    put32(b, 100, 7);
    put32(b, 104, 42);
    // Unpacking brings back only the low half of this word, 0x0005; the high half 0x0100 is
    // stored, but the round trip test has to restore it by hand.
    put32(b, 108, 0x01000005);
    put32(b, 112, 123456789);
    // Avatar part ids 5, 17 / 300, 301 / 388, 0 / 0 as 12-bit pairs.
    const uint8_t parts[11] = {0x05, 0x10, 0x01, 0x2C, 0xD1, 0x12, 0x84, 0x01, 0x00, 0x00, 0x00};
    // Two ids share three bytes: the low 8 bits of the first, then its high 4 bits below the low 4
    // bits of the second, then the rest of the second. 300 (0x12C) and 301 (0x12D) become 2C D1
    // 12. The seventh id has no partner and takes two bytes, hence 11 in total.
    std::memcpy(&b[116], parts, sizeof parts);
    putText(b, 128, "TEAM-X");
    putText(b, 160, kFULL_WIDTH_PLAYER);
    // Block 2: two cars.
    put16(b, 176 + 0, 0x0000);
    put16(b, 176 + 2, 0x0203);
    put16(b, 176 + 4, 0x8421);
    put16(b, 176 + 6, 0x0007);
    put32(b, 176 + 8, 0x00000100);
    put16(b, 176 + 20, 0x55AA);
    put16(b, 272 + 0, 0x0002);
    put16(b, 272 + 2, 0x0101);
    put16(b, 272 + 16, 12);
    put16(b, 272 + 18, 11);
    // Both cars carry the same plate in bytes 24 to 31 of their 96-byte slot: area, kana, a 16-bit
    // class number and a 32-bit serial.
    for (size_t car : {176u, 272u}) {
        b[car + 24] = 25; // the default plate
        b[car + 25] = 4;
        put16(b, car + 26, 55);
        put32(b, car + 28, 13954);
        // 32 words from offset 32 end at 96, exactly where the next slot starts.
        for (int p = 0; p < 32; ++p)
            put16(b, car + 32 + 2 * p, 0xFF00);
    }
    // Block 3.
    put16(b, 762, 0xBEEF);
    put16(b, 764, 5);
    // Twelve 32-bit values fill 766 to 813. The offset is not a multiple of four, so the image
    // cannot be read as an array of aligned 32-bit words.
    for (int i = 0; i < 12; ++i)
        put32(b, 766 + 4 * i, 0x11110000u + uint32_t(i));
    put16(b, 814, 0x0005);
    // Sets the car word of all 48 best times to 0xFFFF, the empty value. This has to come before
    // the three real entries below, which overwrite their own words.
    for (int i = 0; i < 48; ++i)
        put16(b, 1008 + 2 * i, 0xFFFF);
    // Entry i has a 32-bit word at 816 + 4 * i and a car word at 1008 + 2 * i. The time takes the
    // low 24 bits, here 83456, and the top byte holds other data.
    put32(b, 816 + 0, 0x41000000u | 83456u);
    put16(b, 1008 + 0, 0x0001);
    put16(b, 1008 + 10, 0x0002);      // time 0: word 0
    // 188 / 4 and 94 / 2 are both 47, so this is the last entry; its time is held at the 24-bit
    // maximum 0xFFFFFF.
    put32(b, 816 + 188, 0x80FFFFFFu); // saturated time
    put16(b, 1008 + 94, 0x0000);
    put32(b, 1104, 100001);
    put32(b, 1108, 100002);
    put16(b, 1112, 3);
    put16(b, 1114, 5);
    put16(b, 1116, 4);
    put32(b, 1118, 6);
    put32(b, 1122, 7);
    put16(b, 1126, 8);
    put16(b, 1128, 0xFFFF); // counter 10 saturates in its 16 bits
    put16(b, 1130, 9);
    b[1132] = 9;
    b[1133] = 2;
    // Block 4.
    b[1146] = 0;
    b[1147] = 1;
    b[1148] = 0xFF;
    b[1149] = 0xFF;
    // 45 words from 1150 end at 1240, which is where the CRC of block 4 is stored.
    for (int i = 0; i < 45; ++i)
        put16(b, 1150 + 2 * i, 0x0100u + uint32_t(i));
    // Block 5.
    for (int i = 0; i < 48; ++i)
        b[1242 + i] = uint8_t(i * 3);
    put16(b, 1290, 0xABCD);
    put16(b, 1292, 0x55);
    // Each best time has nine detail bytes, three 24-bit values with the high byte first, unlike
    // the rest of the image. 12 34 56 is therefore 0x123456, the value the round trip test expects
    // in details[1].
    const uint8_t first[9] = {0x00, 0x00, 0x01, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF};
    std::memcpy(&b[1294], first, sizeof first);
    const uint8_t last[9] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03};
    // Entry 47 ends at 1294 + 9 * 48 = 1726, where the CRC of block 5 starts.
    std::memcpy(&b[1294 + 9 * 47], last, sizeof last);
    // The five CRCs.
    const int blocks[5][2] = {{40, 87}, {88, 328}, {329, 567}, {568, 620}, {621, 863}};
    // The pairs are word indices: the first word of a block and the word that takes its CRC. Block
    // 1 covers bytes 80 to 173 and stores its CRC at 174. This step must stay last, because any
    // later change to a covered byte would make the stored CRC stale.
    for (const auto& block : blocks)
        put16(b, size_t(2 * block[1]), bitwiseCrc(b.data(), block[0], block[1]));
    return b;
}

// Members are built in the order they are declared, so record exists before manager takes its
// address, and manager is destroyed before the objects it points to.
class CardImage : public ::testing::Test
{
protected:
    CardWorld world;
    cPlayerData record;
    cGameConfig config;
    uint32_t sessionFlags = 0;
    uint8_t updateNeeded = 0;
    cPlayerDataManager manager{&record};

    // The manager reports through pointers into the fixture: sessionFlags and updateNeeded are
    // what the merge and penalty tests read back. They are connected before initialize() so that
    // it already finds them in place.
    void SetUp() override
    {
        std::memcpy(config.bytes, kGAME_OPTIONS, sizeof config.bytes);
        manager.gameConfig = &config;
        manager.sessionFlags = &sessionFlags;
        manager.recordUpdateNeeded = &updateNeeded;
        manager.initialize();
    }

    // The CRCs are computed after the sync, over the final bytes. A test that edits the image
    // afterwards leaves them stale unless it calls CalcAllCRC again.
    void packScripted()
    {
        scriptRecord(record);
        manager.syncCardData(0x3E);
        cCardIF::CalcAllCRC(manager.image);
    }
};

// Stops at the first differing byte instead of reporting up to 1808 of them. ASSERT leaves only
// this helper, so the calling test carries on. The int casts make the values print as numbers
// rather than characters.
void expectSameBytes(const uint8_t* made, const Bytes& wanted, const char* what)
{
    ASSERT_EQ(wanted.size(), 1808u);
    for (size_t i = 0; i < wanted.size(); ++i)
        ASSERT_EQ(int(made[i]), int(wanted[i])) << what << ": byte " << i << " differs";
}

TEST_F(CardImage, PackMatchesTheFieldByFieldImageAndTheCheckedInFile)
{
    packScripted();
    const Bytes wanted = expectedImage();
    expectSameBytes(manager.image, wanted, "packed image");
    EXPECT_EQ(manager.checkCRC(), 0u);

    const std::string path = dataPath("card-4109.bin");
    // The file is written from the hand-built image, not from the manager's, so a packing error
    // cannot slip into the reference data. The stream is closed at the end of this block, which
    // flushes it before the file is read back below.
    if (std::getenv("RC_WRITE_CARD_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(wanted.data()), std::streamsize(wanted.size()));
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path << " missing; run with RC_WRITE_CARD_GOLDEN=1";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expectSameBytes(golden.data(), wanted, "checked-in card-4109.bin");
}

TEST_F(CardImage, PackUnpackPackGivesTheSameBytes)
{
    packScripted();
    Bytes first(manager.image, manager.image + 1808);

    cPlayerData read;
    read.init();
    cGameConfig readConfig;
    readConfig.init();
    cPlayerDataManager again(&read);
    again.gameConfig = &readConfig;
    again.initialize();
    // Copied in after initialize(), so that nothing the set-up does to the image can replace the
    // bytes under test.
    std::memcpy(again.image, first.data(), first.size());
    ASSERT_TRUE(again.applyCardData());
    ASSERT_TRUE(again.applyCardDataEx());
    EXPECT_EQ(read.garage.carCount, 2);
    EXPECT_EQ(read.garage.currentCar, 1);
    EXPECT_EQ(read.bestTimes[0].details[1], 0x123456u);
    EXPECT_EQ(std::memcmp(readConfig.bytes, kGAME_OPTIONS, 3), 0);
    EXPECT_EQ(readConfig.bytes[3], 0) << "the fourth option byte is not stored";

    // What the card keeps but the server owns is not unpacked: the issuing shop, the team and
    // the high half of the flags come with the server's record.
    read.placeId = record.placeId;
    std::strcpy(read.shopName, record.shopName);
    read.teamId = record.teamId;
    read.teamValueA = record.teamValueA;
    read.teamValueB = record.teamValueB;
    std::strcpy(read.teamName, record.teamName);
    EXPECT_EQ(read.flags, record.flags & 0xFFFFu);
    // The check above needs the unpacked value and the repack needs the full one, so the high half
    // is restored only between the two.
    read.flags = record.flags;
    // A new manager, not the one just unpacked from: syncing can leave image bytes as they were,
    // so packing over the old image could hide a field that was lost on the way.
    cPlayerDataManager repack(&read);
    repack.gameConfig = &readConfig;
    repack.initialize();
    repack.syncCardData(0x3E);
    cCardIF::CalcAllCRC(repack.image);
    expectSameBytes(repack.image, first, "second pack");
}

TEST_F(CardImage, PreviousVersionConversionIsPinned)
{
    packScripted();
    uint8_t* image = manager.image;
    // Low byte first, this makes the version 0x4107. The conversion to 0x4109 changes only this
    // first byte.
    image[0] = 0x07;
    image[1] = 0x41;
    // Three cars: D15, the other car, KC11R.
    image[86] = 3;
    // 368 is 176 + 2 * 96, the third slot. The whole of slot 0 is copied, flags included, and then
    // given another car id, so both cars start with the same flags.
    std::memcpy(image + 368, image + 176, 96);
    image[368] = uint8_t(kCAR_KC11R);
    image[369] = uint8_t(kCAR_KC11R >> 8);
    image[83] = 16;
    image[88] = 0x21;
    // Any non-zero value serves here; it makes the clearing visible at the end.
    world.card.flagWord = 0x12345678;
    Bytes before(image, image + 1808);

    manager.updateCardVersion();

    // The expected image is the old one plus the edits below. None of them touches a stored CRC,
    // so the conversion leaves the CRCs as they were, and they no longer match the converted
    // blocks.
    Bytes wanted = before;
    wanted[0] = 0x09;
    std::fill(wanted.begin() + 816, wanted.begin() + 1008, 0);
    // 0xFF in both bytes gives 0xFFFF, the empty car word, while the times before them and the
    // details after them are emptied with zeros.
    std::fill(wanted.begin() + 1008, wanted.begin() + 1104, 0xFF);
    std::fill(wanted.begin() + 1294, wanted.begin() + 1726, 0);
    // The flags are a 32-bit word at offset 8 of the slot, low byte first, so bits 16 to 23 sit in
    // byte 10.
    wanted[176 + 10] |= 0x01; // bit 16 of the car flags of D15 (slot 0)
    wanted[368 + 10] |= 0x01; // and of KC11R (slot 2); the other car keeps its flags
    put24(wanted, 93, 3000);  // "Pride_StartPoint"
    wanted[88] = 0;
    expectSameBytes(image, wanted, "converted image");
    EXPECT_EQ(world.card.flagWord, 0u) << "the cheat counter word is cleared";

    // Any other version is left alone.
    Bytes current(image, image + 1808);
    manager.updateCardVersion();
    expectSameBytes(image, current, "a second conversion");
}

TEST(CardCrc, TableAndBlocks)
{
    uint8_t image[1808] = {};
    // Block n reports as bit n and bit 0 is not used: five failing blocks give 2 + 4 + 8 + 16 + 32
    // = 0x3E.
    EXPECT_EQ(cCardIF::CheckAllCRC(image), 0x3Eu) << "the CRC of zero low bytes is not 0";
    EXPECT_EQ(cCardIF::CalcCRC(image, image), 0xFFFF) << "empty range";

    for (int i = 0; i < 1808; ++i)
        image[i] = uint8_t(i * 7 + 3);
    cCardIF::CalcAllCRC(image);
    const int blocks[5][2] = {{40, 87}, {88, 328}, {329, 567}, {568, 620}, {621, 863}};
    for (const auto& block : blocks)
        EXPECT_EQ(get16(image, size_t(2 * block[1])), bitwiseCrc(image, block[0], block[1]));
    EXPECT_EQ(cCardIF::CheckAllCRC(image), 0u);

    struct Case
    {
        const char* name;
        size_t byte;
        // The mask CheckAllCRC must return with only this byte changed. Byte 400 lies in block 2
        // (176 to 655), so 1 << 2 = 0x04. Damage to the stored CRC itself counts against its block
        // in the same way.
        uint32_t bad;
    } cases[] = {
        {"header is outside every block", 10, 0},
        {"high byte inside block 1 is not protected", 81, 0},
        {"low byte inside block 1", 80, 0x02},
        {"block 2", 400, 0x04},
        {"stored CRC of block 3", 1134, 0x08},
        {"block 4", 1200, 0x10},
        {"last word of block 5", 1724, 0x20},
        {"tail after block 5", 1800, 0},
    };
    for (const Case& c : cases) {
        uint8_t copy[1808];
        std::memcpy(copy, image, sizeof copy);
        // XOR with a non-zero value always changes the byte, whatever the fill pattern put there.
        copy[c.byte] ^= 0x5A;
        Bytes changed(copy, copy + 1808);
        EXPECT_EQ(cCardIF::CheckAllCRC(copy), c.bad) << c.name;
        EXPECT_EQ(Bytes(copy, copy + 1808), changed) << c.name << ": a check never repairs";
    }
}

// Bytes 400 and 1250 lie in blocks 2 and 5, so the result is 0x04 | 0x20 = 0x24. Both offsets are
// even on purpose of the check: the CRC covers low bytes, and a flip at an odd offset would go
// unnoticed.
TEST_F(CardImage, BadBlockIsReportedNotRepaired)
{
    packScripted();
    manager.image[400] ^= 1;
    manager.image[1250] ^= 1;
    Bytes before(manager.image, manager.image + 1808);
    EXPECT_EQ(manager.checkCRC(), 0x24u);
    EXPECT_EQ(Bytes(manager.image, manager.image + 1808), before);
}

TEST_F(CardImage, Classification)
{
    struct Case
    {
        const char* name;
        int32_t state;
        uint16_t version;
        uint32_t user;
        uint32_t flags;
        int left;
        // The value checkCardData must return; the rows also pin which test wins. Card state 4
        // gives 5 even with version 0, an unknown version beats the interrupted state (9, not 8),
        // and the previous version beats flag bit 7 (11, not 12). User ids 0 and 0xFFFFFFFF both
        // count as offline, and a negative print count counts as none left.
        int32_t kind;
    } cases[] = {
        {"interim card state", 4, 0x0000, 5, 0, 5, 5},
        {"new blank card", 3, 0x4109, 5, 0, 5, 1},
        {"void card", 7, 0x4109, 5, 0, 5, 6},
        {"interrupted card", 6, 0x4109, 5, 0, 5, 8},
        {"interrupted card of an unknown version", 6, 0x1234, 5, 0, 5, 9},
        {"flags bit 7 against card class 0", 5, 0x4109, 5, 0x80, 5, 12},
        {"offline card, prints left", 5, 0x4109, 0xFFFFFFFF, 0, 5, 3},
        {"offline card (user 0), none left", 5, 0x4109, 0, 0, 0, 4},
        {"online card, prints left", 5, 0x4109, 77, 0, 1, 0},
        {"online card, none left", 5, 0x4109, 77, 0, -3, 2},
        {"previous version", 5, 0x4107, 77, 0x80, 5, 11},
        {"unknown version", 5, 0x4108, 77, 0, 5, 9},
        {"zero version", 5, 0x0000, 77, 0, 5, 9},
    };
    for (const Case& c : cases) {
        // Image and record are reset for each row, so the ids checked below cannot be left over
        // from an earlier one.
        manager.initialize();
        record.init();
        world.card.cardState = c.state;
        world.card.leftCount = c.left;
        manager.image[0] = uint8_t(c.version);
        manager.image[1] = uint8_t(c.version >> 8);
        std::memcpy(manager.image + 4, &c.user, 4);
        std::memcpy(manager.image + 108, &c.flags, 4);
        EXPECT_EQ(manager.checkCardData(), c.kind) << c.name;
        // For these three kinds checkCardData also copies the user id from the image and the card
        // id from the card interface into the record.
        if (c.kind == 0 || c.kind == 2 || c.kind == 11) {
            EXPECT_EQ(record.userId, c.user) << c.name;
            EXPECT_EQ(record.cardId, uint32_t(world.card.cardId)) << c.name;
        }
    }
}

TEST_F(CardImage, UnknownVersionIsNotUnpacked)
{
    packScripted();
    // Version 0x4108. The header lies outside every CRC block, so the CRCs still match and the
    // refusal comes from the version alone.
    manager.image[0] = 0x08;
    cPlayerData untouched;
    untouched.init();
    cPlayerData read = untouched;
    EXPECT_EQ(manager.checkCardData(), 9);
    EXPECT_FALSE(manager.applyCardData(&read));
    EXPECT_FALSE(manager.applyCardDataEx(&read));
    EXPECT_EQ(std::memcmp(&read.garage, &untouched.garage, sizeof read.garage), 0);
    EXPECT_EQ(read.userId, untouched.userId);
    EXPECT_EQ(std::string(read.name), std::string(untouched.name));
}

TEST_F(CardImage, IssuedAndInterimCardsSetUpTheBasicRegion)
{
    // 0x33 is a marker: bytes that still hold it afterwards were not written.
    std::memset(manager.image, 0x33, 1808);
    world.card.cardState = cCardIF::CARD_LICENCE;
    EXPECT_EQ(manager.checkIssuedCard(), 0);
    EXPECT_EQ(manager.checkInterimCard(), 0);
    EXPECT_EQ(manager.image[0], 0x33) << "nothing changes for another card state";

    // Each state is paired with its own function, and both must produce the same fresh header:
    // current version, place id 0xFFFF and user id 0xFFFFFFFF, which classification treats as
    // offline.
    for (int32_t state : {int32_t(cCardIF::CARD_NEW), int32_t(cCardIF::CARD_INTERIM)}) {
        std::memset(manager.image, 0x33, 1808);
        world.card.cardState = state;
        EXPECT_EQ(
            state == cCardIF::CARD_NEW ? manager.checkIssuedCard() : manager.checkInterimCard(), 1);
        EXPECT_EQ(get16(manager.image, 0), 0x4109);
        EXPECT_EQ(get16(manager.image, 2), 0xFFFF);
        EXPECT_EQ(get32(manager.image, 4), 0xFFFFFFFFu);
        EXPECT_EQ(get32(manager.image, 12), 0u);
        EXPECT_EQ(manager.image[100], 0);
        EXPECT_EQ(manager.image[176], 0x33) << "only the basic region is set up";
        EXPECT_EQ(record.cardId, uint32_t(world.card.cardId));
    }
}

TEST_F(CardImage, EdgeCasesOfPacking)
{
    scriptRecord(record);
    // No cars: count 0 and the current-car bytes as they were.
    record.garage.init();
    manager.image[84] = 0x66;
    // One more than 24 bits can hold; it must be stored as 0xFFFFFF and not wrap to 0.
    record.playCount = 0x1000000;
    std::memcpy(record.name, "ABCDEFGHIJKLMNOPQRST", 21);
    record.points = -5;
    record.driverClass.state = 40;
    record.driverClass.streak = -1;
    // A mask of 0 still packs the fields checked below.
    manager.syncCardData(0);
    EXPECT_EQ(manager.image[86], 0);
    EXPECT_EQ(manager.image[84], 0x66);
    EXPECT_EQ(manager.image[90] | manager.image[91] << 8 | manager.image[92] << 16, 0xFFFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager.image + 160)), "ABCDEFGHIJKLM")
        << "a 20-byte name is cut to 13 bytes";
    // The name field runs from 160 to 173, so 13 bytes of text leave room for the NUL. Byte 174
    // already belongs to the CRC of block 1.
    EXPECT_EQ(manager.image[173], 0);
    EXPECT_EQ(get32(manager.image, 112), 0u) << "points below 0 are stored as 0";
    EXPECT_EQ(manager.image[88], 0x0F) << "state limited to 15, a negative streak to 0";

    // The full-width default name fits with its terminator.
    std::memcpy(record.name, kFULL_WIDTH_PLAYER, sizeof kFULL_WIDTH_PLAYER);
    manager.syncCardData(0);
    EXPECT_EQ(std::memcmp(manager.image + 160, kFULL_WIDTH_PLAYER, 13), 0);

    // Bit 7 of the flags stays once it is in the image, and then classifies as 12.
    manager.image[108] |= 0x80;
    for (int i = 0; i < 3; ++i) {
        // The record is set back without bit 7 on each pass, so the 0x80 in the result can come
        // only from the image: 0x80 | 0x05 = 0x85.
        record.flags = 0x5;
        manager.syncCardData(0x3E);
        EXPECT_EQ(manager.image[108], 0x85);
    }
    world.card.cardState = cCardIF::CARD_LICENCE;
    EXPECT_EQ(manager.checkCardData(), 12);

    // Story rounds are limited and written back.
    record.storyRounds = 250;
    manager.syncCardData(0);
    EXPECT_EQ(get16(manager.image, 764), 99);
    EXPECT_EQ(record.storyRounds, 99);
}

TEST_F(CardImage, ShopNameComesFromTheNetworkServiceWhenTheRecordHasNone)
{
    // The provider is shared static state, so it is removed straight after the pack, before any
    // check, and cannot reach other tests.
    cShopIdentity::setProvider([](sShopIdentity* out) {
        *out = sShopIdentity::offline();
        std::strcpy(out->shopName, "NET-SHOP");
        out->placeId = 0x0456;
        out->available = 1;
        return true;
    });
    scriptRecord(record);
    record.shopName[0] = '\0';
    record.placeId = 0xF000;
    manager.syncCardData(0x3E);
    cShopIdentity::setProvider(nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager.image + 16)), "NET-SHOP");
    EXPECT_EQ(get16(manager.image, 2), 0x0456);
    EXPECT_EQ(record.placeId, 0x0456u) << "the offline place id is replaced in the record";

    // Without the version flag, with a name and a place stored, the header stays.
    std::strcpy(record.shopName, "OTHER");
    manager.syncCardData(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager.image + 16)), "NET-SHOP");
}

TEST_F(CardImage, UnpackingBoundsWhatTheImageSays)
{
    packScripted();
    // Five cars, a current index beyond them, a home area outside the table, a name without NUL.
    for (int s = 2; s < 5; ++s)
        std::memcpy(manager.image + 176 + 96 * s, manager.image + 176, 96);
    manager.image[86] = 5;
    // An index past the last car falls back to the last one kept: 4 with three cars becomes 2.
    manager.image[84] = 4;
    manager.image[8] = 47;
    // 14 bytes also cover the place of the terminator, and the X after them would show up in the
    // name if unpacking read past the field.
    std::memset(manager.image + 160, 'N', 14);
    manager.image[174] = 'X';
    manager.image[83] = 200;
    // Byte 765 is still 0, so the stored count reads as 255 and must come back as 99.
    manager.image[764] = 0xFF;
    std::memset(manager.image + 112, 0xFF, 3);
    // With the three 0xFF bytes this makes 0x7FFFFFFF, the largest positive signed value, so the
    // upper limit is tested and not the negative case.
    manager.image[115] = 0x7F; // points far above the limit

    cPlayerData read;
    read.init();
    // Succeeds although the edits above left the stored CRC of block 1 stale: applyCardData does
    // not refuse on a CRC mismatch, so a caller that cares must use checkCRC first.
    ASSERT_TRUE(manager.applyCardData(&read));
    EXPECT_EQ(read.garage.carCount, 3) << "the garage takes three cars";
    EXPECT_EQ(read.garage.currentCar, 2);
    EXPECT_EQ(read.homeArea, 0);
    EXPECT_EQ(std::string(read.name), "NNNNNNNNNNNNN") << "at most 13 name bytes";
    EXPECT_EQ(read.driverClass.classNo, 16);
    EXPECT_EQ(read.storyRounds, 99);
    EXPECT_EQ(read.points, 999999999);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(manager.image[176 + 96 * s + 6] & 0x8, 0)
            << "user sticker bit cleared, slot " << s;

    // An image without cars adds none.
    cPlayerData empty;
    empty.init();
    manager.image[86] = 0;
    ASSERT_TRUE(manager.applyCardData(&empty));
    EXPECT_EQ(empty.garage.carCount, 0);
}

// A plate whose indices lie outside the plate tables stays on the card as it is: the record keeps
// it, the next pack writes the same car bytes, and only the plate the car shows is the new car's.
TEST_F(CardImage, APlateOutsideTheTablesIsKeptAndOnlyShownAsTheNewCarsPlate)
{
    packScripted();
    const cNumberPlate stored[2] = {
        {106, 10, 330, 4321}, // area one past the area table
        {38, 71, 531, 99},    // kana one past the kana table
    };
    for (int slot = 0; slot < 2; ++slot)
        std::memcpy(manager.image + 176 + 96 * slot + 24, &stored[slot], sizeof stored[slot]);
    cCardIF::CalcAllCRC(manager.image);
    const Bytes cars(manager.image + 176, manager.image + 176 + 2 * 96);

    // Clears the scripted cars, so the plates found below can only have come from the image.
    record.init();
    ASSERT_TRUE(manager.applyCardData());
    ASSERT_EQ(record.garage.carCount, 2);
    for (int slot = 0; slot < 2; ++slot) {
        const cNumberPlate& kept = record.garage.cars[slot].plate;
        EXPECT_EQ(std::memcmp(&kept, &stored[slot], sizeof kept), 0)
            << "slot " << slot << ": the record keeps the stored plate, area " << int(kept.area)
            << ", kana " << int(kept.kana);
        // shown() hands back the plate to display and leaves the stored one alone, which is why
        // the pack below can still write the original bytes.
        const cNumberPlate shown = kept.shown();
        EXPECT_EQ(std::memcmp(&shown, &cNumberPlate::kNEW_CAR, sizeof shown), 0)
            << "slot " << slot << ": shown as area " << int(shown.area) << ", kana "
            << int(shown.kana) << ", class " << shown.classNumber << ", serial " << shown.serial;
    }

    manager.syncCardData(0);
    EXPECT_EQ(Bytes(manager.image + 176, manager.image + 176 + 2 * 96), cars)
        << "the pack changed the stored cars";
}

TEST_F(CardImage, CardJobsPointTheJobAtTheImage)
{
    cJobDesc job;
    world.card.updateStamp = 0;
    // Differs from the card's stamp of 0, so the check after the write proves that writeCardData
    // passes it on.
    manager.cardStamp = 0x5150;
    EXPECT_TRUE(manager.readBasicCardData(&job, true));
    EXPECT_EQ(world.card.lastRegion, cCardIF::REGION_BASIC_CHECK);
    EXPECT_EQ(world.card.lastBuffer, manager.image);
    EXPECT_TRUE(manager.readBasicCardData(&job, false));
    EXPECT_EQ(world.card.lastRegion, cCardIF::REGION_BASIC);
    EXPECT_TRUE(manager.readProgressExtraCardData(&job));
    EXPECT_EQ(world.card.lastRegion, cCardIF::REGION_EXTRA);
    // The extra region starts behind the basic one, at the first car slot.
    EXPECT_EQ(world.card.lastBuffer, manager.image + 176);
    EXPECT_TRUE(manager.writeCardData(&job, 4));
    EXPECT_EQ(world.card.lastWriteFlags, 4u);
    EXPECT_EQ(world.card.updateStamp, 0x5150u);
    EXPECT_FALSE(manager.writeCardData(nullptr, 4));
    // Done last, because the jobs above all go through this instance.
    cCardIF::pInstance = nullptr;
    EXPECT_FALSE(manager.readBasicCardData(&job, false)) << "no card interface";
}

TEST_F(CardImage, MergeTakesTheServerRecord)
{
    scriptRecord(record);
    // The merge takes the low half of the flags from the image, so the card has to be packed
    // before the server record is filled in.
    manager.syncCardData(0x3E);
    manager.server.init();
    manager.server.userId = 999;
    manager.server.flags = 0xAB000000;
    manager.server.teamId = 0; // no team
    manager.server.serverFlags = 0x82;
    manager.server.recoverCount = 4;
    manager.server.bestTimes[3].carId = kCAR_D15;
    manager.server.bestTimes[3].time = 5000;
    manager.server.bestTimes[3].flags = 0xC1;
    manager.server.bestTimes[0].carId = kCAR_D15;
    manager.server.bestTimes[0].time = 1; // local record exists, server flag bit 7 clear: kept
    // The larger stamp is the newer one: 10 against 5 makes the card newer and requests a record
    // update.
    manager.cardStamp = 10;
    manager.serverStamp = 5;

    EXPECT_EQ(manager.mergePlayerData(cPlayerDataManager::MERGE_SERVER, false, false), 1);
    EXPECT_EQ(record.userId, 999u);
    EXPECT_EQ(record.flags, 0xAB000005u) << "high half from the server, low half from the image";
    EXPECT_EQ(record.serverFlags, 0x02);
    EXPECT_EQ(record.recoverCount, 4);
    EXPECT_EQ(sessionFlags & cPlayerDataManager::kSESSION_SERVER_FLAG,
              cPlayerDataManager::kSESSION_SERVER_FLAG);
    EXPECT_EQ(record.bestTimes[3].time, 5000u);
    EXPECT_EQ(record.bestTimes[3].flags, 0x01) << "bits 6 and 7 cleared";
    EXPECT_EQ(record.bestTimes[0].time, 83456u);
    EXPECT_EQ(updateNeeded, 1) << "the server's record is older than the card's";
    EXPECT_EQ(record.garage.cars[0].optionFlag & 0xF, 0) << "no team: sticker bits cleared";
    // Merging a server record keeps the per-car records; MERGE_CREATED below resets them.
    EXPECT_EQ(record.garage.records[1][0].carId, kCAR_OTHER);

    // Created server record: the team is cleared and every per-car record reset.
    record.teamId = 5;
    // Planted so that the reset has something to remove.
    record.garage.records[0][7].carId = kCAR_D15;
    record.garage.records[0][7].time = 77;
    EXPECT_EQ(manager.mergePlayerData(cPlayerDataManager::MERGE_CREATED, false, false), 1);
    EXPECT_EQ(record.teamId, -1);
    EXPECT_EQ(record.teamValueA, -1);
    EXPECT_EQ(record.garage.records[0][7].carId, cRecordData::kNO_CAR);
    EXPECT_EQ(record.garage.records[0][7].time, 0u);
}

TEST_F(CardImage, CheatPenaltyRows)
{
    struct Case
    {
        const char* name;
        long level;
        int32_t classNo;
        int32_t points;
        int32_t result;
        int32_t wantClass;
        int32_t wantPoints;
        // Expected battleCounters[0], which starts at 10 for each row. Level 1 raises it to 12
        // even when the points stay below the threshold, level 2 leaves it alone and level 3 makes
        // it 11. Draining 20 classes from class 10 stops at class 1, and the points stop at 0.
        uint32_t wantBattles;
    } cases[] = {
        {"level 0 is refused", 0, 10, 50, -1, 10, 50, 10},
        {"level 4 is refused", 4, 10, 50, -1, 10, 50, 10},
        {"top class above the threshold", 1, 16, 6000, 0, 16, 1200, 12},
        {"top class below the threshold, no drain", 1, 16, 100, 0, 16, 100, 12},
        {"drain 3 from class 10", 2, 10, 70, 0, 7, 40, 10},
        {"drain 3 from the top class", 2, 16, 70, 0, 13, 40, 10},
        {"drain 20 to class 1", 3, 10, 70, 0, 1, 0, 11},
    };
    for (const Case& c : cases) {
        scriptRecord(record);
        record.battleCounters[0] = 10;
        record.battleCounters[4] = 9;
        record.driverClass.classNo = c.classNo;
        record.driverClass.points = c.points;
        record.driverClass.state = 1;
        // Both outputs are cleared for each row, so the exact comparison below also shows that no
        // other session bit was set.
        updateNeeded = 0;
        sessionFlags = 0;
        EXPECT_EQ(manager.applyCheatPenalty(c.level), c.result) << c.name;
        EXPECT_EQ(record.driverClass.classNo, c.wantClass) << c.name;
        EXPECT_EQ(record.driverClass.points, c.wantPoints) << c.name;
        EXPECT_EQ(record.battleCounters[0], c.wantBattles) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(updateNeeded, 1) << c.name;
            EXPECT_EQ(sessionFlags, cPlayerDataManager::kSESSION_PENALTY) << c.name;
        }
    }
}

TEST_F(CardImage, OfflineCardBecomesOnline)
{
    scriptRecord(record);
    manager.syncCardData(0x3E);
    EXPECT_FALSE(manager.isOfflineCard());
    record.userId = 0xFFFFFFFF;
    manager.syncCardData(0);
    EXPECT_TRUE(manager.isOfflineCard());
    // Together with the next byte this is 0xF000, the offline place id, which the conversion must
    // replace with the provider's.
    manager.image[2] = 0x00;
    manager.image[3] = 0xF0;
    cShopIdentity::setProvider([](sShopIdentity* out) {
        *out = sShopIdentity::offline();
        std::strcpy(out->shopName, "ONLINE");
        out->placeId = 0x0777;
        out->available = 1;
        return true;
    });
    // The conversion takes the new user id from the record, so it has to be set before the call.
    record.userId = 4242;
    manager.convertOfflineToOnlineCard();
    cShopIdentity::setProvider(nullptr);
    EXPECT_EQ(get32(manager.image, 4), 4242u);
    EXPECT_EQ(get16(manager.image, 2), 0x0777);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager.image + 16)), "ONLINE");
}

} // namespace card_image_test
