// The mailbox client against the daemon's stand-in in this process (its segment, its answers
// stepped by hand), and the card-face print image.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/cardunit/CardUnitDaemon.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cPrintImage.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace card_mailbox_test {

using namespace cardunit;

// Mirrors a byte: bit b moves to bit 7 - b, so 0x01 becomes 0x80 and 0xB0 becomes 0x0D.
uint8_t reversed(uint8_t v)
{
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        r = uint8_t(r | (((v >> b) & 1) << (7 - b)));
    return r;
}

class Mailbox : public ::testing::Test
{
protected:
    CardUnitDaemon daemon{"/nonexistent-card-folder", nullptr};
    sKeshLib lib;
    int key = 0;

    void SetUp() override
    {
        // The low 20 bits of the process id go into the key, so test processes running side by
        // side get segments of their own. Process 0x1234 uses key 0x4C001234.
        key = 0x4C000000 | int(getpid() & 0xFFFFF);
        ASSERT_TRUE(daemon.create(key));
        // The key is shared by the whole class and read when opening, so it has to be set before
        // open and put back in TearDown for later tests.
        sKeshLib::setMailboxKey(key);
        ASSERT_TRUE(lib.open());
    }
    void TearDown() override
    {
        // The client lets go of the mailbox before the daemon destroys it.
        lib.close();
        daemon.destroy();
        sKeshLib::setMailboxKey(kMAILBOX_KEY);
    }
    uint8_t* box() { return daemon.mailbox(); }
};

TEST_F(Mailbox, CardBufferCopiesAreCutToTheCardDataArea)
{
    for (int i = 0; i < int(kCARD_DATA_SIZE); ++i)
        box()[MB_CARD_DATA + i] = uint8_t(i);
    std::vector<uint8_t> out(400, 0xEE);
    // 1900 + 176 would end at 2076, past the 1968 bytes of card data, so 68 bytes are copied and
    // the call still succeeds. The bytes of 0xEE in the output show where the copy stopped.
    ASSERT_TRUE(lib.getcardbuffer(out.data(), 1900, 176));
    EXPECT_EQ(out[0], uint8_t(1900));
    EXPECT_EQ(out[67], uint8_t(1967));
    EXPECT_EQ(out[68], 0xEE) << "68 bytes copied";
    EXPECT_FALSE(lib.getcardbuffer(out.data(), 1968, 1));
    // A huge offset has to be refused by itself: in 32-bit arithmetic, adding the length 1 to it
    // would give 0 and look in range.
    EXPECT_FALSE(lib.getcardbuffer(out.data(), 0xFFFFFFFFul, 1));
    EXPECT_FALSE(lib.getcardbuffer(out.data(), 10, 0));
    EXPECT_FALSE(lib.getcardbuffer(out.data(), 10, -5));
    EXPECT_FALSE(lib.getcardbuffer(nullptr, 10, 5));

    std::vector<uint8_t> image(1968, 0x5A);
    ASSERT_TRUE(lib.setcardbuffer(image.data(), 0, 1808));
    EXPECT_EQ(box()[MB_CARD_DATA + 1807], 0x5A);
    EXPECT_EQ(box()[MB_CARD_DATA + 1808], uint8_t(1808)) << "1808 bytes, no more";
    std::vector<uint8_t> tail(100, 0x11);
    // Writing takes a negative length as "up to the end", here 68 bytes, while reading above
    // refuses one. The source must therefore hold at least the rest of the area; this one has 100
    // bytes.
    ASSERT_TRUE(lib.setcardbuffer(tail.data(), 1900, -1)) << "a negative length: to the end";
    EXPECT_EQ(box()[MB_CARD_DATA + 1967], 0x11);
    EXPECT_EQ(box()[MB_PRINT_IMAGE], 0) << "nothing past the card data";
    EXPECT_FALSE(lib.setcardbuffer(tail.data(), 1968, 1));
    EXPECT_FALSE(lib.setcardbuffer(tail.data(), 5, 0));

    box()[MB_RECV_LENGTH] = 255; // a length past the 254-byte buffer
    // Exactly as large as the receive buffer, so a copy of the stated 255 bytes would run over its
    // end.
    std::vector<uint8_t> recv(254);
    EXPECT_EQ(lib.getrecvbuffer(recv.data()), 254);
}

TEST_F(Mailbox, AreasTurnIntoTheUnitsFrame)
{
    ASSERT_TRUE(lib.setimagearea(88, 16, 232, 40, true));
    // The turned area is 399 - y - h, x, h, w: with y = 16 and h = 40 the first value is 399 - 16
    // - 40 = 343, and width and height change places.
    const uint16_t turned[4] = {343, 88, 40, 232};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box()[MB_PRINT_AREA + 2 * i] | box()[MB_PRINT_AREA + 2 * i + 1] << 8,
                  turned[i]);
    // Without turning, the four values are stored as given. Each takes two bytes, low byte first,
    // so the fourth one starts at byte 6.
    ASSERT_TRUE(lib.setimagearea(1, 2, 3, 4, false));
    EXPECT_EQ(box()[MB_PRINT_AREA + 0], 1);
    EXPECT_EQ(box()[MB_PRINT_AREA + 6], 4);
}

TEST_F(Mailbox, TheImageBufferIsWrittenColumnByColumn)
{
    // A fixed seed gives the same picture on each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    std::vector<uint8_t> rows(kEXPORT_SIZE);
    for (uint8_t& b : rows)
        b = uint8_t(random());
    ASSERT_TRUE(lib.setimagebuffer(rows.data(), true));
    const uint8_t* image = box() + MB_PRINT_IMAGE;
    int mismatches = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 556; ++x) {
            // The source has 70 bytes a row with the leftmost pixel in the lowest bit. 556 pixels
            // fill 69 and a half bytes, so the last four bits of a row are padding and are not
            // compared.
            const bool source = (rows[size_t(y) * 70 + size_t(x / 8)] >> (x % 8)) & 1;
            // In the mailbox each picture column takes 50 bytes, starting from the bottom row with
            // the highest bit first. Pixel (10, 0) has u = 399 and lands in byte 10 * 50 + 49 =
            // 549, bit 0.
            const int u = 399 - y;
            const bool printed = (image[size_t(x) * 50 + size_t(u / 8)] >> (7 - u % 8)) & 1;
            // Differences are counted and checked once at the end, as a check per pixel could
            // print 222400 failures.
            mismatches += source != printed;
        }
    EXPECT_EQ(mismatches, 0);

    std::vector<uint8_t> columns(kPRINT_IMAGE_SIZE);
    for (uint8_t& b : columns)
        b = uint8_t(random());
    ASSERT_TRUE(lib.setimagebuffer(columns.data(), false));
    // An image already in columns keeps its byte order; the bits within each byte are mirrored.
    // Byte 27799 is the last one, from 556 columns of 50 bytes.
    EXPECT_EQ(image[0], reversed(columns[0]));
    EXPECT_EQ(image[27799], reversed(columns[27799]));
    EXPECT_FALSE(lib.setimagebuffer(nullptr, true));
}

TEST_F(Mailbox, TheHandshakeTakesThreeStepsAndTheLocksNeverWait)
{
    ASSERT_TRUE(lib.execcmd(CMD_INITIALIZE, 1));
    daemon.poll(); // answered at once
    // Starts the wait sequence from its first step. The daemon has already answered, yet two more
    // calls report -1 before the return code comes, so a caller must keep calling and not take -1
    // for a failure.
    lib.waitStep = 0;
    EXPECT_EQ(lib.auto_wait(), -1);
    EXPECT_EQ(lib.auto_wait(), -1);
    EXPECT_EQ(lib.auto_wait(), 0) << "the third call gives the return code";

    // While the daemon works the game cannot lock, and while the game holds it the daemon
    // takes no command.
    ASSERT_TRUE(takeControlBit(box(), CONTROL_DAEMON_BUSY, CONTROL_GAME_LOCK));
    // The test has set the busy bit in the daemon's place. Until it is dropped, the calls below
    // fail at once instead of waiting, so the caller has to try again later.
    EXPECT_TRUE(lib.islocked());
    EXPECT_FALSE(lib.lock());
    EXPECT_FALSE(lib.execcmd(CMD_EJECT, 0));
    EXPECT_FALSE(lib.setimagearea(0, 0, 1, 1, true));
    unsigned short a = 7, b = 7, c = 7, d = 7;
    lib.geterrorcntr(a, b, c, d);
    EXPECT_EQ(a, 7) << "untouched while the daemon holds the mailbox";
    dropControlBit(box(), CONTROL_DAEMON_BUSY);
    ASSERT_TRUE(lib.lock());
    // The same rule the other way round: the busy bit cannot be taken while the game's lock is
    // set.
    EXPECT_FALSE(takeControlBit(box(), CONTROL_DAEMON_BUSY, CONTROL_GAME_LOCK));
    EXPECT_TRUE(lib.unlock());
    EXPECT_FALSE(lib.unlock()) << "not held any more";

    EXPECT_TRUE(lib.cancel());
    // One cancel can be pending at a time; a second is refused until the daemon's poll has dropped
    // the first.
    EXPECT_FALSE(lib.cancel()) << "the daemon has not cleared it yet";
    daemon.poll(); // idle: the daemon drops a cancel with nothing to give up
    EXPECT_TRUE(lib.cancel());

    box()[MB_ERROR_COUNTER] = 3;
    // The counters are two bytes each, so byte 6 is the low byte of the fourth one, read into d.
    box()[MB_ERROR_COUNTER + 6] = 9;
    lib.geterrorcntr(a, b, c, d);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(box()[MB_ERROR_COUNTER], 0) << "cleared by the reading";
}

TEST_F(Mailbox, WritesLeftComeFromCounterThree)
{
    EXPECT_EQ(writesLeftOf(65370), 0);
    EXPECT_EQ(writesLeftOf(100), 0);
    // The count left is the counter minus 65370, and it stops at 0 below that: 65535 - 65370 =
    // 165.
    EXPECT_EQ(writesLeftOf(65535), 165);
    box()[MB_COUNTERS + 6] = 0xFF;
    box()[MB_COUNTERS + 7] = 0xFF;
    EXPECT_EQ(lib.getcounter3(), 65535);
    // Counters run from 0 to 3; an index outside gives 0 instead of reading neighbouring mailbox
    // bytes.
    EXPECT_EQ(lib.getcounter(4), 0);
    EXPECT_EQ(lib.getcounter(-1), 0);
}

TEST(MailboxOpen, ASegmentTooSmallForTheLayoutIsNotAttached)
{
    // A different prefix from the fixture's key, so this undersized segment cannot be mistaken for
    // a daemon's mailbox.
    const int key = 0x4D000000 | int(getpid() & 0xFFFFF);
    const int id = shmget(key_t(key), 1024, IPC_CREAT | 0600);
    ASSERT_GE(id, 0);
    sKeshLib::setMailboxKey(key);
    sKeshLib lib;
    EXPECT_FALSE(lib.open());
    EXPECT_FALSE(lib.isunitalive());
    EXPECT_EQ(lib.getuid(), 0u);
    // A System V segment outlives its process, so it has to be removed by hand.
    shmctl(id, IPC_RMID, nullptr);
    sKeshLib::setMailboxKey(kMAILBOX_KEY);
}

// ---- The print image ----

class PrintImage : public ::testing::Test
{
protected:
    std::string folder;
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/printimage-XXXXXX";
        folder = mkdtemp(pattern);
        for (const gamedbgen::File& font : gamedbgen::printerFonts()) {
            const std::string path =
                folder + "/" + std::filesystem::path(font.path).filename().string();
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(font.bytes.data(), 1, font.bytes.size(), f);
            std::fclose(f);
        }
        cPrintImage::setFontFiles((folder + "/MAVOGOTHIC.22.FON").c_str(),
                                  (folder + "/MAVOGOTHIC.38.FON").c_str());
    }
    void TearDown() override
    {
        cPrintImage::setFontFiles(nullptr, nullptr);
        // With an error code passed in, a failed removal does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static int inkIn(const cPrintImage& image, int x, int y, int w, int h)
    {
        int ink = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                ink += image.getBitmap().at(c, r) != 0;
        return ink;
    }
    static int inkAll(const cPrintImage& image) { return inkIn(image, 0, 0, 556, 400); }
};

TEST_F(PrintImage, TheStoryCountBlanksLeadingZeros)
{
    const struct
    {
        int n;
        const char* text;
    } cases[] = {{7, "  7"}, {105, "105"}, {1234, "234"}, {40, " 40"}, {0, "  0"}};
    for (const auto& c : cases) {
        cPrintImage image;
        image.setAroundNum(c.n);
        // The expected picture is drawn separately with the same font at the same place. Comparing
        // all 556 * 400 pixels also catches ink outside the number.
        cBmpImageGS expected(556, 400);
        ASSERT_EQ(expected.OpenFont((folder + "/MAVOGOTHIC.22.FON").c_str()), 0);
        expected.DrawString(reinterpret_cast<const unsigned char*>(c.text), 264, 345, 32, false);
        EXPECT_EQ(std::memcmp(expected.getPixels(), image.getBitmap().getPixels(), 556 * 400), 0)
            << c.n;
        // Keeps two blank pictures from passing as equal.
        EXPECT_GT(inkAll(image), 0);
    }
}

TEST_F(PrintImage, BadgesMarksAndAreas)
{
    // Class 0 and 17: the edition label only.
    for (int cls : {0, 17}) {
        cPrintImage image;
        image.setClass(cls);
        EXPECT_EQ(inkIn(image, 30, 264, 88, 40), 0) << cls;
        EXPECT_GT(inkIn(image, 38, 331, 88, 22), 0) << cls;
    }
    cPrintImage badge;
    badge.setClass(16);
    EXPECT_GT(inkIn(badge, 30, 264, 88, 40), 0);

    cPrintImage marks;
    marks.setOccupiedArea(0x40);
    EXPECT_EQ(inkAll(marks), 0) << "bit 6 is no course";
    // 0x21 sets bits 0 and 5. Each course has a column 24 pixels wide from x = 176, so bit 5 lands
    // at 176 + 5 * 24 = 296 and the four columns between stay blank.
    marks.setOccupiedArea(0x21);
    EXPECT_GT(inkIn(marks, 176, 248, 24, 80), 0);
    EXPECT_EQ(inkIn(marks, 200, 248, 96, 80), 0);
    EXPECT_GT(inkIn(marks, 296, 248, 24, 80), 0);

    cPrintImage none;
    none.setExpireCount(10);
    none.setExpireCount(-1);
    EXPECT_EQ(inkAll(none), 0);

    int x, y, w, h;
    EXPECT_TRUE(cPrintImage::getImageArea(12, x, y, w, h, false));
    EXPECT_EQ(x, 331);
    EXPECT_EQ(h, 256) << "area 8, the avatar";
    // The rectangle is filled in on a false result too, as the y checked next shows.
    EXPECT_FALSE(cPrintImage::getImageArea(3, x, y, w, h, true));
    EXPECT_EQ(y, 136);
    EXPECT_TRUE(cPrintImage::getImageArea(9, x, y, w, h, true));
    EXPECT_EQ(x, 224);
    EXPECT_EQ(cPrintImage::getImageAreaNum(true), 9);
    EXPECT_EQ(cPrintImage::getImageAreaNum(false), 8);

    // The void stamp reaches 5 rows below its area.
    cPrintImage stamp;
    stamp.setVoidStamp();
    // These are rows 221 to 225.
    EXPECT_GT(inkIn(stamp, 44, 221, 160, 5), 0);
    EXPECT_EQ(inkIn(stamp, 0, 0, 556, 138), 0);

    // Every material variant is distinct and of its size.
    for (int m = 0; m < cPrintImage::MATERIAL_COUNT; ++m) {
        const cPrintImage::sMaterial& info = cPrintImage::kMATERIALS[m];
        std::vector<std::vector<uint8_t>> seen;
        for (int v = 0; v < info.variants; ++v) {
            auto pixels = cPrintImage::material(cPrintImage::MATERIAL(m), v);
            ASSERT_TRUE(pixels);
            std::vector<uint8_t> one(pixels.get(), pixels.get() + info.w * info.h);
            for (const auto& other : seen)
                EXPECT_NE(one, other) << info.label << " " << v;
            seen.push_back(one);
        }
        // Variants count from 0, so the index equal to the count is the first one without pixels
        // and gives null.
        EXPECT_FALSE(cPrintImage::material(cPrintImage::MATERIAL(m), info.variants));
    }
}

TEST_F(PrintImage, TheAvatarPrintsAtHalfInkAtMost)
{
    std::vector<uint8_t> avatar(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            avatar[size_t(y) * 256 + size_t(x)] = uint8_t(x);
    cPrintImage image;
    image.setAvatarImage(avatar.data());
    // Source column 38 lands at x = 331 and gives 128 - 19 = 109. Darker pixels give more ink:
    // black gives at most 128, white 1. The print shows columns 38 to 218 in all 256 rows, and the
    // zeros below check its left, right and top edges.
    EXPECT_EQ(image.getBitmap().at(331, 128), 128 - 38 / 2);
    EXPECT_EQ(image.getBitmap().at(511, 383), 128 - 218 / 2);
    EXPECT_EQ(image.getBitmap().at(330, 200), 0);
    EXPECT_EQ(image.getBitmap().at(512, 200), 0);
    EXPECT_EQ(image.getBitmap().at(400, 127), 0);
}

TEST_F(PrintImage, TheInterfaceSettersDrawTheLicenceNumberAndSkipBadCounts)
{
    cRealCardIF card;
    card.setCharaID(-1);
    cBmpImageGS hyphens(556, 400);
    ASSERT_EQ(hyphens.OpenFont((folder + "/MAVOGOTHIC.22.FON").c_str()), 0);
    hyphens.DrawString(reinterpret_cast<const unsigned char*>("-----------"), 88, 136, 170, false);
    EXPECT_EQ(std::memcmp(hyphens.getPixels(), card.getPrintImage().getBitmap().getPixels(),
                          556 * 400),
              0);
    // Removes the hyphens, so that the ink checks below see just what the counts draw.
    card.clearBmp();
    card.setExpireCount(10);
    // The interface skips a count of 0, although setAroundNum on the picture itself draws "  0"
    // for it.
    card.setAroundCounts(0);
    EXPECT_EQ(inkAll(card.getPrintImage()), 0);
    card.setAroundCounts(3);
    EXPECT_GT(inkAll(card.getPrintImage()), 0);
}

TEST_F(PrintImage, WithoutFontsTextsDrawNothing)
{
    // Fonts that cannot be opened leave the texts out without an error. TearDown resets the paths
    // for the next test.
    cPrintImage::setFontFiles("/nonexistent/a.FON", "/nonexistent/b.FON");
    cPrintImage image;
    image.setUserName(reinterpret_cast<const unsigned char*>("NAME"));
    image.setIssuer(reinterpret_cast<const unsigned char*>("SHOP"));
    EXPECT_EQ(inkAll(image), 0);
}

} // namespace card_mailbox_test
