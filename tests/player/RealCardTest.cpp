// The real card interface on real job threads against keshdaemon, the card unit daemon's
// stand-in, running as a second process on a temporary card folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CardTestSupport.h"
#include "DatabaseTestSupport.h"
#include "KeshDaemonProcess.h"
#include "app/CardNumber.h"
#include "app/cJobThread.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cSystem.h"
#include "platform/cardunit/CardFileRecord.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cPrintImage.h"
#include "player/card/cRealCardIF.h"
#include "player/card/platform/linux/zmSharedMem.h"
#include "player/card/sKeshLib.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace real_card_test {

using kesh_test::DaemonProcess;
typedef std::vector<uint8_t> Bytes;

using cardtest::get16;
using cardtest::get32;
using cardtest::readFile;
using cardtest::writeFile;
using dbtest::TempFolder;

// A card file: header fields, then an image of a byte pattern with its CRCs.
Bytes cardFile(uint32_t id, uint16_t writesLeft, uint32_t stamp, uint32_t flags)
{
    Bytes b(sCardFileHeader::kFILE_SIZE, 0);
    sCardFileHeader h;
    h.cardId = id;
    h.updateStamp = stamp;
    h.writesLeft = writesLeft;
    h.generation = 3;
    h.flagWord = flags;
    h.store(b.data());
    for (size_t i = 0; i < 1808; ++i)
        b[20 + i] = uint8_t(i * 7 + 3);
    cCardIF::CalcAllCRC(&b[20]);
    return b;
}

// The machine services with a cleared bookkeeping record while the object lives.
class ScopedMachine
{
public:
    ScopedMachine() : saved(cSystem::_pInstance)
    {
        machine.getBookKeeping()->attach(nullptr, &machine.getMutex());
        cSystem::_pInstance = &machine;
    }
    ~ScopedMachine() { cSystem::_pInstance = saved; }
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;
    cCardBackup& store() { return *machine.getCardBackup(); }
    int cardsPrinted() { return machine.getBookKeeping()->getCardPrinted(); }

private:
    cSystem machine;
    cSystem* saved;
};

// The picture the daemon would print of `exported` (400 rows of 70 bytes, dot x in bit x mod 8)
// through the given areas, in the daemon's PBM row order (dot x in bit 7 - x mod 8).
Bytes printedAreas(const uint8_t* exported, const std::vector<cPrintImage::sArea>& areas)
{
    Bytes canvas(70 * 400, 0);
    for (const cPrintImage::sArea& a : areas) {
        const int line = 399 - a.y - a.h; // the area's first line in the unit's frame
        for (int u = line; u < line + a.h; ++u) {
            const int row = 399 - u;
            for (int x = a.x; x < a.x + a.w; ++x) {
                const bool ink = (exported[size_t(row) * 70 + size_t(x / 8)] >> (x % 8)) & 1;
                if (ink)
                    canvas[size_t(row) * 70 + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
    }
    return canvas;
}

std::vector<cPrintImage::sArea> faceAreas(bool withExpireCount)
{
    std::vector<cPrintImage::sArea> areas;
    const int last = cPrintImage::getImageAreaNum(withExpireCount);
    for (int i = 0; i <= last; ++i) {
        int x, y, w, h;
        cPrintImage::getImageArea(i, x, y, w, h, withExpireCount);
        areas.push_back({x, y, w, h});
    }
    return areas;
}

// The fixed card face the golden picture shows.
template <class Face>
void drawFixedFace(Face& face)
{
    static Bytes avatar;
    if (avatar.empty()) {
        avatar.resize(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                avatar[size_t(y) * 256 + size_t(x)] = uint8_t((x * 3 + y * 5) & 0xFF);
    }
    face.setUserName("DRIVER");
    face.setIssuerName("SHOP 12");
    face.setCharaID(1234);
    face.setHomeArea("WEST");
    face.setClass(5);
    face.setOccupiedFlag(0x15);
    face.setAroundCounts(7);
    face.setAvatar(avatar.data());
    face.setExpireCount(3);
}

// cPrintImage under the card interface's setter names, for the test's own export.
struct FaceOfPrintImage
{
    cPrintImage& image;
    void setUserName(const char* t) { image.setUserName(reinterpret_cast<const unsigned char*>(t)); }
    void setIssuerName(const char* t) { image.setIssuer(reinterpret_cast<const unsigned char*>(t)); }
    void setCharaID(int) { image.setLicenseID(reinterpret_cast<const unsigned char*>(kLicence)); }
    void setHomeArea(const char* t) { image.setHomeArea(reinterpret_cast<const unsigned char*>(t)); }
    void setClass(int c) { image.setClass(c); }
    void setOccupiedFlag(unsigned long b) { image.setOccupiedArea(b); }
    void setAroundCounts(int n) { image.setAroundNum(n); }
    void setAvatar(const unsigned char* a) { image.setAvatarImage(a); }
    void setExpireCount(int n) { image.setExpireCount(n); }
    static inline char kLicence[16] = "";
};

class RealCard : public ::testing::Test
{
protected:
    TempFolder folder;
    TempFolder fonts;
    cJobThread jobs;
    std::unique_ptr<DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        for (const gamedbgen::File& font : gamedbgen::printerFonts())
            writeFile(fonts.file(std::filesystem::path(font.path).filename().string()),
                      Bytes(font.bytes.begin(), font.bytes.end()));
        cPrintImage::setFontFiles(fonts.file("MAVOGOTHIC.22.FON").c_str(),
                                  fonts.file("MAVOGOTHIC.38.FON").c_str());
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        daemon = std::make_unique<DaemonProcess>(folder.path);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        cRealCardIF::setDeadlineScale(1.0);
    }

    void TearDown() override
    {
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        card.reset();
        cJobThread::_pInstance = nullptr;
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        cRealCardIF::setDeadlineScale(1.0);
        cPrintImage::setFontFiles(nullptr, nullptr);
    }

    void start()
    {
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        ASSERT_EQ(card->unitEnabled, 1);
        for (int frame = 0; frame < 20000; ++frame) {
            if (card->initPolling(0) == 1)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        FAIL() << "start-up polling did not finish";
    }

    static bool finish(cJobDesc& job, int ms = 20000)
    {
        for (int i = 0; i < ms * 2; ++i) {
            if (job.getState() == cJobDesc::STATE_DONE)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    template <class Request>
    int32_t run(Request request, void* buffer = nullptr)
    {
        cJobDesc job;
        job.buffer = buffer;
        request(*card, job);
        EXPECT_TRUE(finish(job)) << "the job did not end";
        return cCardIF::jobResult(&job);
    }

    int32_t load()
    {
        return run([](cRealCardIF& c, cJobDesc& j) { c.reqLoad(&j); });
    }
    int32_t read(cCardIF::DATA_ACCESS_REGION region, uint8_t* buffer)
    {
        return run([region](cRealCardIF& c, cJobDesc& j) { c.reqRead(&j, region); }, buffer);
    }
    int32_t write(uint8_t* image, unsigned long flags)
    {
        return run([flags](cRealCardIF& c, cJobDesc& j) { c.reqWrite(&j, flags); }, image);
    }
    int32_t eject()
    {
        return run([](cRealCardIF& c, cJobDesc& j) { c.reqEject(&j); });
    }
    int32_t drawout()
    {
        return run([](cRealCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    }
    int32_t print(bool withExpire)
    {
        return run([withExpire](cRealCardIF& c, cJobDesc& j) { c.reqPrint(&j, withExpire); });
    }

    // A card file in the folder, inserted and loaded.
    void insertCard(const std::string& name, const Bytes& file)
    {
        writeFile(folder.file(name), file);
        daemon->send("insert " + name);
        ASSERT_EQ(load(), cCardIF::RESULT_OK);
        ASSERT_EQ(card->cardState, cCardIF::CARD_TAKEN_IN);
    }

    std::string onlyFile(const std::string& prefix)
    {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0)
                found = name;
        }
        return found;
    }
};

int32_t resultOf(const cJobDesc& job)
{
    return cCardIF::jobResult(&job);
}

TEST_F(RealCard, ANewCardIsDrawnOutWrittenPrintedAndEjected)
{
    ScopedMachine machine;
    start();
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    EXPECT_TRUE(card->isCardIFAlive());
    EXPECT_FALSE(card->isInserted());

    ASSERT_EQ(drawout(), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NEW);
    EXPECT_TRUE(card->isInserted());
    const std::string name = onlyFile("unit");
    ASSERT_FALSE(name.empty());
    const Bytes blank = readFile(folder.file(name));
    ASSERT_EQ(blank.size(), 1828u);
    EXPECT_EQ(card->getCardID(), int(get32(blank, 0)));
    EXPECT_EQ(card->getLeftCount(), 165) << "counter 3 at 65535";

    // The first image, whole, without stamp and flag word (flags 17).
    Bytes image(1808);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i ^ 0x5A);
    ASSERT_EQ(write(image.data(), 17), cCardIF::RESULT_OK);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    const Bytes written = readFile(folder.file(name));
    ASSERT_EQ(written.size(), 1828u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), written.begin() + 20))
        << "the image with its CRCs computed before the write";
    EXPECT_EQ(cCardIF::CheckAllCRC(&written[20]), 0u);
    sCardResidentsArray residents;
    EXPECT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 0)
        << "flags with bit 4 store nothing";

    // The face, printed area by area with the writes-left badge.
    card->clearBmp();
    drawFixedFace(*card);
    ASSERT_EQ(print(true), cCardIF::RESULT_OK);
    EXPECT_EQ(cCardIF::_printer_progress, 1000);
    EXPECT_EQ(machine.cardsPrinted(), 1);
    const std::string picture = "print-" + std::to_string(get32(blank, 0)) + "-1.pbm";
    const Bytes printed = readFile(folder.file(picture));
    ASSERT_EQ(printed.size(), 11u + 70u * 400u) << picture;
    EXPECT_EQ(std::string(printed.begin(), printed.begin() + 11), "P4\n556 400\n");

    // The test's own export of the same face, seen through the same areas.
    cPrintImage own;
    std::snprintf(FaceOfPrintImage::kLicence, sizeof FaceOfPrintImage::kLicence, "4%010d",
                  shuffle7(1234));
    FaceOfPrintImage face{own};
    drawFixedFace(face);
    std::unique_ptr<uint8_t[]> exported = own.exportImage();
    ASSERT_TRUE(exported);
    const Bytes expected = printedAreas(exported.get(), faceAreas(true));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), printed.begin() + 11))
        << "the printed areas equal the face";
    size_t ink = 0;
    for (uint8_t b : expected)
        ink += size_t(__builtin_popcount(b));
    EXPECT_GT(ink, 5000u) << "the face is not blank";

    // The golden picture of this fixed face.
    const std::string golden =
        std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/data/card_face.pbm";
    if (std::getenv("RC_WRITE_GOLDEN") != nullptr)
        writeFile(golden, printed);
    EXPECT_EQ(readFile(golden), printed) << golden;

    ASSERT_EQ(eject(), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);
    EXPECT_FALSE(card->isInserted());

    const std::vector<std::string> commands = daemon->commands();
    std::vector<std::string> codes;
    for (const std::string& c : commands)
        codes.push_back(c.substr(4, 4));
    const std::vector<std::string> wanted = {"0x10", "0x14", "0x8a", "0x8c", "0x85", "0x16",
                                             "0x16", "0x16", "0x16", "0x16", "0x16", "0x16",
                                             "0x16", "0x16", "0x16", "0x8a"};
    EXPECT_EQ(codes, wanted);
    ASSERT_EQ(commands.size(), wanted.size());
    EXPECT_EQ(commands[4], "cmd 0x85 arg 0x00e20000 ret 0x00") << "226 units from 0";
    EXPECT_EQ(commands[5].substr(0, 24), "cmd 0x16 arg 0x00000001 ") << "first area";
    EXPECT_EQ(commands[14].substr(0, 24), "cmd 0x16 arg 0x00000002 ") << "last area";
}

TEST_F(RealCard, AnInsertedCardIsLoadedReadWrittenAndVoided)
{
    ScopedMachine machine;
    start();
    const Bytes file = cardFile(0x1234567, 0xFFFF, 0x51, 0x00030000);
    insertCard("mine.crd", file);
    EXPECT_EQ(card->updateStamp, 0x51u);
    EXPECT_EQ(card->flagWord, 0x00030000u);
    EXPECT_EQ(card->generation, 3u);
    EXPECT_EQ(card->getCardID(), 0x1234567);

    // Region 2 (the basic region with the wrong-side check), then region 1.
    Bytes basic(176, 0xEE), extra(1632, 0xEE);
    ASSERT_EQ(read(cCardIF::REGION_BASIC_CHECK, basic.data()), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_LICENCE);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    ASSERT_EQ(read(cCardIF::REGION_EXTRA, extra.data()), cCardIF::RESULT_OK);
    Bytes both = basic;
    both.insert(both.end(), extra.begin(), extra.end());
    EXPECT_TRUE(std::equal(both.begin(), both.end(), file.begin() + 20))
        << "the two regions unpack to the card file's image";

    // A regular update that counts a write: bytes 80 onward, option bit 1.
    both[100] = 0x77;
    card->updateStamp = 0x52;
    ASSERT_EQ(write(both.data(), 4), cCardIF::RESULT_OK);
    Bytes after = readFile(folder.file("mine.crd"));
    EXPECT_EQ(get16(after, 8), sCardFileHeader::kCOUNTED) << "a counted write";
    EXPECT_EQ(get32(after, 4), 0x52u) << "the interface's stamp went with the write";
    EXPECT_EQ(after[20 + 100], 0x77);
    EXPECT_EQ(card->getLeftCount(), 150);
    sCardResidentsArray residents;
    EXPECT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 0)
        << "the good reply took the image out of the save-failure store";

    // Void, then the void stamp.
    ASSERT_EQ(run([](cRealCardIF& c, cJobDesc& j) { c.reqVoidCard(&j); }), cCardIF::RESULT_OK);
    after = readFile(folder.file("mine.crd"));
    EXPECT_EQ(get16(after, 12), 1) << "void marker";
    ASSERT_EQ(run([](cRealCardIF& c, cJobDesc& j) { c.reqVoidCard(&j); }), cCardIF::RESULT_OK)
        << "0x91 (already void) counts as success";
    card->setVoidStamp();
    ASSERT_EQ(run([](cRealCardIF& c, cJobDesc& j) { c.reqVoidStamp(&j); }), cCardIF::RESULT_OK);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    ASSERT_EQ(eject(), cCardIF::RESULT_OK);

    const std::vector<std::string> commands = daemon->commands();
    std::vector<std::string> tail;
    for (size_t i = commands.size() >= 9 ? commands.size() - 9 : 0; i < commands.size(); ++i)
        tail.push_back(commands[i].substr(0, 23));
    const std::vector<std::string> wanted = {
        "cmd 0x82 arg 0x00000000", "cmd 0x84 arg 0x00000001", "cmd 0x84 arg 0x00003ffe",
        "cmd 0x85 arg 0x00d80a02", "cmd 0x87 arg 0x00000000", "cmd 0x87 arg 0x00000000",
        "cmd 0x14 arg 0x00000001", "cmd 0x16 arg 0x00000003", "cmd 0x14 arg 0x00000000"};
    std::vector<std::string> tailBeforeEject(tail.begin(), tail.end());
    ASSERT_GE(commands.size(), 10u);
    EXPECT_EQ(commands.back().substr(0, 8), "cmd 0x8a");
    tailBeforeEject.clear();
    for (size_t i = commands.size() - 10; i + 1 < commands.size(); ++i)
        tailBeforeEject.push_back(commands[i].substr(0, 23));
    EXPECT_EQ(tailBeforeEject, wanted);
    const std::string stamp = "print-" + std::to_string(0x1234567) + "-1.pbm";
    EXPECT_FALSE(readFile(folder.file(stamp)).empty()) << "the void stamp was printed";
}

TEST_F(RealCard, AnInterimCardIsMadeAndMarked)
{
    ScopedMachine machine;
    start();
    ASSERT_EQ(drawout(), cCardIF::RESULT_OK);
    ASSERT_EQ(run([](cRealCardIF& c, cJobDesc& j) { c.reqCreateInterim(&j); }),
              cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_INTERIM);
    card->setInterimCard();
    ASSERT_EQ(run([](cRealCardIF& c, cJobDesc& j) { c.reqPrintInterim(&j); }),
              cCardIF::RESULT_OK);
    EXPECT_EQ(cCardIF::_printer_progress, 1000);
    const std::string name = onlyFile("unit");
    const Bytes file = readFile(folder.file(name));
    EXPECT_NE(get16(file, 10), 0) << "interim marker";
    const Bytes printed = readFile(folder.file("print-" + std::to_string(get32(file, 0)) + "-1.pbm"));
    ASSERT_EQ(printed.size(), 11u + 28000u);
    cPrintImage own;
    own.setInterimCard();
    std::unique_ptr<uint8_t[]> exported = own.exportImage();
    const Bytes expected = printedAreas(exported.get(), {cPrintImage::kINTERIM_AREA});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), printed.begin() + 11));
    ASSERT_EQ(eject(), cCardIF::RESULT_OK);
}

// A reply code the daemon gives in place of carrying a command out, and what the job makes of
// it.
struct Injection
{
    const char* command;
    const char* code;
    int job; // 0 read region 0, 1 read region 2, 2 read region 1, 3 eject, 4 print
    int32_t result;
    int32_t cardState; // -1: not checked
    int32_t errorNumber; // -1: not checked
};

TEST_F(RealCard, InjectedReplyCodesEndTheJobsAsTheUnitMeansThem)
{
    const Injection cases[] = {
        {"0x82", "0x92", 0, cCardIF::RESULT_NOT_POSTED, cCardIF::CARD_INTERRUPTED, -1},
        {"0x82", "0x91", 0, cCardIF::RESULT_READ_FAILED, cCardIF::CARD_VOID, -1},
        {"0x82", "0x85", 1, cCardIF::RESULT_READ_FAILED, cCardIF::CARD_UNKNOWN, 409},
        {"0x82", "0x85", 0, cCardIF::RESULT_READ_FAILED, cCardIF::CARD_LICENCE, -1},
        {"0x84", "0x95", 2, cCardIF::RESULT_NOT_CARRIED_OUT, -1, -1},
        {"0x84", "0x95", 0, cCardIF::RESULT_NOT_CARRIED_OUT, cCardIF::CARD_LICENCE, -1},
        {"0x8a", "0x81", 3, cCardIF::RESULT_NOT_READY, -1, -1},
        {"0x8a", "0x83", 3, cCardIF::RESULT_SHUTTER, -1, -1},
        {"0x16", "0x95", 4, cCardIF::RESULT_NOT_CARRIED_OUT, -1, -1},
        {"0x16", "0x81", 4, cCardIF::RESULT_NOT_READY, -1, -1},
        {"0x16", "0x83", 4, cCardIF::RESULT_SHUTTER, -1, -1},
    };
    start();
    insertCard("mine.crd", cardFile(77, 0xFFFF, 1, 0));
    for (const Injection& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " answered " + c.code + ", job " +
                     std::to_string(c.job));
        daemon->commands(10);
        daemon->send(std::string("fail ") + c.command + " " + c.code);
        // Lets the control line arrive before the command.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Bytes buffer(1808, 0);
        int32_t result = 0;
        switch (c.job) {
        case 0: result = read(cCardIF::REGION_BASIC, buffer.data()); break;
        case 1: result = read(cCardIF::REGION_BASIC_CHECK, buffer.data()); break;
        case 2: result = read(cCardIF::REGION_EXTRA, buffer.data()); break;
        case 3: result = eject(); break;
        default: result = print(true); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
        if (c.cardState >= 0) {
            EXPECT_EQ(card->cardState, c.cardState);
        }
        if (c.errorNumber >= 0) {
            EXPECT_EQ(card->errorNumber, c.errorNumber);
        }
        if (c.job == 4) {
            EXPECT_EQ(card->printFailed, 1);
        }
        card->unitState = cCardIF::UNIT_READY;
        card->cardState = cCardIF::CARD_TAKEN_IN;
    }
}

TEST_F(RealCard, AFailedPrintAreaStillSendsTheRemainingAreas)
{
    start();
    insertCard("mine.crd", cardFile(78, 0xFFFF, 1, 0));
    daemon->commands(10);
    daemon->send("fail 0x16 0x81");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(print(false), cCardIF::RESULT_NOT_READY);
    int areas = 0;
    for (const std::string& line : daemon->commands())
        areas += line.compare(0, 8, "cmd 0x16") == 0;
    EXPECT_EQ(areas, 9) << "all nine areas went out";
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
    EXPECT_EQ(card->errorDetail, 0x00168100u)
        << "the failing first area's command and reply, not the eight good ones after it";
    EXPECT_EQ(card->errorNumber, 403);

    daemon->send("fail 0x16 0x95");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    card->unitState = cCardIF::UNIT_READY;
    EXPECT_EQ(print(false), cCardIF::RESULT_NOT_CARRIED_OUT);
    areas = 0;
    for (const std::string& line : daemon->commands())
        areas += line.compare(0, 8, "cmd 0x16") == 0;
    EXPECT_EQ(areas, 10) << "0x95 on the first area ends the job";
}

TEST_F(RealCard, SetCounterStepsCounterNAndReadsNoCounterOutsideZeroToThree)
{
    start();
    daemon->send("counter2 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(card->setCounter(2), 6);
    EXPECT_EQ(card->setCounter(6), 0) << "there is no counter 6";
    EXPECT_EQ(card->getCounter(2), 7) << "the post went out for counter 6 & 3";
    EXPECT_EQ(card->setCounter(-1), 0) << "there is no counter -1";
    EXPECT_EQ(card->errorDetail, 0x00470000u) << "the counter command's good reply";
    const std::vector<std::string> commands = daemon->commands();
    std::vector<std::string> posted;
    for (size_t i = commands.size() >= 3 ? commands.size() - 3 : 0; i < commands.size(); ++i)
        posted.push_back(commands[i].substr(0, 23));
    const std::vector<std::string> wanted = {"cmd 0x47 arg 0x00000002", "cmd 0x47 arg 0x00000002",
                                             "cmd 0x47 arg 0x00000003"};
    EXPECT_EQ(posted, wanted);
}

TEST_F(RealCard, AnEmptyStockerRefusesTheDrawOut)
{
    start();
    daemon->send("stock 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(card->isOutOfStock());
    EXPECT_EQ(drawout(), cCardIF::RESULT_OUT_OF_STOCK);
    EXPECT_EQ(card->errorNumber, 426);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);

    // With a card in the unit the request ends at once.
    card->unitState = cCardIF::UNIT_READY;
    card->cardState = cCardIF::CARD_LICENCE;
    EXPECT_EQ(drawout(), cCardIF::RESULT_WRONG_CARD_STATE);
    EXPECT_EQ(card->errorNumber, 421);
}

TEST_F(RealCard, TheSaveFailureStoreHoldsTheImageUntilTheWritesReply)
{
    ScopedMachine machine;
    start();
    insertCard("mine.crd", cardFile(0x2468, 0xFFFF, 9, 0));
    card->sessionUserId = 4321;
    Bytes image(1808);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 13);

    // The write stalls at the unit: the image is in the store while the reply is awaited.
    daemon->send("stall 0x85");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cJobDesc job;
    job.buffer = image.data();
    card->reqWrite(&job, 0);
    ASSERT_TRUE(daemon->waitFor("cmd 0x85", 5000));
    sCardResidentsArray residents;
    ASSERT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 1);
    EXPECT_EQ(residents.cardId[0], 0x2468u);
    EXPECT_EQ(residents.value[0], 4321u);
    Bytes kept(1808);
    uint32_t flag = 0, stamp = 0, generation = 0;
    ASSERT_TRUE(machine.store().checkOutAsSaveFailure(residents.slot[0], 0x2468, kept.data(),
                                                      kept.size(), flag, stamp, generation));
    EXPECT_EQ(kept, image) << "the image with its fresh CRCs";
    EXPECT_EQ(stamp, 9u);
    EXPECT_EQ(job.getState(), cJobDesc::STATE_RUNNING);

    // Cancelled: 0x95, not carried out; the copy stays.
    EXPECT_EQ(card->reqCancel(), 1);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NOT_CARRIED_OUT);
    EXPECT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 1);

    // A unit error keeps it too; a good write takes it out.
    daemon->send("fail 0x85 0x86");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    card->unitState = cCardIF::UNIT_READY;
    EXPECT_EQ(write(image.data(), 0), cCardIF::RESULT_WRITE_FAILED);
    EXPECT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 1);
    EXPECT_EQ(write(image.data(), 0), cCardIF::RESULT_OK);
    EXPECT_EQ(machine.store().getQueryResidentsAsSaveFailure(residents), 0);
}

// Whether `done` holds within `ms`, looked at every millisecond.
template <class Done>
bool within(int ms, Done done)
{
    for (int waited = 0; waited < ms; ++waited) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Running processes whose command line is the watcher's of `segment` (not a "keshdaemon", which
// the game's process scan would take for a daemon).
int watchersOf(int segment)
{
    const std::string wanted = std::string("cardunit-watch") + '\0' + "--watch" + '\0' +
                               std::to_string(segment) + '\0';
    int found = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9')
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        found += line == wanted;
    }
    return found;
}

TEST_F(RealCard, AHungDaemonEndsTheJobAtTheDeadline)
{
    start();
    insertCard("mine.crd", cardFile(5, 0xFFFF, 1, 0));
    EXPECT_TRUE(cRealCardIF::isDaemonEnable());
    ASSERT_EQ(kill(daemon->pid, SIGSTOP), 0); // alive by its bit, answering nothing
    cRealCardIF::setDeadlineScale(0.002); // 30 s become 60 ms
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(eject(), cCardIF::RESULT_NOT_ALIVE);
    const auto took = std::chrono::steady_clock::now() - begin;
    kill(daemon->pid, SIGCONT);
    EXPECT_EQ(card->errorNumber, 423);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
    EXPECT_GE(took, std::chrono::milliseconds(60));
}

TEST_F(RealCard, ADaemonKilledHardIsSeenDeadAndItsKeyServesTheNextStart)
{
    start();
    insertCard("mine.crd", cardFile(5, 0xFFFF, 1, 0));
    const int key = daemon->key;
    {
        DaemonProcess second(folder.path, key);
        EXPECT_FALSE(second.started) << "a second daemon on a served key";
        EXPECT_EQ(second.exitStatus(5000), 1);
    }
    EXPECT_TRUE(card->isCardIFAlive()) << "the refused start left the serving daemon's mailbox";
    ASSERT_EQ(eject(), cCardIF::RESULT_OK);
    const int segment = shmget(key_t(key), 0, 0);
    ASSERT_GE(segment, 0);
    EXPECT_TRUE(within(5000, [&] { return watchersOf(segment) == 1; }))
        << "the daemon's watcher runs under a name of its own";

    daemon->killHard();
    ASSERT_TRUE(within(5000, [&] { return !card->isCardIFAlive(); }))
        << "the alive bit outlived the daemon";
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(eject(), cCardIF::RESULT_NOT_ALIVE);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5))
        << "refused at once, not at the 30 s deadline";
    EXPECT_EQ(card->errorNumber, 423);
    EXPECT_TRUE(within(5000, [&] { return shmget(key_t(key), 0, 0) < 0; }))
        << "the killed daemon's segment is gone";
    EXPECT_TRUE(within(5000, [&] { return watchersOf(segment) == 0; }))
        << "the watcher ended after its work";

    // The game's next start finds no unit; the daemon's next start on the key serves it.
    card->terminate();
    card = std::make_unique<cRealCardIF>();
    card->initialize();
    EXPECT_EQ(card->unitEnabled, 0);
    card->terminate();
    daemon.reset(); // before the next start: it removes the segment of its key
    daemon = std::make_unique<DaemonProcess>(folder.path, key);
    ASSERT_TRUE(daemon->started) << "the next daemon on the key of a killed one";
    start();
    EXPECT_TRUE(card->isCardIFAlive());
    insertCard("mine.crd", cardFile(5, 0xFFFF, 1, 0));
    EXPECT_EQ(eject(), cCardIF::RESULT_OK);
}

TEST_F(RealCard, TerminateEndsAWaitingLoadAndTheTestPatternEndsOnCancel)
{
    start();
    cJobDesc job;
    card->reqLoad(&job);
    ASSERT_TRUE(daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
    card->terminate();
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NOT_CARRIED_OUT);
    EXPECT_EQ(_pSkesh, nullptr);

    start();
    daemon->send("insert pattern.crd");
    writeFile(folder.file("pattern.crd"), cardFile(6, 0xFFFF, 1, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cJobDesc test;
    card->reqTestCard(&test);
    ASSERT_TRUE(daemon->waitFor("cmd 0x85 arg 0x00e2000f", 10000)) << "a whole round ran";
    EXPECT_EQ(card->reqCancel(), 1);
    ASSERT_TRUE(finish(test));
    EXPECT_EQ(resultOf(test), cCardIF::RESULT_NOT_CARRIED_OUT);
    EXPECT_NE(onlyFile("print-6-"), "") << "the pattern was printed whole";
}

TEST_F(RealCard, WithoutAMailboxTheInterfaceIsDisabled)
{
    sKeshLib::setMailboxKey(daemon->key + 0x7F); // no segment there
    card = std::make_unique<cRealCardIF>();
    card->initialize();
    EXPECT_EQ(card->unitEnabled, 0);
    EXPECT_EQ(card->pollingStep, cCardIF::POLL_UNAVAILABLE);
    EXPECT_EQ(card->initPolling(0), 1);
    cJobDesc job;
    card->reqLoad(&job);
    EXPECT_EQ(job.getState(), cJobDesc::STATE_IDLE) << "nothing queued";
    EXPECT_EQ(card->reqCancel(), 0);
}

// The card interface against a mailbox the test answers by hand, for what the daemon's stand-in
// cannot do on cue: a good reply after which the mailbox stays locked, as while another poster
// holds the game's lock.
class HandMailbox : public ::testing::Test
{
protected:
    zmSharedMem segment;
    uint8_t* box = nullptr;
    cJobThread jobs;
    std::unique_ptr<cRealCardIF> card;
    std::thread unit;
    std::atomic<bool> stop{false};
    std::atomic<int> lockAfter{-1}; // the command after whose reply the game's lock stays taken

    void SetUp() override
    {
        const int key = 0x4D000000 | int(getpid() & 0xFFFFF);
        box = static_cast<uint8_t*>(segment.create(key, cardunit::kMAILBOX_SIZE));
        ASSERT_NE(box, nullptr);
        std::memset(box, 0, cardunit::kMAILBOX_SIZE);
        box[cardunit::MB_STATUS] = cardunit::STATUS_ALIVE | cardunit::STATUS_INSERTED;
        for (uint32_t i = 0; i < cardunit::kCARD_DATA_SIZE; ++i)
            box[cardunit::MB_CARD_DATA + i] = uint8_t(i * 5 + 1);
        // The daemon's first sequence is read here, before the thread starts: a thread that
        // started late would take the game's first command for one it had already answered.
        const uint16_t firstSequence = cardunit::loadSequence(box);
        unit = std::thread([this, firstSequence] { serve(firstSequence); });
        jobs.initialize(1);
        cJobThread::_pInstance = &jobs;
        sKeshLib::setMailboxKey(key);
        card = std::make_unique<cRealCardIF>();
        card->initialize();
        ASSERT_EQ(card->unitEnabled, 1);
        card->unitState = cCardIF::UNIT_READY;
        card->cardState = cCardIF::CARD_TAKEN_IN;
    }

    void TearDown() override
    {
        if (card)
            card->terminate();
        card.reset();
        cJobThread::_pInstance = nullptr;
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        stop = true;
        if (unit.joinable())
            unit.join();
    }

    // The daemon's half of the handshake; every command done.
    void serve(uint16_t seen)
    {
        while (!stop) {
            if (cardunit::loadSequence(box) == seen ||
                !cardunit::takeControlBit(box, cardunit::CONTROL_DAEMON_BUSY,
                                          cardunit::CONTROL_GAME_LOCK)) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const int command = box[cardunit::MB_COMMAND];
            box[cardunit::MB_RETURN_CODE] = cardunit::RET_DONE;
            box[cardunit::MB_SUB_CODE] = 0;
            if (command == lockAfter)
                cardunit::raiseControlBit(box, cardunit::CONTROL_GAME_LOCK);
            seen = uint16_t(cardunit::loadSequence(box) + 1);
            cardunit::storeSequence(box, seen);
            cardunit::dropControlBit(box, cardunit::CONTROL_DAEMON_BUSY);
        }
    }

    int32_t read(cCardIF::DATA_ACCESS_REGION region, uint8_t* buffer)
    {
        cJobDesc job;
        job.buffer = buffer;
        card->reqRead(&job, region);
        for (int i = 0; i < 20000 && job.getState() != cJobDesc::STATE_DONE; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        EXPECT_EQ(job.getState(), cJobDesc::STATE_DONE) << "the job did not end";
        return cCardIF::jobResult(&job);
    }
};

TEST_F(HandMailbox, AReadWhoseCopyTheClientRefusesFails)
{
    for (const cCardIF::DATA_ACCESS_REGION region :
         {cCardIF::REGION_BASIC, cCardIF::REGION_BASIC_CHECK, cCardIF::REGION_EXTRA}) {
        SCOPED_TRACE("region " + std::to_string(int(region)));
        const uint32_t offset = cCardIF::getDataOffset(region);
        Bytes buffer(cCardIF::getDataSize(region), 0xEE);
        lockAfter = cardunit::CMD_READ;
        EXPECT_EQ(read(region, buffer.data()), cCardIF::RESULT_READ_FAILED);
        EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
        EXPECT_EQ(buffer, Bytes(buffer.size(), 0xEE)) << "nothing was copied";

        lockAfter = -1;
        cardunit::dropControlBit(box, cardunit::CONTROL_GAME_LOCK);
        card->unitState = cCardIF::UNIT_READY;
        card->cardState = cCardIF::CARD_TAKEN_IN;
        EXPECT_EQ(read(region, buffer.data()), cCardIF::RESULT_OK);
        EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
        Bytes data(buffer.size());
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t((offset + i) * 5 + 1);
        EXPECT_EQ(buffer, data) << "an unlocked mailbox gives the card's data";
    }
}

TEST(DaemonScan, TheProcessScanFindsTheDaemonByItsCommandLine)
{
    TempFolder proc;
    std::filesystem::create_directories(proc.file("17"));
    std::filesystem::create_directories(proc.file("self"));
    const char other[] = "/usr/bin/other\0--x";
    writeFile(proc.file("17/cmdline"), Bytes(other, other + sizeof other));
    cRealCardIF::setProcFolder(proc.path.c_str());
    EXPECT_FALSE(cRealCardIF::isDaemonEnable());
    std::filesystem::create_directories(proc.file("23"));
    const char daemon[] = "/opt/unit/bin/keshdaemon\0--folder\0cards";
    writeFile(proc.file("23/cmdline"), Bytes(daemon, daemon + sizeof daemon));
    EXPECT_TRUE(cRealCardIF::isDaemonEnable());
    cRealCardIF::setProcFolder(nullptr);
}

} // namespace real_card_test
