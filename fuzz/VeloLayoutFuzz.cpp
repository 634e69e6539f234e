// Fuzz target: a layout pair from the input, played through the layout manager headless. The
// .vld and .vlr bytes go into a temporary folder as one stem; an effect, the fade and a time
// limit start on it, and a script from the input (tools/layoutgen's readVeloFuzzInput) drives
// setters, pushes, module-list switches, restarts, fades, seeks, stalls and the exhaustion of
// packets and handles over 60 frames of the stepped clock, with the game's modules registered.
// The same pair is also every layout of the attract overlays, the news window and the shop pack
// (when of a screen's size, below), whose operations the script calls with any arguments
// (states, minutes, rows, categories, step numbers, sub-windows, modes, null texts).
// Bounded: file sizes, table counts and indexes, pointer chains, module kinds, text lengths,
// packets, handles, timer slots and fade frames. Nothing crashes, overruns, hangs or leaks, and
// the manager's tear-down leaves no packet, registry entry or data behind. Seeds written by
// tools/layoutgen (checked by tests/ui/VeloSeedsTest.cpp).
// The harness bounds its own work, which the fuzzer's time limit needs on a loaded machine:
// each flood runs once an input (a second finds the stack or the handle table as the first left
// it; sixty handle floods took 13 s). A layout whose first effect makes more leaves than a
// screen has (a few bytes of batch counts reach the runtime's limit) is not also the fade's,
// the time limit's, every screen's and every flooding effect's layout, which built it some
// twenty and 260 times over (minutes): they take the generated game layout then. And once the
// first effect holds that many leaves the run plays one frame more, not the rest of the 60.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "fuzz/FuzzSupport.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkStatus.h"
#include "tools/layoutgen/LayoutGenVeloSeeds.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloFade.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvMessage.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloAdvVersion.h"
#include "ui/screens/cVeloShopPack.h"

namespace {

constexpr uint32_t kFrames = 60;
// Live leaves of the first effect above which the other effects take the generated layout and
// the run ends a frame later.
constexpr uint32_t kSCREEN_LEAVES = 512;
constexpr size_t kInputMax = 2u << 20;

// Texts of the text operations: plain, empty, longer than any text buffer, a cut Shift-JIS
// lead byte, invalid bytes.
const std::string& textOf(uint8_t n)
{
    static const std::string texts[] = {
        "READY", "", std::string(1500, 'W'), std::string(126, 'a') + "\x82",
        "\xFF\xFE\x80\x81\x9F",
    };
    return texts[n % (sizeof texts / sizeof texts[0])];
}

// The screens' layout stems, found under ./data/VELOTRA/JP/ of the working folder.
const char* const kSCREEN_STEMS[] = {
    "A000_version_m",          "A000_common_msg",          "A150_message_windows_m",
    "A160_4kai_news_window_m", "A020_mavologo_m",          "TUN000_common_menu_bar_m",
    "TUN000_common_carname_m", "TUN000_common_basic_m",    "TUN000_tune_menu_base_m",
    "TUN090_report_equip_m",   "Common_basic_m",           "Common_BG_m",
};

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct Folder
{
    std::string stem;
    std::string screens;
    std::string game; // the generated game layout's stem
    const layoutgen::Bytes gameVld = layoutgen::writeVld(layoutgen::veloGameLayout());
    const layoutgen::Bytes gameVlr = layoutgen::writeBareVlr({}, {});
    Folder()
    {
        const std::string scratch = fuzzsupport::scratchFolder("velo_layout_fuzz");
        const char* made = scratch.empty() ? nullptr : scratch.c_str();
        fuzzsupport::check(made != nullptr);
        stem = std::string(made) + "/layout";
        // The screens' stems are relative: the folder becomes the working folder.
        fuzzsupport::check(chdir(made) == 0);
        for (const char* dir : {"data", "data/VELOTRA", "data/VELOTRA/JP"})
            fuzzsupport::check(mkdir(dir, 0700) == 0);
        screens = std::string(made) + "/data/VELOTRA/JP/";
        game = std::string(made) + "/game";
        fuzzsupport::check(writeFile(game + ".vld", gameVld) && writeFile(game + ".vlr", gameVlr));
    }
};

const Folder& start()
{
    static Folder* folder = [] {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        VlkDataInst::_bDeserializeOnly = true;
        return new Folder;
    }();
    return *folder;
}

void floodPackets(cVeloEffect& e)
{
    for (long code = 100; code < 700; ++code)
        e.setPatternList(code, code & 3, code, true);
    e.setOlfTextEx(3, "after the flood", true);
}

void floodHandles(const std::string& stem)
{
    std::vector<std::unique_ptr<cVeloEffect>> many;
    for (int i = 0; i < 260; ++i) {
        many.push_back(std::make_unique<cVeloEffect>(stem.c_str()));
        many.back()->initialize(0);
    }
    for (auto& e : many)
        e->destroy();
}

// The attract overlays, the news window and the two packs on the input's layout.
struct Screens
{
    cVeloAdvVersion version;
    cVeloAdvComment comment;
    cVeloAdvError1 card;
    cVeloAdvError2 net;
    cVeloAdvMessage news;
    cVeloAdvPack adv;
    cVeloShopPack shop;

    Screens()
    {
        news.addNews(0, 0x7fffffff, "NEWS");
        news.addNews(0, 0x7fffffff, std::string(255, 'N').c_str());
        news.ready.store(true);
        adv.initialize();
        shop.initialize();
    }
    ~Screens()
    {
        shop.destroy();
        adv.destroy();
    }
};

const char* nullableText(uint8_t n)
{
    return (n & 2) != 0 ? nullptr : textOf(n >> 2).c_str();
}

void attract(Screens& s, const uint8_t* op)
{
    const long state = long(int8_t(op[2]));
    const uint8_t c = op[3];
    switch (op[1] % 6) {
    case 0:
        s.version.calc(state);
        s.comment.calc(state);
        break;
    case 1:
        s.card.calc(state, 16, long(c % 40) - 5);
        break;
    case 2:
        s.net.calc(state);
        break;
    case 3:
        s.news.calc(state);
        break;
    case 4:
        s.comment.setComment(long(int8_t(op[2])), nullableText(c));
        break;
    default:
        s.adv.startMavoLogo();
        s.adv.setMainBoardID(nullableText(c));
        s.adv.setMediaBoardID(nullableText(op[2]));
        if (c & 1)
            s.adv.stopMavoLogo();
        break;
    }
}

void shopOp(cVeloShopPack& shop, const uint8_t* op)
{
    const long b = long(int8_t(op[2]));
    const uint8_t c = op[3];
    sTuningDetail tuning;
    tuning.step = c;
    tuning.name = nullableText(c);
    tuning.help = nullableText(uint8_t(c >> 1));
    tuning.note = nullableText(uint8_t(c >> 2));
    tuning.noteIcon = (c & 1) != 0 ? -1 : b;
    sPartsDetail parts;
    parts.state = int32_t(c % 6) - 1;
    parts.label = nullableText(c);
    parts.name = nullableText(uint8_t(c + 1));
    parts.note1Icon = (c & 4) != 0 ? -1 : 3;
    sBodyColorDetail colour;
    colour.name = nullableText(c);
    colour.price = int32_t(b) * 100003;
    switch (op[1] % 12) {
    case 0:
        shop.startBasic(b, c);
        break;
    case 1:
        shop.resetMenuName();
        shop.setMenuName(b, nullableText(c), nullableText(uint8_t(c >> 1)));
        break;
    case 2:
        shop.setMenuCursor(b, (c & 1) != 0);
        shop.setListCursor(b);
        break;
    case 3:
        shop.setSubMenuData_Tuning(b, (c & 8) != 0 ? nullptr : &tuning, c & 1, c & 2, c & 4, c & 16);
        break;
    case 4:
        shop.resetSubMenuData_Parts();
        shop.setSubMenuData_Parts(b, &parts, c & 1, c & 2, c & 4);
        break;
    case 5:
        shop.evalTuningIcon(b, (c & 1) != 0, (c & 2) != 0);
        break;
    case 6:
        shop.resetSubMenuData_BodyColor();
        shop.setSubMenuData_BodyColor(b, &colour, c & 1, c & 2, c & 4, c & 8);
        shop.setSubMenuData_Transmission(b, long(c) * 1000, c & 1, c & 2, c & 4, c & 8);
        break;
    case 7:
        shop.setupDialog(b, c % 6, nullableText(c), textOf(uint8_t(b)).c_str());
        break;
    case 8:
        shop.dispDialog(b, c);
        shop.arrangeSeqExit(c % 6);
        break;
    case 9:
        shop.setMenuTitleTextOther();
        shop.setMenuTitleTextBodyColor();
        shop.dispPoint(b * 1000003L);
        shop.dispExpireTime(b);
        shop.setLogoBlank();
        break;
    case 10:
        shop.setupDialog(4 + (c % 4), c % 6, nullableText(c), nullableText(uint8_t(b)));
        break;
    default:
        shop.destroy();
        shop.initialize();
        break;
    }
}

// The floods an input has run.
struct Floods
{
    bool packets = false;
    bool handles = false;
};

void run(cVeloEffect& e, cVeloFade& fade, cVeloTimeLeft& limit, const std::string& stem,
         Screens& screens, Floods& floods, const uint8_t* op)
{
    const uint8_t a = op[1], b = op[2], c = op[3];
    const bool push = (c & 1) != 0;
    switch (op[0] % layoutgen::kVELO_OPS) {
    case layoutgen::kVELO_TEXT:
        e.setOlfTextEx(a % 10, textOf(b).c_str(), push);
        break;
    case layoutgen::kVELO_TEXT_INDEX:
        e.setOlfTextEx(a % 10, long(int8_t(b)), push);
        e.setOlfText(a % 10, long(b), push);
        break;
    case layoutgen::kVELO_TEXT_ARRAY:
        e.setOlfTextArrayEx(a % 10, long(int8_t(b)), textOf(c).c_str(), true);
        e.setOlfTextArray(a % 10, long(b), long(c), true);
        break;
    case layoutgen::kVELO_COUNTER:
        e.setCounterDraw(a % 10, long(int8_t(b)) * c);
        e.setCounterDrawEx(a % 10, long(b) * 10000019L);
        e.setCounterDrawColor(a % 10, b / 255.0f, c / 255.0f, 0.0f, 1.0f);
        break;
    case layoutgen::kVELO_PATTERN:
        e.setLayerDraw(a % 10, long(int8_t(b)), c, push);
        e.setPatternList(a % 10, long(int8_t(b)), c, push);
        e.setPatternListColor(a % 10, long(int8_t(b)), 1, 1, 1, 1);
        e.getPatternList(a % 10, long(int8_t(b)));
        e.setLayerDrawU(a % 10, long(int8_t(b)), 0.5f);
        break;
    case layoutgen::kVELO_UV:
        e.setUvControl(a % 10, b, push);
        e.setTransMatrixSoftCol(a % 10, long(int8_t(b)));
        e.setTransMatrixSoftRow(a % 10, long(int8_t(c)));
        e.setTranslateGoalSoft(a % 10, c);
        break;
    case layoutgen::kVELO_PRIMITIVE:
        e.setPrimitiveDrawTexture(a % 10, nullptr, push);
        e.setPrimitiveDrawColor(a % 10, 1, 0, 0, b / 255.0f);
        e.setScale(a % 10, 1, 2, 3);
        e.setPatternListSurface(a % 10, b);
        break;
    case layoutgen::kVELO_PUSH_SWAP:
        e.pushMomlistSwap(a % 4, b % 4, c % 4);
        break;
    case layoutgen::kVELO_SWAP:
        e.swapMomlist((long(a) << 16) | (long(b) << 8) | long(c), c & 1);
        break;
    case layoutgen::kVELO_RESTART:
        e.Restart();
        fade.Restart();
        break;
    case layoutgen::kVELO_FADE:
        // A fade of less than a frame still runs one.
        fade.mode = int32_t(a % 5) - 1;
        fade.frames = b / 16.0f;
        fade.active = fade.visible = 1;
        fade.tick(0.0f);
        break;
    case layoutgen::kVELO_REINIT:
        e.destroy();
        e.initialize(long(a % 4));
        limit.startTimer(b % 100, c % 20);
        break;
    case layoutgen::kVELO_SEEK:
        e.setFrame(float(b));
        break;
    case layoutgen::kVELO_PACKET_FLOOD:
        if (!floods.packets)
            floodPackets(e);
        floods.packets = true;
        break;
    case layoutgen::kVELO_HANDLE_FLOOD:
        if (!floods.handles)
            floodHandles(stem);
        floods.handles = true;
        break;
    case layoutgen::kVELO_STALL:
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + uint32_t(a) * 16u);
        break;
    case layoutgen::kVELO_ATTRACT:
        attract(screens, op);
        break;
    case layoutgen::kVELO_SHOP:
        shopOp(screens.shop, op);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Folder& folder = start();
    layoutgen::VeloFuzzCase input;
    if (size > kInputMax || !layoutgen::readVeloFuzzInput(data, size, &input))
        return 0;
    if (!writeFile(folder.stem + ".vld", input.vld) || !writeFile(folder.stem + ".vlr", input.vlr))
        return 0;

    cTimer timer;
    cTimer::_pInstance = &timer;
    // The first script byte's top bit: the manager finds the timer pool full.
    std::vector<int32_t> taken;
    if (!input.script.empty() && (input.script[0] & 0x80))
        for (int i = 0; i < 16; ++i)
            taken.push_back(timer.createTimer());
    cVeloEffectManager::create();
    cVeloManager::initialize();
    {
        cVeloEffect effect(folder.stem.c_str());
        effect.initialize(0);
        const _vlkTrunkStatus* status = effect.getStatus();
        const bool screenSized = !status || status->liveLeaves <= kSCREEN_LEAVES;
        for (const char* screen : kSCREEN_STEMS) {
            const std::string path = folder.screens + screen;
            fuzzsupport::check(writeFile(path + ".vld", screenSized ? input.vld : folder.gameVld) &&
                               writeFile(path + ".vlr", screenSized ? input.vlr : folder.gameVlr));
        }
        // The fade, the time limit and the floods.
        const std::string& sideStem = screenSized ? folder.stem : folder.game;
        auto overScreenSize = [&effect] {
            const _vlkTrunkStatus* now = effect.getStatus();
            return now && now->liveLeaves > kSCREEN_LEAVES;
        };
        cVeloFade fade;
        std::snprintf(fade.name, sizeof fade.name, "%s", sideStem.c_str());
        fade.initialize();
        cVeloTimeLeft limit;
        std::snprintf(limit.name, sizeof limit.name, "%s", sideStem.c_str());
        limit.initialize();
        limit.startTimer(20, 10);
        auto screens = std::make_unique<Screens>();

        const size_t ops = input.script.size() / 4;
        Floods floods;
        uint32_t frames = kFrames;
        for (uint32_t f = 0; f < frames; ++f) {
            if (ops > 0)
                run(effect, fade, limit, sideStem, *screens, floods, &input.script[(f % ops) * 4]);
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
            limit.updateTimer();
            limit.isSoundRinging();
            cVeloManager::update();
            cVeloManager::begin();
            cVeloManager::draw();
            cVeloManager::end();
            if (overScreenSize() && frames > f + 2)
                frames = f + 2;
        }
        screens.reset();
        limit.destroy();
        fade.destroy();
        effect.destroy();
        fuzzsupport::check(cVeloManager::get()->database->getVeloDataNumber() == 0);
        fuzzsupport::check(cVeloGlobalSpace::getSoftCtrlPacketCount() == 0);
        fuzzsupport::check(cVeloGlobalSpace::getRegisteredCount() == 0);
        fuzzsupport::check(cVeloManager::get()->getExecList().empty());
    }
    cVeloManager::destroy();
    cVeloEffectManager::destroy();
    for (int32_t slot : taken)
        timer.deleteTimer(slot);
    cTimer::_pInstance = nullptr;
    return 0;
}
