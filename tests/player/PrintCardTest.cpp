// The player-data manager composes the card face from the image through the card interface's
// setters and starts the print.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/cCardIF.h"
#include "player/card/cPrintImage.h"
#include "tests/player/AvatarFolder.h"
#include "player/cPlayerDataManager.h"

namespace print_card_test {

class RecordingCard : public cCardIF
{
public:
    int left = 5;
    std::vector<std::string> calls;
    int getLeftCount() override { return left; }
    void clearBmp() override { calls.push_back("clear"); }
    void setIssuerName(const char* t) override { calls.push_back(std::string("issuer ") + t); }
    void setUserName(const char* t) override { calls.push_back(std::string("name ") + t); }
    void setHomeArea(const char*) override { calls.push_back("home"); }
    void setCharaID(int id) override { calls.push_back("id " + std::to_string(id)); }
    void setClass(int c) override { calls.push_back("class " + std::to_string(c)); }
    void setOccupiedFlag(unsigned long b) override { calls.push_back("occupied " + std::to_string(b)); }
    void setAroundCounts(int n) override { calls.push_back("around " + std::to_string(n)); }
    void setAvatar(const unsigned char*) override { calls.push_back("avatar"); }
    void setExpireCount(int n) override { calls.push_back("expire " + std::to_string(n)); }
    void reqPrint(cJobDesc*, bool expire) override
    {
        calls.push_back(std::string("print ") + (expire ? "with" : "without"));
    }
};

bool has(const std::vector<std::string>& calls, const std::string& call)
{
    for (const std::string& c : calls)
        if (c == call)
            return true;
    return false;
}

TEST(PrintCard, TheFaceComesFromTheImage)
{
    RecordingCard card;
    cCardIF::pInstance = &card;
    cPlayerData record;
    record.init();
    std::vector<uint8_t> avatar(256 * 256, 255);
    record.avatarPrintImage = avatar.data();
    cPlayerDataManager manager(&record);
    manager.initialize();
    std::memset(manager.image, 0, sizeof manager.image);
    manager.image[83] = 7;                 // class
    const uint32_t user = 1234;
    std::memcpy(manager.image + 4, &user, 4);
    manager.image[814] = 0x15;             // conquered
    manager.image[764] = 42;               // story rounds
    std::memcpy(manager.image + 160, "DRIVERNAME1234", 14);
    std::memcpy(manager.image + 16, "SHOP", 5);

    cJobDesc job;
    ASSERT_TRUE(manager.printCard(&job));
    EXPECT_EQ(card.calls.front(), "clear");
    EXPECT_TRUE(has(card.calls, "issuer SHOP"));
    EXPECT_TRUE(has(card.calls, "class 7"));
    EXPECT_TRUE(has(card.calls, "id 1234"));
    EXPECT_TRUE(has(card.calls, "occupied 21"));
    EXPECT_TRUE(has(card.calls, "around 42"));
    EXPECT_TRUE(has(card.calls, "name DRIVERNAME1234")) << "14 bytes, terminated";
    EXPECT_TRUE(has(card.calls, "avatar"));
    EXPECT_TRUE(has(card.calls, "expire 5"));
    EXPECT_EQ(card.calls.back(), "print with");

    // An offline card without a shop name, and many prints left.
    card.calls.clear();
    card.left = 40;
    const uint32_t offline = 0xFFFFFFFFu;
    std::memcpy(manager.image + 4, &offline, 4);
    manager.image[16] = 0;
    ASSERT_TRUE(manager.printCard(&job));
    EXPECT_TRUE(has(card.calls, "id -1"));
    EXPECT_TRUE(has(card.calls, "issuer \x83\x49\x83\x74\x83\x89\x83\x43\x83\x93\x93\x58\x95\xDC"));
    EXPECT_FALSE(has(card.calls, "expire 40"));
    EXPECT_EQ(card.calls.back(), "print without");

    EXPECT_FALSE(manager.printCard(nullptr));
    cCardIF::pInstance = nullptr;
    EXPECT_FALSE(manager.printCard(&job));
}

// A card whose face is a print image of its own, as the real card interface draws it.
class FaceCard : public cCardIF
{
public:
    cPrintImage face;
    int getLeftCount() override { return 20; }
    void setAvatar(const unsigned char* avatar) override { face.setAvatarImage(avatar); }
};

TEST(PrintCard, TheAvatarReadFromTheCardIsOnTheFace)
{
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    FaceCard card;
    cCardIF::pInstance = &card;
    cPlayerData record;
    cPlayerDataManager manager(&record);
    manager.initialize();
    std::memset(manager.image, 0, sizeof manager.image);
    std::memcpy(manager.image, "\x09\x41", 2); // version 0x4109
    manager.image[10] = 1;                    // body type 1
    // Parts 2 and 6 as 12-bit pairs at 116.
    manager.image[116] = 2;
    manager.image[117] = 0x60;
    ASSERT_TRUE(manager.applyCardDataBasic());
    EXPECT_EQ(record.avatar.partsId[0], 2);
    EXPECT_EQ(record.avatar.partsId[1], 6);
    ASSERT_NE(record.avatarPrintImage, nullptr) << "the card read set the avatar up";
    EXPECT_EQ(record.avatarPrintImage, record.avatar.getPrintImage());

    cJobDesc job;
    ASSERT_TRUE(manager.printCard(&job));
    cCardIF::pInstance = nullptr;

    // The face's avatar window: columns 38 to 218 of the card copy at (331, 128), each dot
    // 128 - v / 2 of the copy's darkest channel v.
    long ids[7] = {2, 6, 0, 0, 0, 0, 0};
    AVATAR_CATALOGUE catalogue;
    const std::vector<uint8_t> copy = avatar::convert2bw(avatar::buildAvatar(1, ids, catalogue));
    const cBmpImageGS& bitmap = card.face.getBitmap();
    const uint8_t* pixels = bitmap.getPixels();
    size_t inked = 0, wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int c = 0; c < 181; ++c) {
            const uint8_t v = copy[size_t(row) * 256 + size_t(38 + c)];
            const uint8_t shown = pixels[size_t(128 + row) * size_t(bitmap.getWidth()) + size_t(331 + c)];
            wrong += shown != uint8_t(128 - v / 2);
            inked += v < 255;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(inked, 1000u) << "the parts are on the face, not only the white background";

    // A record whose avatar file is missing prints no avatar.
    FaceCard blank;
    cCardIF::pInstance = &blank;
    avatar::setFolder("/nonexistent/avatars");
    ASSERT_TRUE(manager.applyCardDataBasic());
    EXPECT_EQ(record.avatarPrintImage, nullptr);
    ASSERT_TRUE(manager.printCard(&job));
    const cPrintImage fresh;
    const size_t bytes = size_t(fresh.getBitmap().getWidth()) * size_t(fresh.getBitmap().getHeight());
    EXPECT_EQ(std::memcmp(blank.face.getBitmap().getPixels(), fresh.getBitmap().getPixels(), bytes), 0)
        << "nothing drawn on the face";
    cCardIF::pInstance = nullptr;
}

} // namespace print_card_test
