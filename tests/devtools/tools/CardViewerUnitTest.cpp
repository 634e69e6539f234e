// The card viewer against keshdaemon as a second process (a card folder and a mailbox key of the
// test's own), on the real card interface and real job threads: read, edits, save, copy, print,
// the counters, and injected failures that must end at the eject with the card file unchanged.
#include "devtools/seqCardViewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/nuvoset/ByteOrder.h"
#include "cabinet/cUi.h"
#include "devtools/DevToolRegistry.h"
#include "tests/devtools/tools/CardViewerTestSupport.h"
#include "tests/player/CardTestSupport.h"
#include "tests/testmenu/CardPageSupport.h"

using namespace cardviewer_test;
using card_page_test::Bytes;
using card_page_test::cardFile;
using card_page_test::CardUnit;

namespace {

constexpr uint32_t kCARD_A = 0x4001;
constexpr uint32_t kCARD_B = 0x4002;
constexpr uint32_t kSTAMP_A = 0x00ABCDEF;
constexpr uint32_t kSTAMP_B = 0x00123456;

// A card file whose image holds `patch` at the given bytes, CRCs recomputed.
Bytes cardWith(uint32_t id, uint32_t stamp, uint32_t flags, std::initializer_list<std::pair<int, uint8_t>> patch = {})
{
    Bytes b = cardFile(id, 40, stamp, 0x12345678);
    uint8_t* image = &b[sCardFileHeader::kSIZE];
    for (const auto& p : patch)
        image[p.first] = p.second;
    cCardIF::CalcAllCRC(image);
    sCardFileHeader h;
    uint32_t at = 0;
    h.load(b.data(), b.size(), b.size(), &at);
    h.flagWord = flags;
    h.store(b.data());
    return b;
}

Bytes imageOf(const Bytes& file)
{
    return Bytes(file.begin() + sCardFileHeader::kSIZE, file.end());
}
sCardFileHeader headerOf(const Bytes& file)
{
    sCardFileHeader h;
    uint32_t at = 0;
    h.load(file.data(), file.size(), file.size(), &at);
    return h;
}

class CardViewerUnit : public ::testing::Test
{
protected:
    CardUnit unit;
    std::unique_ptr<seqCardViewer> viewer = std::make_unique<seqCardViewer>();
    sCardViewerScreen screen;
    cUi ui; // Escape while the end waits: a failure stays until a key

    void SetUp() override
    {
        cUi::pInstance = &ui;
        ASSERT_TRUE(unit.daemon->started) << "keshdaemon did not start";
        ASSERT_TRUE(unit.start()) << "the card interface did not come up";
    }

    // Frames (about a millisecond apart) until `done` holds; false after `ms`.
    bool until(const std::function<bool()>& done, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end || viewer->life == cSequence::LIFE_DEAD)
                return done();
            frame({});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void frame(const sCardViewerInput& in)
    {
        viewer->stubTick(nullptr);
        if (viewer->life == cSequence::LIFE_RUNNING && viewer->state == seqCardViewer::STATE_EDIT)
            viewer->drawEdit(in, &screen);
    }
    void TearDown() override { cUi::pInstance = nullptr; }
    bool ended()
    {
        const bool done = until([&] { return viewer->state == seqCardViewer::STATE_END; });
        ui._ulTrigger = cUi::KEY_EXIT;
        viewer->stubTick(nullptr);
        viewer->stubTick(nullptr);
        ui._ulTrigger = 0;
        return done && viewer->life == cSequence::LIFE_DEAD;
    }
    bool editing() { return until([&] { return viewer->state == seqCardViewer::STATE_EDIT; }); }

    // The cursor onto a line, then start (a press, then a pass with nothing).
    void moveTo(const char* label)
    {
        const int line = firstLine(label);
        while (viewer->edit.cursorLine < line) {
            frame(press(IN_DOWN));
            frame({});
        }
        while (viewer->edit.cursorLine > line) {
            frame(press(IN_UP));
            frame({});
        }
    }
    void start(uint32_t heldBits = 0)
    {
        frame(press(IN_START, heldBits));
        frame(sCardViewerInput{});
    }
    // A control line taken by the daemon before anything after it.
    void control(const std::string& line)
    {
        unit.daemon->send(line);
        unit.daemon->send("sync");
        ASSERT_TRUE(unit.daemon->waitFor("refused sync", 5000)) << line;
    }
    Bytes file(const char* name) { return cardtest::readFile(unit.folder.file(name)); }
    // The card put in once the viewer's load waits for one (its first eject empties the unit).
    void insertWhenLoading(const std::string& name, const Bytes& bytes)
    {
        ASSERT_TRUE(until([&] { return viewer->stateCount == 2; })) << viewer->failure;
        ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
        unit.insert(name, bytes);
    }
};

} // namespace

TEST_F(CardViewerUnit, ReadsBothRegionsAndSavesOnlyTheEditedBytes)
{
    const Bytes before = cardWith(kCARD_A, kSTAMP_A, 0x00010021, {{10, 0xF5}});
    insertWhenLoading("a.crd", before);
    ASSERT_TRUE(editing()) << viewer->failure;
    EXPECT_EQ(viewer->ndv, 225);
    EXPECT_EQ(Bytes(seqCardViewer::images().image, seqCardViewer::images().image + kIMAGE_SIZE), imageOf(before))
        << "both regions read";
    EXPECT_EQ(nuvo::loadLE<uint32_t>(seqCardViewer::images().updateStamp), kSTAMP_A);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(seqCardViewer::images().miscFlags), 0x00010021u);
    EXPECT_STREQ(viewer->failure, "");
    // The region 1 field on screen, read from the card.
    moveTo("Progr.storyFlag");
    const sCardViewerScreen::Entry* e = screen.at(kELEMENT_COLUMN, kFIRST_ROW + 14);
    ASSERT_NE(e, nullptr);
    char want[8];
    std::snprintf(want, sizeof want, "%04x", unsigned(before[20 + 762] | before[20 + 763] << 8));
    EXPECT_STREQ(screen.textOf(*e), want);

    // A byte: push 1 and up, 0xF5 to 0x05.
    moveTo("Basic.nAvatarType");
    start();
    ASSERT_TRUE(viewer->edit.editMode);
    frame(press(IN_UP, IN_PUSH1));
    frame({});
    start();
    // A bit: bit 3 of the driver flags.
    moveTo("Basic.drvFlags");
    for (int i = 0; i < 3; ++i)
        frame(press(IN_RIGHT));
    start();
    frame(press(IN_UP));
    frame({});
    start();
    // A 12-bit pair: avatar layer element 1 up by one.
    moveTo("Basic.avatarLayerInfo");
    frame(press(IN_LEFT));
    frame(press(IN_LEFT));
    frame(press(IN_LEFT));
    frame(press(IN_RIGHT));
    start();
    frame(press(IN_UP));
    frame({});
    start();

    Bytes wanted = imageOf(before);
    wanted[10] = 0x05;
    wanted[108] |= 0x08;
    elementChange(wanted.data() + 116, TYPE_PAIR12, 1, 1);
    cCardIF::CalcAllCRC(wanted.data());
    ASSERT_EQ(Bytes(seqCardViewer::images().image, seqCardViewer::images().image + kIMAGE_SIZE)[10], 0x05);

    moveTo("* SAVE *");
    start();
    ASSERT_TRUE(ended()) << viewer->failure;
    EXPECT_STREQ(viewer->failure, "");
    const Bytes after = file("a.crd");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(imageOf(after), wanted);
    // The edited bytes 10, 108 and 117 (118 holds the pair's upper bits), and the block-1 CRC.
    for (const int at : {10, 108, 117})
        EXPECT_NE(after[sCardFileHeader::kSIZE + at], before[sCardFileHeader::kSIZE + at]) << at;
    for (size_t i = sCardFileHeader::kSIZE; i < after.size(); ++i) {
        const size_t at = i - sCardFileHeader::kSIZE;
        if (at != 10 && at != 108 && at != 117 && at != 118 && at != 174 && at != 175) {
            ASSERT_EQ(after[i], before[i]) << "image byte " << at;
        }
    }
    EXPECT_EQ(Bytes(after.begin(), after.begin() + sCardFileHeader::kSIZE),
              Bytes(before.begin(), before.begin() + sCardFileHeader::kSIZE))
        << "stamp, flag word, writes left and generation kept";
    const std::vector<std::string> commands = unit.daemon->commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.back().substr(0, 8), "cmd 0x8a") << "ejected at the end";
}

TEST_F(CardViewerUnit, CopiesOntoASecondCardAsAReissuedCard)
{
    const Bytes source = cardWith(kCARD_A, kSTAMP_A, 0xFFFF00FD);
    const Bytes target = cardWith(kCARD_B, kSTAMP_B, 0x00000000, {{300, 0x77}});
    insertWhenLoading("a.crd", source);
    ASSERT_TRUE(editing()) << viewer->failure;
    moveTo("* COPY *");
    start();
    // The source goes out; the viewer waits for the target.
    ASSERT_TRUE(until([&] { return viewer->state == seqCardViewer::STATE_COPY_READ && viewer->stateCount == 2; }));
    ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000)) << "the load waits for a card";
    unit.insert("b.crd", target);
    ASSERT_TRUE(ended()) << viewer->failure;
    EXPECT_STREQ(viewer->failure, "");

    const Bytes copied = file("b.crd");
    Bytes wanted = imageOf(source);
    nuvo::storeLE<uint32_t>(wanted.data() + kPREV_CARD_ID_AT, kCARD_A);
    cCardIF::CalcAllCRC(wanted.data());
    EXPECT_EQ(imageOf(copied), wanted) << "the source's image, its id as the previous card";
    EXPECT_EQ(nuvo::loadLE<uint32_t>(imageOf(copied).data() + kPREV_CARD_ID_AT), kCARD_A);
    const sCardFileHeader h = headerOf(copied);
    EXPECT_EQ(h.cardId, kCARD_B);
    EXPECT_EQ(h.flagWord, (0xFFFF00FDu & 3u) | 2u) << "bit 1 set, bits 2 to 31 cleared";
    EXPECT_EQ(h.updateStamp, kSTAMP_A) << "the source's update stamp";
    EXPECT_EQ(file("a.crd"), source) << "the source card is not written";
}

TEST_F(CardViewerUnit, PrintsAReissuedCardFace)
{
    insertWhenLoading("a.crd", cardWith(kCARD_A, kSTAMP_A, 0));
    ASSERT_TRUE(editing()) << viewer->failure;
    moveTo("* PRINT AS REISSUE ONE *");
    start();
    ASSERT_TRUE(ended()) << viewer->failure;
    EXPECT_STREQ(viewer->failure, "");
    bool printed = false;
    for (const auto& entry : std::filesystem::directory_iterator(unit.folder.path())) {
        const std::string name = entry.path().filename().string();
        printed |= name.rfind("print-" + std::to_string(kCARD_A) + "-", 0) == 0 &&
                   name.size() > 4 && name.substr(name.size() - 4) == ".pbm";
    }
    EXPECT_TRUE(printed) << "print-<id>-<n>.pbm";
    EXPECT_EQ(std::string(seqCardViewer::images().driverName), std::string(reinterpret_cast<const char*>(seqCardViewer::images().image + 160), 13))
        << "the first 13 bytes of the driver name";
}

TEST_F(CardViewerUnit, CountersShowAndCountThroughTheDaemon)
{
    control("counter2 100");
    insertWhenLoading("a.crd", cardWith(kCARD_A, kSTAMP_A, 0));
    ASSERT_TRUE(editing()) << viewer->failure;
    moveTo("Counter-2");
    frame({});
    EXPECT_STREQ(screen.textOf(*screen.at(kELEMENT_COLUMN, kFIRST_ROW + 3)), "0064");
    start();
    EXPECT_EQ(unit.card->getCounter(2), 101);
    EXPECT_STREQ(screen.textOf(*screen.at(kELEMENT_COLUMN, kFIRST_ROW + 3)), "0065");
    // Counter 3 here is the card's writes left (40), which a count does not move: with push 1
    // held the counting stops at the second command, the counter having stayed.
    moveTo("Counter-3");
    EXPECT_STREQ(screen.textOf(*screen.at(kELEMENT_COLUMN, kFIRST_ROW + 4)), "0028");
    unit.daemon->commands();
    frame(press(IN_START, IN_PUSH1));
    for (int i = 0; i < 5; ++i)
        frame(press(0, IN_PUSH1));
    int counts = 0;
    for (const std::string& c : unit.daemon->commands())
        counts += c.rfind("cmd 0x47 arg 0x00000003", 0) == 0;
    EXPECT_EQ(counts, 1) << "40 is below 65371: one command";
    moveTo("* CANCEL *");
    start();
    ASSERT_TRUE(ended());
}

TEST_F(CardViewerUnit, InjectedFailuresEndAtTheEjectWithTheCardUnchanged)
{
    struct Case
    {
        const char* name;
        const char* failure; // the daemon's control line
        int injectState, injectStep; // inject once the viewer waits there (-1: at once)
        bool save;
        const char* shown;
    };
    const Case cases[] = {
        {"load", "fail 128 131", -1, 0, false, "load failed"},
        {"region 1 read", "fail 132 133", seqCardViewer::STATE_READ, 3, false, "read 1 failed"},
        {"write", "fail 133 129", seqCardViewer::STATE_EDIT, 1, true, "write failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name).substr(0, 4) + ".crd";
        const Bytes before = cardWith(kCARD_A, kSTAMP_A, 0x21, {{10, 0xF5}});
        viewer = std::make_unique<seqCardViewer>();
        if (c.injectState < 0) {
            unit.insert(name, before);
            control(c.failure);
        } else {
            insertWhenLoading(name, before);
            ASSERT_TRUE(until([&] {
                return viewer->state == c.injectState && viewer->stateCount == c.injectStep &&
                       (c.injectState == seqCardViewer::STATE_EDIT || viewer->job.getState() == cJobDesc::STATE_DONE);
            }));
            control(c.failure);
        }
        if (c.save) {
            moveTo("Basic.nAvatarType");
            start();
            frame(press(IN_UP));
            frame({});
            start();
            moveTo("* SAVE *");
            start();
        }
        ASSERT_TRUE(ended()) << viewer->failure;
        EXPECT_NE(std::string(viewer->failure).find(c.shown), std::string::npos) << viewer->failure;
        EXPECT_EQ(file(name.c_str()), before) << "the card file byte for byte";
        const std::vector<std::string> commands = unit.daemon->commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().substr(0, 8), "cmd 0x8a") << "ended at the eject";
    }
}

// Without a card interface, or with one whose unit is off, nothing is queued: the viewer shows
// the refusal and ends instead of waiting for ever or taking a refused request for done.
TEST(CardViewerNoUnit, EndsWhenItsRequestsAreRefused)
{
    for (const bool withInterface : {false, true}) {
        SCOPED_TRACE(withInterface ? "disabled interface" : "no interface");
        cRealCardIF disabled; // never initialised: its unit is off
        cCardIF::pInstance = withInterface ? &disabled : nullptr;
        seqCardViewer viewer;
        cUi ui;
        cUi::pInstance = &ui;
        for (int i = 0; i < 20; ++i)
            viewer.stubTick(nullptr);
        EXPECT_EQ(viewer.state, seqCardViewer::STATE_END);
        EXPECT_EQ(viewer.life, cSequence::LIFE_RUNNING) << "the failure stays until a key";
        ui._ulTrigger = cUi::KEY_EXIT;
        viewer.stubTick(nullptr);
        viewer.stubTick(nullptr);
        EXPECT_EQ(viewer.life, cSequence::LIFE_DEAD);
        cUi::pInstance = nullptr;
        EXPECT_NE(std::string(viewer.failure).find("eject refused"), std::string::npos) << viewer.failure;
        EXPECT_FALSE(viewer.imageWhole);
        cCardIF::pInstance = nullptr;
    }
}

TEST(CardViewerNoUnit, IsTheMenuRowCardViewer)
{
    const sDevTool* tool = DevToolRegistry::find(16);
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name, "seqCardViewer");
    std::unique_ptr<cSequence> made(DevToolRegistry::create(16));
    EXPECT_NE(dynamic_cast<seqCardViewer*>(made.get()), nullptr);
}

TEST_F(CardViewerUnit, EscapeGivesUpTheLoadThatWaitsForACard)
{
    ASSERT_TRUE(until([&] { return viewer->stateCount == 2; })) << viewer->failure;
    ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
    ui._ulTrigger = cUi::KEY_EXIT;
    frame({});
    ui._ulTrigger = 0;
    EXPECT_TRUE(viewer->loadCancelled);
    ASSERT_TRUE(ended()) << viewer->failure;
    EXPECT_NE(std::string(viewer->failure).find("load failed"), std::string::npos) << viewer->failure;
    EXPECT_FALSE(viewer->imageWhole);
    const std::vector<std::string> commands = unit.daemon->commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().substr(0, 8), "cmd 0x8a") << "ejected at the end";
}

TEST_F(CardViewerUnit, EscapeInTheEditCancelsWithoutWriting)
{
    const Bytes before = cardWith(kCARD_A, kSTAMP_A, 0x21, {{10, 0xF5}});
    insertWhenLoading("a.crd", before);
    ASSERT_TRUE(editing()) << viewer->failure;
    moveTo("Basic.nAvatarType");
    start();
    frame(press(IN_UP, IN_PUSH1));
    frame({});
    ASSERT_EQ(seqCardViewer::images().image[10], 0x05);
    ui._ulTrigger = cUi::KEY_EXIT;
    frame({});
    ui._ulTrigger = 0;
    ASSERT_TRUE(ended()) << viewer->failure;
    EXPECT_STREQ(viewer->failure, "");
    EXPECT_EQ(file("a.crd"), before) << "nothing written";
    for (const std::string& c : unit.daemon->commands())
        EXPECT_NE(c.substr(0, 8), "cmd 0x85") << "no write command";
}
