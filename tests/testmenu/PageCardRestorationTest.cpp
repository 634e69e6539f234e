// The IC CARD RESTORATION page against keshdaemon as a second process, on the cabinet's real
// store of failed card saves: the entries by access code, the rewrite of a stored image (card
// file bytes, reprint, slot erased), the counter-2 work of a renewed entry, another card, no
// card, an unusable stored length, and a unit that never steps its counter.
#include "cabinet/cCardBackup.h"
#include "player/card/AccessCode.h"
#include "testmenu/TclMenuCardRestoration.h"
#include "tests/testmenu/CardPageSupport.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace page_card_restoration_test {

using namespace page_test;
using card_page_test::Bytes;
using card_page_test::cardFile;
using card_page_test::CardUnit;
using Page = TCL_MENU_CARD_RESTORATION_TRV;

// Both the cabinet's settings and code() use this one key, so the expected texts are encoded the
// same way as the page's own.
constexpr const char* kKEY = "0123456789ABCDEF";

// The page reads its time from here through Page::SetClock. It moves only when a test changes it,
// so the page's card timeout cannot run out however long until() takes in real time.
int32_t g_now = 1000;
int32_t testClock()
{
    return g_now;
}

// A stored image with its CRCs, as a write would have left it: bytes 4-7 the player id, the
// name at byte 160.
Bytes storedImage(uint8_t seed)
{
    Bytes image(1808);
    // The pattern wraps at 256, and the seed shifts every byte: seed 1 gives 1, 14, 27 and so on.
    // Two images with different seeds therefore differ in each patterned byte.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 13 + seed);
    // Low byte first: 0x39 + 0x30 * 256 = 12345.
    image[4] = 0x39;
    image[5] = 0x30;
    image[6] = image[7] = 0;
    // Nine bytes take the terminating zero along with the eight letters.
    std::memcpy(&image[160], "RESTORED", 9);
    // This comes last because the CRCs are computed over the bytes set above; a later change to
    // the image would leave them stale.
    cCardIF::CalcAllCRC(image.data());
    return image;
}

// Each test fills the store, opens the page, starts the work with restore() and then feeds a card
// to the daemon while idle() runs frames. Members are destroyed in reverse order, so the page goes
// before the card unit and the cabinet.
class PageCardRestoration : public ::testing::Test
{
protected:
    Cabinet cabinet;
    CardUnit unit;
    std::unique_ptr<Page> page;
    Runner run;
    // The page puts its result line back to "----" by the time the work is idle, so a verdict has
    // to be looked up here and not in result().
    std::set<std::string> results; // every result line seen

    void SetUp() override
    {
        ASSERT_TRUE(cabinet.start());
        std::strcpy(cabinet.system()._platformSettings.device.accessCodeKey, kKEY);
        ASSERT_TRUE(unit.daemon->started) << "keshdaemon did not start";
        ASSERT_TRUE(unit.start()) << "the card interface did not come up";
        g_now = 1000;
        Page::SetClock(testClock);
    }
    // The clock is set on the class, not on one page, so it would otherwise stay in force for the
    // next test.
    void TearDown() override { Page::SetClock(nullptr); }

    cCardBackup& store() { return *cabinet.system().getCardBackup(); }
    // Only the returned count matters here; the array is there because the query needs somewhere
    // to put the entries.
    int entries()
    {
        sCardResidentsArray residents{};
        return store().getQueryResidentsAsSaveFailure(residents);
    }
    void checkIn(uint32_t id, bool renew, const Bytes& image)
    {
        ASSERT_GE(store().checkInAsSaveFailure(id, 7, renew, 0x10, 0x55, 0x8003, image.data(),
                                               uint32_t(image.size())),
                  0);
    }
    void open()
    {
        page = std::make_unique<Page>();
        run.open(*page);
    }
    // The condition is tested before the time limit, so one that already holds runs no frame and
    // records nothing. Each pass runs a frame without input, notes the result line, then sleeps a
    // millisecond so that the daemon's process can get on.
    bool until(const std::function<bool()>& done, int ms = 15000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            run.frame(0);
            results.insert(result());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool idle()
    {
        return until([] { return Page::GetCurrentWork() == Page::WORK_IDLE; });
    }
    // Needs a selected entry, since RESTORE is disabled on an empty store. The check at the end
    // matters for idle(): if the work had not started yet, idle() would return true at once and
    // the test would look at a page that had done nothing.
    void restore()
    {
        ASSERT_TRUE(moveTo(run, *page, page->g_nItemIndexRestore));
        run.decide();
        run.frame(0);
        ASSERT_NE(Page::GetCurrentWork(), Page::WORK_IDLE) << "the work started";
    }
    // The selection's caption without its cursor mark.
    std::string selection() { return captionOf(*page, page->g_nItemIndexSelect).substr(2); }
    std::string result() { return captionOf(*page, page->g_nItemIndexResult); }
    // Builds the text the page should show: the id is encoded with the shared key and a dash goes
    // before characters 5, 9 and so on, so ABCDEFGH becomes ABCD-EFGH.
    static std::string code(uint32_t id)
    {
        char text[accesscode::kCODE_LENGTH + 1];
        EXPECT_EQ(ACKEY_EncodeAccessCode(int(id), "01010", kKEY, text), 0);
        std::string grouped;
        for (int i = 0; i < accesscode::kCODE_LENGTH; ++i)
            grouped += (i > 0 && i % 4 == 0 ? "-" : "") + std::string(1, text[i]);
        return grouped;
    }
};

TEST_F(PageCardRestoration, EntriesShowTheirAccessCodesInTurn)
{
    open();
    EXPECT_EQ(selection(), "SELECT ACCESS CODE : [NO DATA]");
    EXPECT_EQ(page->GetItem(page->g_nItemIndexSelect)->GetDisabled(), 1);
    EXPECT_EQ(page->GetItem(page->g_nItemIndexRestore)->GetDisabled(), 1);

    checkIn(101, false, storedImage(1));
    checkIn(102, true, storedImage(2));
    checkIn(103, false, storedImage(3));
    // Entering again makes the open page read the store, which was empty when it was first
    // entered.
    page->OnEnter();
    EXPECT_EQ(selection(), "SELECT ACCESS CODE : " + code(101) + " ( 1/ 3)");
    EXPECT_EQ(page->GetItem(page->g_nItemIndexRestore)->GetDisabled(), 0);
    // Three decisions on the selection step from 1/3 to 2/3 and 3/3, then wrap to 1/3. The [*]
    // belongs to entry 102, the one checked in with renew set.
    const std::string expected[] = {
        "SELECT ACCESS CODE : " + code(102) + " ( 2/ 3) [*]",
        "SELECT ACCESS CODE : " + code(103) + " ( 3/ 3)",
        "SELECT ACCESS CODE : " + code(101) + " ( 1/ 3)",
    };
    ASSERT_TRUE(moveTo(run, *page, page->g_nItemIndexSelect));
    for (const std::string& line : expected) {
        run.decide();
        run.frame(0);
        EXPECT_EQ(selection(), line);
    }

    // Without a key the code cannot be made; the entry stays usable.
    cabinet.system()._platformSettings.device.accessCodeKey[0] = '\0';
    page->OnEnter();
    EXPECT_EQ(selection(), "SELECT ACCESS CODE : [NO KEY] ( 1/ 3)");
    EXPECT_EQ(page->GetItem(page->g_nItemIndexRestore)->GetDisabled(), 0);
}

TEST_F(PageCardRestoration, AFailedWriteIsWrittenBackAndReprinted)
{
    // A write the daemon fails leaves the image in the store.
    unit.insert("mine.crd", cardFile(0x2468, 0xFFFF, 9, 1));
    // The card is loaded first so that the write below fails on a card the interface already
    // knows; the entry is later listed under that card's id, 0x2468.
    ASSERT_EQ(unit.run([](cRealCardIF& c, cJobDesc& j) { c.reqLoad(&j); }), 0);
    Bytes image = storedImage(5);
    unit.daemon->send("fail 0x85 0x86");
    // The daemon is a separate process; the pause lets it take in the order to fail before the
    // write command arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unit.run([](cRealCardIF& c, cJobDesc& j) { c.reqWrite(&j, 0); }, image.data()),
              cCardIF::RESULT_WRITE_FAILED);
    ASSERT_EQ(entries(), 1);
    // The card goes out again, so the page has to take it in itself as it would from a player.
    ASSERT_EQ(unit.run([](cRealCardIF& c, cJobDesc& j) { c.reqEject(&j); }), 0);
    unit.card->unitState = cCardIF::UNIT_READY;

    open();
    EXPECT_EQ(selection(), "SELECT ACCESS CODE : " + code(0x2468) + " ( 1/ 1)");
    restore();
    EXPECT_EQ(page->GetItem(page->g_nItemIndexExit)->GetDisabled(), 1);
    // Names the file already in the folder, so the card comes back as the failed write left it.
    unit.daemon->send("insert mine.crd");
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : FINISHED NORMALLY")) << "the rewrite succeeded";
    EXPECT_EQ(result(), "RESULT : ----");
    EXPECT_EQ(captionOf(*page, page->g_nItemIndexStatus), "STATUS : ----");

    const Bytes file = backup_test::readFile(unit.folder.file("mine.crd"));
    // Checked before the comparison, because std::equal reads a whole image's length after the
    // header without looking at the end of the file.
    ASSERT_EQ(file.size(), sCardFileHeader::kFILE_SIZE);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + sCardFileHeader::kSIZE))
        << "the stored image is on the card";
    bool printed = false;
    for (const auto& entry : std::filesystem::directory_iterator(unit.folder.path()))
        printed |= entry.path().filename().string().rfind("print-", 0) == 0;
    EXPECT_TRUE(printed) << "the card face was reprinted";
    EXPECT_EQ(entries(), 0) << "the slot was erased";
    EXPECT_EQ(selection(), "SELECT ACCESS CODE : [NO DATA]");
    EXPECT_EQ(page->GetItem(page->g_nItemIndexExit)->GetDisabled(), 0);
}

TEST_F(PageCardRestoration, ARenewedEntryStepsCounterTwoToEven)
{
    checkIn(0x777, true, storedImage(7));
    // Starts the counter at an odd value, so exactly one step is needed to make it even.
    unit.daemon->send("counter2 5");
    open();
    restore();
    EXPECT_EQ(Page::GetCurrentWork(), Page::WORK_CLEAR_FLAG);
    unit.insert("renewed.crd", cardFile(0x777, 0xFFFF, 9, 1));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : FINISHED NORMALLY"));
    EXPECT_EQ(entries(), 0);
    int steps = 0;
    for (const std::string& line : unit.daemon->commands())
        steps += line.rfind("cmd 0x47 arg 0x00000002", 0) == 0;
    EXPECT_EQ(steps, 1) << "5 stepped once, to 6";
    const Bytes file = backup_test::readFile(unit.folder.file("renewed.crd"));
    // The entry's image, made with seed 7, differs from this card file, so equality shows that a
    // renewed entry leaves the card's contents alone.
    EXPECT_EQ(file, cardFile(0x777, 0xFFFF, 9, 1)) << "nothing was written to the card";
}

TEST_F(PageCardRestoration, ACounterThatNeverStepsEndsWithAnError)
{
    checkIn(0x778, true, storedImage(8));
    unit.daemon->send("counter2 5");
    // Each order makes one 0x47 command answer 0, so the counter stays at 5 and the page has to
    // give up by its own limit.
    for (int i = 0; i < 5; ++i)
        unit.daemon->send("fail 0x47 0");
    open();
    restore();
    unit.insert("stuck.crd", cardFile(0x778, 0xFFFF, 9, 1));
    // The error is awaited before idle, as the page sets it while the work is still running.
    ASSERT_TRUE(until([&] { return page->GetError() == Page::ERROR_UNIT; }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : ERROR"));
    EXPECT_EQ(entries(), 1) << "the entry stays";
    int steps = 0;
    for (const std::string& line : unit.daemon->commands())
        steps += line.rfind("cmd 0x47", 0) == 0;
    EXPECT_EQ(steps, Page::kCOUNTER_STEPS);
}

TEST_F(PageCardRestoration, AnotherCardKeepsTheEntry)
{
    checkIn(0x100, false, storedImage(9));
    open();
    restore();
    // The card's id is 0x200 and the entry's is 0x100; the page must notice this before writing,
    // so the card file and the entry both stay as they were.
    unit.insert("other.crd", cardFile(0x200, 0xFFFF, 9, 1));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : DIFFERENT ACCESS CODE"));
    EXPECT_FALSE(results.count("RESULT : FINISHED NORMALLY"));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(backup_test::readFile(unit.folder.file("other.crd")), cardFile(0x200, 0xFFFF, 9, 1));
}

TEST_F(PageCardRestoration, NoCardWithinTenSecondsCancels)
{
    checkIn(0x300, false, storedImage(10));
    open();
    restore();
    // The clock may move only once the daemon is really waiting for a card; otherwise the seconds
    // could pass before the wait has begun.
    ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
    g_now += 9;
    run.frames(5);
    EXPECT_EQ(page->GetError(), Page::ERROR_NONE) << "9 seconds are not more than 9";
    // Ten seconds have now passed, 1010 - 1000, the first whole second over the limit of 9.
    g_now += 1;
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : CANCELLED"));
    EXPECT_EQ(entries(), 1);
}

TEST_F(PageCardRestoration, AStoredLengthOtherThanOneImageIsAReadError)
{
    const Bytes image = storedImage(11);
    // Calls the store directly because checkIn() always passes the image's full size. The store
    // accepts 1000 bytes of the 1808; it is the page that refuses them.
    ASSERT_GE(store().checkInAsSaveFailure(0x400, 7, false, 0, 0, 0, image.data(), 1000), 0);
    open();
    restore();
    unit.insert("short.crd", cardFile(0x400, 0xFFFF, 9, 1));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(results.count("RESULT : READ ERROR"));
    EXPECT_EQ(entries(), 1);
}

} // namespace page_card_restoration_test
