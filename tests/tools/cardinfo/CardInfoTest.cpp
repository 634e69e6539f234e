// The card file printer and the new player's card: the card the tool writes is the one the game
// reads as a new player's record, a record's fields come out on their lines, and what is not a
// card file is refused with its reason.
#include "tools/cardinfo/CardInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "platform/cardunit/CardFileRecord.h"
#include "player/cCardIF.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"

namespace {

// A temporary directory for one test, removed with all it holds when the object goes out of scope,
// also after a failed ASSERT.
class Folder
{
public:
    Folder()
    {
        // mkdtemp fills in the X letters in place and returns null on failure, so the pattern is a
        // local array and the result is tested before it becomes the path.
        char pattern[] = "/tmp/cardinfo_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~Folder()
    {
        // The overload with an error code does not report failures by throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return path + "/" + name; }
    std::string path;
};

std::vector<uint8_t> readAll(const std::string& path)
{
    // A file that cannot be opened gives an empty vector and no error, so callers check the size
    // or let the header's load fail.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The lines of a print that start with `key: `, the key taken off.
std::vector<std::string> values(const std::string& text, const std::string& key)
{
    // The key must stand at the very start of a line: "points" finds "points: 120" but not "avatar
    // points: 7". A last line without a line feed is taken up to the end of the text.
    std::vector<std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.rfind(key + ": ", 0) == 0)
            found.push_back(line.substr(key.size() + 2));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return found;
}

std::string value(const std::string& text, const std::string& key)
{
    // A field must be printed exactly once. Any other number gives a text such as "<0 lines>" or
    // "<2 lines>", which no expectation matches and which shows the count in the failure message.
    const std::vector<std::string> found = values(text, key);
    return found.size() == 1 ? found[0] : "<" + std::to_string(found.size()) + " lines>";
}

// A card file of a record packed as the game packs it; `rivalWords` go to the image's story
// block (the packer writes one word per course the course database holds, none without it).
std::vector<uint8_t> cardOf(cPlayerData& record, const uint32_t* rivalWords = nullptr)
{
    // The order matters: the record is packed into the image, the rival words are laid over bytes
    // 766 to 813, and only then are the check sums computed, or they would not cover those words.
    cPlayerDataManager manager(&record);
    manager.syncCardData(2);
    if (rivalWords)
        std::memcpy(manager.image + 766, rivalWords, 12 * sizeof(uint32_t));
    cCardIF::CalcAllCRC(manager.image);
    // A card file is the header with the image directly behind it. The header values set here are
    // the ones the tests look for in the print.
    std::vector<uint8_t> bytes(sCardFileHeader::kFILE_SIZE);
    sCardFileHeader header;
    header.cardId = 0x1234;
    header.updateStamp = 7;
    header.writesLeft = 160;
    header.generation = 2;
    header.store(bytes.data());
    std::memcpy(bytes.data() + sCardFileHeader::kSIZE, manager.image, sCardFileHeader::kIMAGE_SIZE);
    return bytes;
}

} // namespace

TEST(CardInfo, TheNewCardIsANewPlayersCardAsTheGameReadsIt)
{
    Folder folder;
    const std::string path = folder.file("play.crd");
    card_info::NewCard spec;
    spec.name = "RACER 7";
    spec.carId = 0x0102;
    spec.cardId = 0x51;
    std::string error;
    ASSERT_EQ(card_info::writeNewCard(path.c_str(), spec, &error), card_info::WRITTEN) << error;
    const std::vector<uint8_t> bytes = readAll(path);
    ASSERT_EQ(bytes.size(), size_t(sCardFileHeader::kFILE_SIZE));

    sCardFileHeader header;
    // load reports through this where the image begins, so the test does not have to assume a
    // header size.
    uint32_t offset = 0;
    ASSERT_TRUE(header.load(bytes.data(), bytes.size(), bytes.size(), &offset));
    EXPECT_EQ(header.cardId, 0x51u);
    EXPECT_EQ(header.writesLeft, sCardFileHeader::kNEVER_WRITTEN);
    EXPECT_NE(header.updateStamp, 0u) << "a stamp of 0 reads as a blank card";
    EXPECT_EQ(header.voidMarker, 0u);
    EXPECT_EQ(header.interimMarker, 0u);

    cPlayerDataManager manager;
    std::memcpy(manager.image, bytes.data() + offset, sCardFileHeader::kIMAGE_SIZE);
    // 0 means that no block's check sum failed.
    EXPECT_EQ(manager.checkCRC(), 0u);
    EXPECT_TRUE(manager.isOfflineCard());
    EXPECT_EQ(manager.checkCardData(), int32_t(cPlayerDataManager::KIND_OFFLINE_LAST_PRINT))
        << "an offline licence card (no card unit here, so no prints left)";
    cPlayerData record;
    // A value that a new card does not hold: reading 0 afterwards proves that applying the card
    // has overwritten it.
    record.points = 55;
    ASSERT_TRUE(manager.applyCardData(&record));
    EXPECT_STREQ(record.name, "RACER 7");
    EXPECT_EQ(record.points, 0);
    EXPECT_EQ(record.storyRounds, 0);
    EXPECT_EQ(record.rivalBattle.conquered, 0u);
    for (const cRecordData& best : record.bestTimes)
        EXPECT_TRUE(best.isEmpty());
    // The car itself: the garage takes it once the car database knows it.
    EXPECT_EQ(manager.image[86], 1u) << "one car stored";
    uint16_t car = 0;
    std::memcpy(&car, manager.image + 176, 2);
    EXPECT_EQ(car, 0x0102u);

    std::string text;
    // The same file now goes through the printer, so the tool's writer, the game's reader and the
    // tool's reader all have to agree on it.
    ASSERT_TRUE(card_info::describeFile(path.c_str(), &text, &error)) << error;
    EXPECT_EQ(value(text, "card id"), "0x00000051");
    EXPECT_EQ(value(text, "writes left"), "never written");
    EXPECT_EQ(value(text, "kind"), "licence, offline, issued offline");
    EXPECT_EQ(value(text, "name"), "RACER 7");
    EXPECT_EQ(value(text, "user id"), "none");
    EXPECT_EQ(value(text, "points"), "0");
    EXPECT_EQ(value(text, "cars"), "1 (current 0): 0x0102");
    EXPECT_EQ(value(text, "story rounds"), "0");
    EXPECT_EQ(value(text, "conquered courses"), "none");
    EXPECT_EQ(value(text, "rival results"), "none");
    EXPECT_EQ(value(text, "avatar points"), "0");
    EXPECT_EQ(value(text, "avatar parts"), "none");
    EXPECT_EQ(value(text, "best times"), "none");

    // A card that starts with avatar points: the game reads them as its result gauge's value.
    spec.avatarPoints = 9;
    // The same path is written again, so this also shows that an existing card file is replaced.
    // The image offset found above still holds for the new file.
    ASSERT_EQ(card_info::writeNewCard(path.c_str(), spec, &error), card_info::WRITTEN) << error;
    const std::vector<uint8_t> nine = readAll(path);
    std::memcpy(manager.image, nine.data() + offset, sCardFileHeader::kIMAGE_SIZE);
    EXPECT_EQ(manager.checkCRC(), 0u);
    ASSERT_TRUE(manager.applyCardData(&record));
    EXPECT_EQ(record.progressA, 9u);
    ASSERT_TRUE(card_info::describeFile(path.c_str(), &text, &error)) << error;
    EXPECT_EQ(value(text, "avatar points"), "9");

    // A card of a driver class the new player has not earned (the first of the aura classes):
    // the game reads it as that class with no class points.
    EXPECT_EQ(record.driverClass.classNo, 0);
    spec.driverClass = 10;
    ASSERT_EQ(card_info::writeNewCard(path.c_str(), spec, &error), card_info::WRITTEN) << error;
    const std::vector<uint8_t> classed = readAll(path);
    std::memcpy(manager.image, classed.data() + offset, sCardFileHeader::kIMAGE_SIZE);
    EXPECT_EQ(manager.checkCRC(), 0u);
    ASSERT_TRUE(manager.applyCardData(&record));
    EXPECT_EQ(record.driverClass.classNo, 10);
    ASSERT_TRUE(card_info::describeFile(path.c_str(), &text, &error)) << error;
    EXPECT_EQ(value(text, "class"), "10, class points 0");
}

// A card late in the story: its progress lands in the image's slots and reads back as given; a
// count past 99 is refused.
TEST(CardInfo, ANewCardCanStartLateInTheStory)
{
    Folder folder;
    const std::string path = folder.file("late.crd");
    card_info::NewCard spec;
    // Each word holds eight results of four bits, the lowest first. 0x2222 prints as 2 2 2 2 0 0 0
    // 0, and 0x30000001 as 1 0 0 0 0 0 0 3.
    spec.rivalWords[0] = 0x2222;
    spec.rivalWords[1] = 0x0002;
    spec.rivalWords[11] = 0x30000001;
    spec.conquered = 0x0001;
    spec.storyRounds = 2;
    std::string error;
    ASSERT_EQ(card_info::writeNewCard(path.c_str(), spec, &error), card_info::WRITTEN) << error;
    const std::vector<uint8_t> bytes = readAll(path);
    ASSERT_EQ(bytes.size(), size_t(sCardFileHeader::kFILE_SIZE));
    sCardFileHeader header;
    uint32_t offset = 0;
    ASSERT_TRUE(header.load(bytes.data(), bytes.size(), bytes.size(), &offset));
    cPlayerDataManager manager;
    std::memcpy(manager.image, bytes.data() + offset, sCardFileHeader::kIMAGE_SIZE);
    EXPECT_EQ(manager.checkCRC(), 0u) << "the check sums cover the words written last";
    // The words lie as little-endian values at 766 + 4 x s, the last one at 766 + 44 = 810. loadLE
    // reads them the same way on any host.
    for (int s = 0; s < card_info::kRIVAL_WORDS; ++s)
        EXPECT_EQ(nuvo::loadLE<uint32_t>(manager.image + 766 + 4 * s), spec.rivalWords[s]) << s;
    cPlayerData record;
    ASSERT_TRUE(manager.applyCardData(&record));
    EXPECT_EQ(record.storyRounds, 2);
    EXPECT_EQ(record.rivalBattle.conquered, 1u);

    std::string text;
    ASSERT_TRUE(card_info::describeFile(path.c_str(), &text, &error)) << error;
    EXPECT_EQ(value(text, "story rounds"), "2");
    EXPECT_EQ(value(text, "conquered courses"), "0 (mask 0x0001)");
    // Only courses whose word is not 0 are listed, so 2 to 10 do not appear.
    EXPECT_EQ(value(text, "rival results"), "course 0: 2 2 2 2 0 0 0 0, course 1: 2 0 0 0 0 0 0 0, "
                                            "course 11: 1 0 0 0 0 0 0 3");
    EXPECT_EQ(value(text, "rival level"), "0");

    // The rest of the spec was accepted above, so the refusal can only be about the count.
    spec.storyRounds = 100;
    EXPECT_EQ(card_info::writeNewCard(folder.file("bad.crd").c_str(), spec, &error),
              card_info::BAD_CARD);
    EXPECT_NE(error.find("0 to 99"), std::string::npos) << error;
}

TEST(CardInfo, ANewCardDrawsAnIdAndRefusesBadNamesAndCars)
{
    Folder folder;
    std::string error;
    card_info::NewCard spec;
    // No card id is set in this spec, so the writer has to choose one. It must not be 0, and its
    // top bit stays clear.
    ASSERT_EQ(card_info::writeNewCard(folder.file("a.crd").c_str(), spec, &error),
              card_info::WRITTEN);
    sCardFileHeader header;
    uint32_t offset = 0;
    const std::vector<uint8_t> bytes = readAll(folder.file("a.crd"));
    ASSERT_TRUE(header.load(bytes.data(), bytes.size(), bytes.size(), &offset));
    EXPECT_NE(header.cardId, 0u);
    EXPECT_EQ(header.cardId & 0x80000000u, 0u) << "31 bits";

    // Each row spoils one field and leaves the others acceptable, so it tests one rule. Two sit
    // just past a limit: 9 avatar points were accepted in the first test and 10 are refused.
    const struct
    {
        const char* name;
        std::string playerName;
        uint16_t car;
        uint16_t avatarPoints;
        uint8_t driverClass;
    } cases[] = {
        {"empty name", "", 0, 0, 0},
        {"name of 14 bytes", "ABCDEFGHIJKLMN", 0, 0, 0},
        {"name with a control byte", "A\tB", 0, 0, 0},
        {"name with a high byte", "A\xe9", 0, 0, 0},
        {"the empty car id", "PLAYER", 0xFFFF, 0, 0},
        {"avatar points past the gauge", "PLAYER", 0, 10, 0},
        {"a class past the top class", "PLAYER", 0, 0, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card_info::NewCard bad;
        bad.name = c.playerName;
        bad.carId = c.car;
        bad.avatarPoints = c.avatarPoints;
        bad.driverClass = c.driverClass;
        // The text is emptied first, so a message found afterwards comes from this call and not
        // from the row before.
        error.clear();
        EXPECT_EQ(card_info::writeNewCard(folder.file("bad.crd").c_str(), bad, &error),
                  card_info::BAD_CARD);
        EXPECT_FALSE(error.empty());
        // A refused card must leave no file behind. All rows use the same name, so a file written
        // by one of them would also show in the next.
        EXPECT_FALSE(std::filesystem::exists(folder.file("bad.crd")));
    }
    // The spec is a good one and only the folder is missing, which is told apart from a bad card
    // by its own result.
    EXPECT_EQ(card_info::writeNewCard((folder.path + "/no/such/x.crd").c_str(), spec, &error),
              card_info::NOT_WRITTEN);
}

TEST(CardInfo, ARecordsFieldsComeOutOnTheirLines)
{
    cPlayerData record;
    cPlayerData::copyText(record.name, "KAI", cPlayerData::kNAME_SIZE);
    record.userId = 4321;
    record.points = 120;
    record.playCount = 3;
    record.raceCounter = 2;
    record.storyRounds = 4;
    record.rivalBattle.conquered = 0x0005;
    record.battleCounters[0] = 9;
    record.battleCounters[4] = 2; // the win streak, stored fourth in image order
    record.progressA = 7;
    // Parts 1, 383 in the item bytes, 384 and 399 in the word after them.
    record.avatarItems[0] = 0x02;
    record.avatarItems[47] = 0x80;
    record.avatarItemValue1 = 0x8001;
    // 0x0000 is a real car id and is printed; carCount says how many entries are in use.
    record.garage.cars[0].carId = 0x0000;
    record.garage.cars[1].carId = 0x0101;
    record.garage.carCount = 2;
    record.garage.currentCar = 1;
    // Course 1, reverse, rain: index 1 x 4 + 1 x 2 + 1.
    cRecordData& best = record.bestTimes[7];
    best.carId = 0x0101;
    best.flags = 0x40;
    // 83456 ms is 60000 + 23000 + 456, printed as 1'23"456. The first two splits add up to it, and
    // the unused third one is still printed, as 0.
    best.setTime(83456);
    best.setDetail(0, 41000);
    best.setDetail(1, 42456);
    best.setDetail(2, 0);
    uint32_t rivals[12] = {};
    rivals[0] = 0x00000032; // position 0 beaten, position 1 beaten again
    rivals[3] = 0x10000000; // position 7 not beaten
    const std::vector<uint8_t> bytes = cardOf(record, rivals);

    std::string text, error;
    ASSERT_TRUE(card_info::describe(bytes.data(), bytes.size(), "k.crd", &text, &error)) << error;
    EXPECT_EQ(value(text, "file"), "k.crd");
    EXPECT_EQ(value(text, "card id"), "0x00001234");
    EXPECT_EQ(value(text, "writes left"), "160");
    EXPECT_EQ(value(text, "generation"), "2");
    EXPECT_EQ(value(text, "kind"), "licence, online, issued offline");
    EXPECT_EQ(value(text, "user id"), "4321");
    EXPECT_EQ(value(text, "points"), "120");
    EXPECT_EQ(value(text, "play count"), "3");
    EXPECT_EQ(value(text, "race counter"), "2");
    EXPECT_EQ(value(text, "cars"), "2 (current 1): 0x0000 0x0101");
    EXPECT_EQ(value(text, "story rounds"), "4");
    // The mask's bits are course numbers: 0x0005 has bits 0 and 2 set.
    EXPECT_EQ(value(text, "conquered courses"), "0 2 (mask 0x0005)");
    EXPECT_EQ(value(text, "rival results"), "course 0: 2 3 0 0 0 0 0 0, course 3: 0 0 0 0 0 0 0 1");
    EXPECT_EQ(value(text, "battle counters"), "9 0 0 2 0 0 0 0 0 0");
    EXPECT_EQ(value(text, "avatar points"), "7");
    EXPECT_EQ(value(text, "avatar parts"), "1 383 384 399");
    EXPECT_EQ(value(text, "best times"), "1");
    EXPECT_EQ(value(text, "best time course 1 reverse rain"),
              "1'23\"456 (83456 ms), car 0x0101, flags 0x40, splits 41000 42456 0");
}

TEST(CardInfo, WhatIsNotACardFileIsRefusedWithItsReason)
{
    cPlayerData record;
    const std::vector<uint8_t> good = cardOf(record);
    std::vector<uint8_t> unknownVersion = good;
    // This is the low byte of the image's version, which the message shows as 0x4111. The check
    // sums are computed again after the change, so the version is the only thing left to refuse.
    unknownVersion[sCardFileHeader::kSIZE] = 0x11;
    cCardIF::CalcAllCRC(unknownVersion.data() + sCardFileHeader::kSIZE);
    std::vector<uint8_t> badSum = good;
    // Here the sums are left as they were, so the changed byte no longer agrees with its block.
    badSum[sCardFileHeader::kSIZE + 300] ^= 0x5A; // in the cars' block
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a card file: 0 bytes"},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1),
         "not a card file: 1827"},
        {"one byte long",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "not a card file: 1829"},
        {"unknown version", unknownVersion, "unknown card image version 0x4111"},
        {"a block's check sum fails", badSum, "check sums fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text, error;
        EXPECT_FALSE(card_info::describe(c.bytes.data(), c.bytes.size(), "x", &text, &error));
        // The reason only has to occur somewhere in the message. The sizes 1827 and 1829 are one
        // byte to either side of a full file of 1828.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(CardInfo, BlankVoidAndOlderCardsAreNamedForWhatTheyAre)
{
    // With every byte 0 the header's update stamp is 0 too, which reads as a blank card. That is a
    // valid description, so the call succeeds.
    std::vector<uint8_t> blank(sCardFileHeader::kFILE_SIZE, 0);
    std::string text, error;
    ASSERT_TRUE(card_info::describe(blank.data(), blank.size(), "b", &text, &error)) << error;
    EXPECT_EQ(value(text, "kind"), "blank, never issued");

    cPlayerData record;
    std::vector<uint8_t> voided = cardOf(record);
    sCardFileHeader header;
    uint32_t offset = 0;
    ASSERT_TRUE(header.load(voided.data(), voided.size(), voided.size(), &offset));
    // Only the header is changed and stored back over its old place. The image and its check sums
    // stay as they were, so the marker alone makes the card void.
    header.voidMarker = 1;
    header.store(voided.data());
    ASSERT_TRUE(card_info::describe(voided.data(), voided.size(), "v", &text, &error)) << error;
    EXPECT_EQ(value(text, "kind"), "void");

    // The older form: a 16-byte header, the same image behind it.
    const std::vector<uint8_t> current = cardOf(record);
    // The older file is built from the first kOLD_SIZE bytes of the present header and the whole
    // image. The card id lies in that shared part, so the same id must be printed.
    std::vector<uint8_t> older(current.begin(), current.begin() + sCardFileHeader::kOLD_SIZE);
    older.insert(older.end(), current.begin() + sCardFileHeader::kSIZE, current.end());
    ASSERT_EQ(older.size(), size_t(sCardFileHeader::kOLD_FILE_SIZE));
    ASSERT_TRUE(card_info::describe(older.data(), older.size(), "o", &text, &error)) << error;
    EXPECT_EQ(value(text, "card id"), "0x00001234");
    EXPECT_EQ(value(text, "kind"), "licence, offline, issued offline");
}

TEST(CardInfo, FilesAreReadOnlyWhenTheyHaveACardFilesSize)
{
    Folder folder;
    std::string text, error;
    EXPECT_FALSE(card_info::describeFile(folder.file("missing.crd").c_str(), &text, &error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    // The folder exists but is not a file, so it must get another reason than the missing path
    // above.
    EXPECT_FALSE(card_info::describeFile(folder.path.c_str(), &text, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // A huge file is refused by its length, never read.
    const std::string huge = folder.file("huge.crd");
    {
        // The inner block closes the empty file before its length is changed.
        std::ofstream out(huge, std::ios::binary);
    }
    // 2 to the power of 32 does not fit in 32 bits: a length cut to that width would be 0. The
    // full number in the message shows that it was kept whole.
    std::filesystem::resize_file(huge, uint64_t(1) << 32);
    EXPECT_FALSE(card_info::describeFile(huge.c_str(), &text, &error));
    EXPECT_NE(error.find("not a card file: 4294967296 bytes"), std::string::npos) << error;
}
