#pragma once
// The live race as the fuzz targets drive it: a description and a script of datagrams and
// in-shop events through the watcher and the live race's states 0 to 7, on the headless race
// with a straight course at index 0, a stepped frame clock and a monitor of the fuzzer's. Checked
// after every step that nothing broke, and at the end that the sequence ended by itself within
// its limits (3 s start wait, 10 s without a newer race time, 3 s after a goal), told the paired
// cabinet 3 exactly once and left no session behind. The drivers' avatars and team stickers are
// made from the description with the generated avatar files and sticker fonts (tools/gamedbgen):
// an avatar exactly when the first part id is not 0, a sticker only for layouts 1 to 5.
//
// Script, after the description: steps of a u16 length (little-endian, at most 1,472), the
// datagram's bytes and one control byte: bits 0..2 frames of 16 ms after it (1 to 8), bit 3 the
// paired race's start notice, bit 4 its end notice, bit 5 the cast withdrawn, bit 6 the datagram
// from a stranger's address, bit 7 a signal of the parent (bits 3..5 as its number).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cRingQueueBuffer.h"
#include "app/cSequenceManager.h"
#include "car/cNetworkCar.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "net/cHostEntry.h"
#include "net/cStoreMonitor.h"
#include "player/cGameSession.h"
#include "player/cUserTeamStickerData.h"
#include "player/card/AvatarBuilder.h"
#include "player/database/cCourseDB.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "seq/replay/cLiveCharacter.h"
#include "seq/replay/cUDPVLWatcher.h"
#include "seq/replay/seqLiveRace.h"
#include "tests/app/PathFiles.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace live_race_fuzz {

using fuzzsupport::check;

constexpr uint32_t kPAIR = cHostEntry::kLOOPBACK;
constexpr uint32_t kSTRANGER = 0x7F000002u;
// Frames after the script within which every live race has ended by itself.
constexpr int kDRAIN_FRAMES = 1200;

class Monitor : public cStoreMonitor
{
public:
    Monitor() { pair.init(), pair.nAddress = kPAIR; }
    int initialize() override { return 0; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return &pair; }
    void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) override { sent.push_back(uint32_t(code)); }
    sHostStatus pair;
    std::vector<uint32_t> sent;
};

class Parent : public cSequence
{
public:
    int ended = 0;
    long result = -1;
    void childTerminationHandler(long, long code) override { ++ended, result = code; }
    void makeName() override { setName("FuzzParent"); }
};

inline uint32_t s_clock = 100000;

// Once per process: the race frame, the course database and the clocks.
inline void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzsupport::startObjectSystem();
    installRaceFrame();
    race_ctx::systemTime = [] { return s_clock; };
    race_ctx::microTime = [] { return int64_t(s_clock) * 1000; };
    static cCourseDB db;
    std::vector<PATH_VERTEX> road;
    for (int i = 0; i < 200; ++i)
        road.push_back(path_files::vertex(2.0f * float(i), 0.0f, 0.0f));
    // The course's path file, in a folder of its own that goes when the run ends.
    static const std::string path = fuzzsupport::scratchFolder("live_fuzz") + "/course.pth";
    const path_files::Bytes file = path_files::pathFile('P', road);
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    cCourseData record;
    record.number = 0;
    std::snprintf(record.sectionName, sizeof record.sectionName, "%s", "RACE");
    std::snprintf(record.centerPath, sizeof record.centerPath, "%s", path.c_str());
    std::snprintf(record.recordPath, sizeof record.recordPath, "%s", path.c_str());
    record.checkpointCount = 2;
    record.checkpoints[0] = 10.0f;
    record.checkpoints[1] = 150.0f;
    db.records.push_back(record);
    db.count = 1;
    cCourseDB::_pInstance = &db;
    seqLiveRace::setReceivePort(0);
    // The avatar files and the sticker fonts below a folder of their own.
    const std::string folder = fuzzsupport::scratchFolder("live_fuzz_avatars");
    check(!folder.empty());
    std::vector<gamedbgen::File> files = gamedbgen::avatarFiles();
    for (gamedbgen::File& font : gamedbgen::stickerFonts())
        files.push_back({"data/" + font.path, std::move(font.bytes)});
    for (const gamedbgen::File& f : files) {
        const std::filesystem::path target = std::filesystem::path(folder) / f.path;
        std::filesystem::create_directories(target.parent_path());
        FILE* out = std::fopen(target.c_str(), "wb");
        check(out != nullptr);
        check(std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size());
        std::fclose(out);
    }
    avatar::setFolder((folder + "/AVATAR").c_str());
    cUserTeamSticker::setFontFolder(folder.c_str());
}

// A loaded driver shows what its description holds, and nothing more.
inline void checkDriver(cLiveCharacter& driver)
{
    check((driver.getAvatarTexture() != nullptr) == (driver.record.avatarParts[0] != 0));
    const int16_t layout = driver.stickerData.layout;
    if (layout < 1 || layout > 5)
        check(driver.getTeamStickerTexture() == nullptr);
}

inline void run(const cNetLiveRaceInfo& info, const uint8_t* script, size_t size)
{
    setUp();
    cTimer timer;
    cSequenceManager manager;
    Monitor monitor;
    monitor.nLiveCastRole = cStoreMonitor::LIVECAST_VIEWER;
    monitor.setLiveRaceInfo(info);
    cSequenceManager::_pInstance = &manager;
    cTimer::_pInstance = &timer;
    cStoreMonitor::_pInstance = &monitor;
    auto frame = [&] {
        s_clock += 16;
        cTimer::advanceFrame(s_clock);
        manager.routine(false);
    };
    auto* parent = new Parent;
    const int32_t parentSlot = manager.regist(parent, -1);
    frame();
    auto* live = new seqLiveRace;
    manager.regist(live, parentSlot);
    std::vector<long> signals;
    size_t at = 0;
    while (at + 2 <= size && parent->ended == 0) {
        size_t length = size_t(script[at] | script[at + 1] << 8) % 1473;
        at += 2;
        length = std::min(length, size - at);
        const uint8_t* bytes = script + at;
        at += length;
        const uint8_t control = at < size ? script[at++] : 0;
        if (live->watcher != nullptr) {
            const uint32_t field = length >= 4 ? nuvo::loadLE<uint16_t>(bytes + 2) : 0;
            const uint32_t from = (control & 0x40) != 0 ? kSTRANGER : kPAIR;
            const int32_t cars = live->watcher->carCount.load();
            const bool taken = live->watcher->take(bytes, long(length), field, __builtin_bswap32(from));
            check(!taken || (from == kPAIR && length == 152 && field == 152));
            if (taken)
                check(live->watcher->lastRaceTime.load() == nuvo::loadLE<int32_t>(bytes + 16));
            for (int32_t i = 0; i < cars && i < 2; ++i)
                if (live->cars[i] != nullptr)
                    check(live->cars[i]->getFrameCount() <= cLiveNetCar::kRING);
        }
        if ((control & 0x80) != 0) {
            const long number = (control >> 3) & 7;
            signals.push_back(number);
            manager.relaySignal(parentSlot, parentSlot, number, nullptr);
        } else {
            if ((control & 0x08) != 0)
                monitor.bLiveCasting = true;
            if ((control & 0x10) != 0)
                monitor.bLiveCasting = false;
            if ((control & 0x20) != 0)
                monitor.nLiveCastRole = cStoreMonitor::LIVECAST_NONE;
        }
        for (int n = control & 7; n >= 0 && parent->ended == 0; --n)
            frame();
        if (parent->ended == 0)
            for (cLiveCharacter* driver : live->drivers)
                if (driver != nullptr)
                    checkDriver(*driver);
    }
    for (int i = 0; i < kDRAIN_FRAMES && parent->ended == 0; ++i)
        frame();
    check(parent->ended == 1);
    const bool signalled = parent->result != 0
                           && std::find(signals.begin(), signals.end(), parent->result) != signals.end()
                           && parent->result != seqLiveRace::kSIGNAL_LIVE;
    check(parent->result == 0 || signalled);
    check(!monitor.sent.empty() && monitor.sent.back() == LIVECAST_VIEWER_STOPPED);
    check(std::count(monitor.sent.begin(), monitor.sent.end(), uint32_t(LIVECAST_VIEWER_STOPPED)) == 1);
    check(std::count(monitor.sent.begin(), monitor.sent.end(), uint32_t(LIVECAST_VIEWER_READY)) <= 1);
    check(cGameSession::_pInstance == nullptr);
    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    cStoreMonitor::_pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cTimer::_pInstance = nullptr;
}

} // namespace live_race_fuzz
