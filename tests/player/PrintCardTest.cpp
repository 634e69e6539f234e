// The player-data manager composes the card face from the image through the card interface's
// setters and starts the print.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/cCardIF.h"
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

} // namespace print_card_test
