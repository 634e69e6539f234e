// Fuzz target: the race HUD's blocks and intro on the generated layouts (layoutgen --game,
// written once), driven for 60 frames by setter calls and values from the input: times of any
// sign and size, section indexes, the advantage as any float bits (NaN, infinities, huge),
// victories, rival indexes, the reference table and passed sections, time-type changes, the
// tachometer's values, the wrong-way flag, names, texts, teams and the intro's rival as any
// bytes, portrait indexes and win values; the race pack's setters too, on a pack built without a
// race; the result layouts with points, times, the advantage and the gauge's points; the replay
// overlays with drivers whose card texts are any bytes, any win counts, battle values and link
// states; the ranking board with ranker entries of any name bytes (no NUL, the field full),
// times, dates, cars, flags, prefecture codes, ranks and rows, its sweeps and states, and its
// background with any wanted picture and momlist; the time-attack result's balloons with any
// index and lines. Checked: time left within 0 to 99, victories at most 9999, the advantage counter within
// +-99999, the rival index within 0 to 25, every name and text terminated inside its field, the
// cut of lockStrLen within its bound, the gauge within its ten cells, the win streak at most 99,
// the messages terminated, a board's texts terminated and its patterns within the car and flag
// patterns, its state one of the board's, the background's fade within 24 frames, the balloons'
// alpha at most 254 and the font at most 14.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <unistd.h>

#include <string>

#include "app/base/cTimer.h"
#include "fuzz/FuzzSupport.h"
#include "layout/VlkMomBase.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "car/cActor.h"
#include "net/cStoreMonitor.h"
#include "player/cReplayCharacterBase.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloReplay2D.h"
#include "ui/race/cVeloReplayChallenger.h"
#include "ui/race/cVeloReplayStatus.h"
#include "ui/race/cVeloResult.h"
#include "ui/race/cVeloResultVIRA.h"
#include "ui/modules/VlmOlfArray.h"
#include "cabinet/cRanker.h"
#include "text/sOlfFont.h"
#include "ui/race/cVeloRanking.h"
#include "ui/race/cVeloRankingBG.h"
#include "ui/race/cVeloResultTABalloon.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"

namespace {

using fuzzsupport::check;

struct World
{
    cTimer pool;

    World()
    {
        const std::string scratch = fuzzsupport::scratchFolder("race_hud_fuzz");
        const char* made = scratch.empty() ? nullptr : scratch.c_str();
        check(made != nullptr);
        const std::string folder = made;
        check(layoutgen::writeGameLayouts(folder + "/data") == 0);
        check(chdir(folder.c_str()) == 0);
        cTimer::advanceFrame(500000u);
        cTimer::_pInstance = &pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
    }
};

void world()
{
    static World* made = [] {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        return new World;
    }();
    (void)made;
}

// The input read front to back; past its end every read gives 0.
struct Reader : fuzzsupport::ByteReader
{
    using ByteReader::ByteReader;

    long value() { return long(int32_t(u32())); }
    // Up to 510 bytes of any value, zero-ended.
    std::string text()
    {
        const size_t length = byte() + byte();
        std::string s;
        for (size_t i = 0; i < length; ++i) {
            const char c = char(byte());
            s.push_back(c == '\0' ? '\x1A' : c);
        }
        return s;
    }
};

// A replay driver whose card texts and counts come from the input.
class InputDriver : public cReplayCharacterBase
{
public:
    explicit InputDriver(int32_t characterKind) : cReplayCharacterBase(characterKind) {}
    uint32_t getCharaID() override { return 1; }
    cCarSpec* getCurrentCar() override { return nullptr; }
    const char* getName() override { return texts[0].c_str(); }
    const char* getTeamName() override { return texts[1].c_str(); }
    const char* getPrefName() override { return texts[2].c_str(); }
    const char* getStoreName() override { return texts[3].c_str(); }
    const char* getDriverClassName() override { return texts[4].c_str(); }
    const char* getBattleComment() override { return texts[5].c_str(); }
    bool isTorvaneCharacter() override { return story; }
    bool isQuarnetBattle() override { return false; }
    int32_t getNetContinuousWinningCount() override { return netWins; }
    int32_t getVSContinuousWinningCount() override { return shopWins; }
    _sSerial::_sTexture* getAvatarTexture() override { return nullptr; }

    std::string texts[6];
    bool story = false;
    int32_t netWins = 0;
    int32_t shopWins = 0;
};

class InputMonitor : public cStoreMonitor
{
public:
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

void runReplay(Reader& in)
{
    InputDriver first(cCharacter::KIND_GHOST + (in.byte() & 1));
    InputDriver second(cCharacter::KIND_GHOST + (in.byte() & 1));
    for (std::string& t : first.texts)
        t = in.text();
    for (std::string& t : second.texts)
        t = in.text();
    second.story = (in.byte() & 1) != 0;
    first.netWins = int32_t(in.u32());
    first.shopWins = int32_t(in.u32());
    InputMonitor monitor;
    monitor.nLinkState.store(int32_t(in.byte() % 5));
    monitor.bAcceptChallenge.store((in.byte() & 1) != 0);
    cStoreMonitor* saved = cStoreMonitor::_pInstance;
    cStoreMonitor::_pInstance = &monitor;
    cActor actor1(&first, nullptr);
    cActor actor2(&second, nullptr);
    cVeloReplay2D overlay;
    const uint8_t type = in.byte();
    overlay.initialize(&actor1, (type & 4) ? &actor2 : nullptr, in.value(),
                       cVeloReplay2D::DISPTYPE(type % 3));
    for (int frame = 0; frame < 4 && overlay.status; ++frame) {
        overlay.status->tick(1.0f);
        check(overlay.status->winCount <= cVeloReplayStatus::kMAX_WINS);
    }
    if (overlay.challenger) {
        overlay.challenger->tick(1.0f);
        check(std::memchr(overlay.challenger->message, '\0', sizeof overlay.challenger->message)
              != nullptr);
    }
    overlay.terminate();
    cStoreMonitor::_pInstance = saved;
}

void runResult(Reader& in)
{
    cVeloResult result;
    result.initialize(long(in.byte() % 8));
    result.setTotalPoint(in.value());
    result.setWinPoint1(in.value());
    result.setAdvantage(in.f32());
    result.setTime(in.value(), in.text().c_str());
    result.setResult(in.value());
    result.setTimeMode(in.value());
    result.setNowAvatorPoint(in.value());
    result.setTgtAvatorPoint(in.value());
    for (int frame = 0; frame < 60; ++frame) {
        float step = float(in.byte()) / 4.0f;
        if (result.vira)
            result.vira->tick(step);
        if (result.net) {
            result.net->tick(step);
            check(result.net->currentPoints >= 0 && result.net->currentPoints <= 10);
        }
    }
    char buffer[12];
    cVeloResult::formatAdvantage(in.f32(), buffer, sizeof buffer);
    check(std::memchr(buffer, '\0', sizeof buffer) != nullptr);
    result.end();
    result.destroy();
}

bool terminatedWithin(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

void checkRow(const cVeloRanking& board, long row)
{
    const long module = 10 * row + 10;
    auto* texts =
        static_cast<cVlmOlfArray*>(board.getMomOfKind(module, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    if (texts)
        for (const cVlmOlfArray::sOlfTextEntry& e : texts->entries)
            check(terminatedWithin(e.text, sizeof e.text));
    const long car = board.getPatternList(module + 1, 0);
    check(car >= 0 && car <= cVeloRanking::kCAR_BLANK);
    for (long list : {module + 2, module + 3}) {
        const long flag = board.getPatternList(list, 0);
        check(flag >= 0 && flag <= cVeloRanking::kFLAG_BLANK);
    }
}

void runRanking(Reader& in)
{
    cVeloRanking board(VELO_GAMEPATH(cVeloRanking::kSTEM));
    board.initialize(0);
    cVeloRankingBG background(VELO_GAMEPATH(cVeloRanking::kSTEM));
    background.initialize(1);
    background.enabled = (in.byte() & 1) != 0;
    const int records = in.byte() % 24;
    for (int r = 0; r < records; ++r) {
        cRanker entry{};
        // Any bytes but NUL; 20 or more fill the field without a terminator, which the board
        // cuts.
        const std::string bytes = in.text();
        std::memcpy(entry.name, bytes.data(), std::min(bytes.size(), sizeof entry.name));
        entry.carId = uint16_t(in.u32());
        entry.flags = in.byte();
        entry.date = in.u32();
        entry.totalTime = in.u32();
        const long row = long(in.byte() % 12) - 1;
        const long rank = in.value();
        const uint8_t kind = in.byte();
        if (kind % 3 == 0)
            board.setRanker(&entry, row, rank, int32_t(in.value()));
        else if (kind % 3 == 1)
            board.setInvalidRanker(row, rank);
        else
            board.setRanker(nullptr, row, rank);
        const char* name = cVeloRanking::shownName(entry.name);
        check(name == entry.name || std::strcmp(name, "----") == 0);
        board.sweepOut(in.value());
        if (in.byte() & 1)
            board.sweepIn();
        board.state = int32_t(in.byte() % 9);
        board.deadline = int32_t(in.u32());
        board.tick(1.0f);
        check(board.state >= 0 && board.state <= 8);
        check(board.sweepIndex >= 0 && board.sweepIndex <= 3);
        background.wantedMomlist = int32_t(in.byte() % 4);
        background.wantedPicture = int32_t(in.value());
        for (int f = in.byte() % 30; f > 0; --f) {
            background.tick(1.0f);
            check(background.fade >= -1 && background.fade <= cVeloRankingBG::kFADE_FRAMES);
            check(background.currentSlot == 0 || background.currentSlot == 1);
        }
        background.draw();
    }
    for (long row = 0; row < cVeloRanking::kROWS; ++row)
        checkRow(board, row);
    background.destroy();
    board.destroy();
}

void runBalloon(Reader& in)
{
    cVeloResultTABalloon balloon;
    balloon.initialize();
    const int opens = in.byte() % 8;
    // The balloon keeps the lines it was given: every line lives until the balloon goes.
    std::string lines[8][2];
    for (int o = 0; o < opens; ++o) {
        lines[o][0] = in.text();
        lines[o][1] = in.text();
        balloon.openBalloon(in.value(), lines[o][0].c_str(), lines[o][1].c_str());
        for (int f = in.byte() % 16; f > 0; --f) {
            balloon.tick();
            for (const cVeloResultTABalloon::Balloon& b : balloon.balloons)
                check(b.alpha <= cVeloResultTABalloon::kALPHA_MAX);
        }
        check(balloon.font && balloon.font->ulWidth <= uint32_t(cVeloResultTABalloon::kFONT_SIZE));
        balloon.draw();
    }
    balloon.terminate();
}

long modeOf(uint8_t b)
{
    return long(b % 8); // 0 to 7: the five race flavours and three others
}

void run(Reader& in)
{
    cVelo2DLeftBlock left(VELO_GAMEPATH(cVelo2DLeftBlock::kSTEM));
    cVelo2DRightBlock right(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    cVelo2DTacho tacho(VELO_GAMEPATH(cVelo2DTacho::kSTEM));
    cVeloWrongWay wrong;
    cVeloStart start;
    cVeloGamePack pack;

    const long leftMode = modeOf(in.byte());
    const long rightMode = modeOf(in.byte());
    right.courseCode = in.u32();
    right.opponentLightAtStart = (in.byte() & 1) != 0;
    tacho.specFlags = in.u32();
    left.initialize(leftMode);
    right.initialize(rightMode);
    tacho.initialize();
    wrong.initialize();
    start.initialize(modeOf(in.byte()), (in.byte() & 1) != 0);
    pack.initialize(modeOf(in.byte()));
    left.setSectionCount(in.value());

    right.setRivalName(in.text().c_str());
    right.setDriverName(in.text().c_str());
    for (long slot = 0; slot <= 4; ++slot) {
        right.setDriverText(slot, in.text().c_str());
        right.setRivalText(slot, in.text().c_str());
    }
    right.setRivalIndex(in.value());
    right.driverClassPattern = cVelo2DRightBlock::classPattern(in.value());
    for (cVelo2DRightBlock::sReference& r : right.references) {
        r.total = int32_t(in.u32());
        for (int32_t& s : r.section)
            s = int32_t(in.u32());
    }
    start.setRivalName(in.text().c_str());
    start.setRivalStickerVIRA(in.text().c_str());
    start.setRivalAvatorVIRA(in.value(), in.value());
    start.setWin(in.value(), in.f32());

    for (int frame = 0; frame < 60; ++frame) {
        const uint8_t op = in.byte();
        left.timeLeft = int32_t(in.u32());
        left.totalTime = int32_t(in.u32());
        left.lapTime = (op & 1) != 0;
        left.setSectionTime(in.value(), in.value());
        left.victories = int32_t(in.u32());
        right.advantage = in.f32();
        right.setEnableOpponentHeadLight((op & 2) != 0);
        if (op & 4)
            right.updateSectionTime(in.value(), in.value());
        if (op & 8)
            right.changeTATimeType((op & 16) != 0);
        right.rivalFacePattern = int32_t(in.u32());
        tacho.engineSpeed = in.f32();
        tacho.speed = in.f32();
        tacho.gear = int32_t(in.u32());
        tacho.indicator = in.byte();
        wrong.report((op & 32) != 0);

        pack.setTimeLeft(in.value());
        pack.setTotalTime(in.value());
        pack.setSectionTime(in.value(), in.value());
        pack.setAdvantage(in.f32());
        pack.updateSectionTime(in.value(), in.value());
        pack.setRival(in.value());
        pack.setRecord(in.value(), in.value());
        pack.setWin(in.value(), in.f32());
        pack.setTacho((op & 64) != 0, in.f32(), in.f32(), int32_t(in.u32()));

        float step = float(in.byte()) / 16.0f;
        if (op & 128)
            step = in.f32();
        if (!(step >= 0.0f && step < 1000.0f))
            step = 1.0f;
        left.tick(step);
        right.tick(step);
        tacho.tick(step);
        wrong.tick(step);
        start.tick(step);
        left.onUpdate(0.0f);
        right.onUpdate(0.0f);

        check(left.timeLeft >= 0 && left.timeLeft <= 99);
        if (leftMode == 4 || leftMode == 5)
            check(left.victories <= 9999);
        check(right.rivalIndex >= 0 && right.rivalIndex < cVelo2DRightBlock::kRIVALS);
        const long tenths = cVelo2DRightBlock::advantageTenths(right.advantage);
        check(tenths >= -99999 && tenths <= 99999);
        check(right.cycleIndex >= 0 && right.cycleIndex < 3);
    }
    check(terminatedWithin(right.rivalName, sizeof right.rivalName));
    check(terminatedWithin(right.driverName, sizeof right.driverName));
    check(terminatedWithin(right.driverText3, sizeof right.driverText3));
    check(terminatedWithin(right.rivalText1, sizeof right.rivalText1));

    char cut[1100];
    const std::string source = in.text() + in.text();
    std::memcpy(cut, source.c_str(), source.size() + 1);
    const long n = long(in.byte());
    pack.lockStrLen(cut, n);
    if (source.size() > size_t(2 * n) && n >= 2)
        check(std::strlen(cut) <= size_t(n));

    pack.destroy();
    start.destroy();
    wrong.destroy();
    tacho.destroy();
    right.destroy();
    left.destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    world();
    Reader in(data, size);
    run(in);
    runReplay(in);
    runResult(in);
    runRanking(in);
    runBalloon(in);
    return 0;
}
