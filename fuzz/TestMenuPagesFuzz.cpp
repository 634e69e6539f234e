// The operator test pages fed an operator settings record and a run of input frames: the first
// 100 bytes are the record as the EEPROM would hold it, then 4 bytes per frame (the six key
// levels with the gear lever in bits 6-7, then the raw steering, gas and brake bytes of the
// simulated I/O board). Every page is opened on a test root of its own and ticked with every
// frame, reopened whenever it closes. After each tick: record bytes 32-62 are shown within what
// each page can show, every caption keeps within 63 characters, and every drawn line stays
// within the draw engine's limit and the grid. Seeds are written by
// tests/testmenu/PageFuzzSeedsTest.cpp.
//
// The bookkeeping pages read a bookkeeping record made from the same input: its 1092 bytes are
// the frame bytes repeated (so a run of 0xFF gives counters at 0xFFFFFFFF), with the version
// word set so that the record is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cFeedbackSCI.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenuAdjustment.h"
#include "testmenu/TclMenuBackupDataClear.h"
#include "testmenu/TclMenuBookKeeping.h"
#include "testmenu/TclMenuCloseSetting.h"
#include "testmenu/TclMenuDebugAssignments.h"
#include "testmenu/TclMenuForceFeedback.h"
#include "testmenu/TclMenuGameAssignments.h"
#include "testmenu/TclMenuInputAssignments.h"
#include "testmenu/TclMenuInputTest.h"
#include "testmenu/TclMenuOutputTest.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"

namespace {

constexpr size_t kRECORD = trv::cBackup_eeprom::kRECORD_SIZE;
constexpr size_t kFRAME = 4;
constexpr size_t kMAX_FRAMES = 2048; // bounds one input's run time
constexpr size_t kCAPTION_MAX = 63;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks every line the pages draw instead of drawing it.
class CheckingDraw : public TCL_DRAW
{
public:
    void DrawText(int x, int y, uint32_t, const char* text) override { check(x, y, text); }
    void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour, TCL_TEXT_ALIGN,
                  uint32_t) override
    {
        require(colour == kCOLOR_NORMAL || colour == kCOLOR_DISABLED);
        char buffer[kTEXT_MAX + 1];
        GetTextString(buffer, sizeof buffer, text);
        check(loc.x, loc.y, buffer);
    }

private:
    static void check(int x, int y, const char* text)
    {
        require(text != nullptr);
        require(std::strlen(text) <= kTEXT_MAX);
        // Every page starts at the root's place and takes at most 32 rows; nothing is drawn
        // left of the locator.
        require(x >= 0 && x < 200 && y >= 0 && y < 64);
    }
};

// The pages' captions: at most 63 characters (the input test's state text is not a caption).
void checkCaptions(TCL_MENU& page)
{
    for (int i = 0; i < page.GetItemCount(); ++i) {
        TCL_ITEM* item = page.GetItem(i);
        require(item != nullptr);
        if (dynamic_cast<TCL_ITEM_INPUT_TEST_TRV*>(item))
            continue;
        const char* caption = item->GetCaption();
        require(caption != nullptr && std::strlen(caption) <= kCAPTION_MAX);
    }
}

struct Pages
{
    TCL_MENU_INPUT_TEST_TRV input;
    TCL_MENU_OUTPUT_TEST_TRV output;
    TCL_MENU_FORCE_FEEDBACK_TRV feedback;
    TCL_MENU_INPUT_ASSIGNMENTS_TRV assignments;
    TCL_MENU_INPUT_ASSIGNMENTS_TRV adjust; // its adjustment pages on roots of their own
    TCL_MENU_GAME_ASSIGNMENTS_TRV game;
    TCL_MENU_CLOSE_SETTING_TRV close;
    TCL_MENU_BACKUP_DATA_CLEAR_TRV backup;
    TCL_MENU_DEBUG_ASSIGNMENTS_TRV debug;
    TCL_MENU_BOOKKEEPING_TRV bookkeeping;
    TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV cars1{nullptr};
    TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV cars2{nullptr};
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV courses1{nullptr,
                                                            TRV_PLAYNUM_COURSESELECT_TIMEATTACK};
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV courses2{nullptr,
                                                            enmTRV_PLAYNUM_COURSESELECT(9)};
    TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV rivals1{nullptr};
    TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV rivals2{nullptr};
    TCL_MENU_BOOKKEEPING_MONTHLY_TRV monthly{nullptr};

    static constexpr int kCOUNT = 19;
    TCL_MENU* all[kCOUNT] = {&input,
                             &output,
                             &feedback,
                             &assignments,
                             &adjust.GetSteeringPage(),
                             &adjust.GetAccelPage(),
                             &adjust.GetBrakePage(),
                             &game,
                             &close,
                             &backup,
                             &debug,
                             &bookkeeping,
                             &cars1,
                             &cars2,
                             &courses1,
                             &courses2,
                             &rivals1,
                             &rivals2,
                             &monthly};
};

// What each page shows of the record stays within its lists and ranges.
void checkShown(Pages& pages)
{
    for (int i = 0; i < TCL_MENU_GAME_ASSIGNMENTS_TRV::kSETTINGS; ++i)
        require(pages.game.GetCopy()[i] < TCL_MENU_GAME_ASSIGNMENTS_TRV::ValueCount(i));
    require(pages.close.GetScheduleType() <= 2);
    for (int i = 0; i < 8; ++i) {
        const TCL_CLOSE_TIME& time = pages.close.GetCloseTime(i);
        require(time.m_nHour >= 0 && time.m_nHour <= 30);
        require(time.m_nMinute >= 0 && time.m_nMinute <= 59);
    }
    const int32_t strength = pages.feedback.GetStrength();
    require(strength >= 0 && strength <= 10);
    for (TCL_MENU_INPUT_ASSIGNMENTS_TRV* owner : {&pages.assignments, &pages.adjust}) {
        const int32_t offset = owner->GetSteeringPage().GetOffset();
        require(offset >= -40 && offset <= 40);
        for (TclPedalAdjustmentMenu* pedal :
             {static_cast<TclPedalAdjustmentMenu*>(&owner->GetAccelPage()),
              static_cast<TclPedalAdjustmentMenu*>(&owner->GetBrakePage())}) {
            require(pedal->GetMinimum() >= 0 && pedal->GetMinimum() <= 255);
            require(pedal->GetMaximum() >= 0 && pedal->GetMaximum() <= 255);
        }
    }
}

// The services once per process: the simulated board and the input device on it, the force
// feedback without a port (ready at once).
struct Services
{
    Services()
    {
        _sInterfaceJvsManager::initialize(_sInterfaceJvsManager::Setup::Internal);
        cFeedbackSCI::configure("", false, false);
        ui = std::make_unique<cUiJVS>();
        tInterfaceSupport<cUi>::pInstance = ui.get();
        tSingletonSupport<cSystem>::_pInstance = &machine;
    }
    std::unique_ptr<cUiJVS> ui;
    // The machine only for its bookkeeping record; nothing of it is started.
    cSystem machine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kRECORD)
        return 0;
    static Services services;
    amJvsSimBoard* board = _sInterfaceJvsManager::getSimBoard();
    if (!board)
        std::abort();

    // The record in memory only: nothing registered, so a page's save changes no file.
    trv::cBackup_eeprom record;
    std::memcpy(record.bytes(), data, kRECORD);
    g_pBackup_eeprom = &record;

    // The bookkeeping record from the frame bytes.
    sBookKeepingRecord book;
    uint8_t* bookBytes = reinterpret_cast<uint8_t*>(&book);
    const size_t rest = size - kRECORD;
    for (size_t i = 0; i < sizeof book; ++i)
        bookBytes[i] = rest ? data[kRECORD + i % rest] : 0;
    book.version = sBookKeepingRecord::kVERSION;
    if (book.timeShortest != 0xFFFFFFFFu && book.timeShortest > book.timeLongest)
        book.timeShortest = book.timeLongest;
    services.machine.getBookKeeping()->attach(&book, nullptr);

    {
        CheckingDraw draw;
        Pages pages;
        constexpr int kPAGES = Pages::kCOUNT;
        TCL_TEST roots[kPAGES];
        for (int p = 0; p < kPAGES; ++p)
            require(roots[p].AddMenu(pages.all[p]) == 0);

        const size_t frames = (size - kRECORD) / kFRAME;
        for (size_t f = 0; f <= frames && f < kMAX_FRAMES; ++f) {
            const uint8_t* frame = data + kRECORD + f * kFRAME;
            const bool last = f == frames;
            const uint32_t levels = last ? 0 : frame[0] & TCL_KEY_MASK;
            if (!last) {
                board->setSwitchByte(1, 0, static_cast<uint8_t>((frame[0] >> 2) & 0x30));
                board->setAnalog(0, static_cast<uint16_t>(frame[1] << 8));
                board->setAnalog(1, static_cast<uint16_t>(frame[2] << 8));
                board->setAnalog(2, static_cast<uint16_t>(frame[3] << 8));
            }
            services.ui->execute();
            for (int p = 0; p < kPAGES; ++p) {
                if (roots[p].GetMenuCount() == 0)
                    roots[p].AddMenu(pages.all[p]);
                roots[p].OnTick(levels);
                if (TCL_MENU* top = roots[p].GetTopMenu()) {
                    checkCaptions(*top);
                    top->OnRender(TCL_LOCATOR(TclSystem::kLOCATOR_X, TclSystem::kLOCATOR_Y));
                }
            }
            services.ui->postExecute();
            checkShown(pages);
        }
        // Leave every page that is open, so each one's exit (and its save) runs too.
        for (int p = 0; p < kPAGES; ++p) {
            roots[p].DeleteMenu();
            roots[p].OnTick(0);
            roots[p].OnTick(0);
        }
        checkShown(pages);
    }
    TclSystem::setInputTest(false);
    delete tInterfaceSupport<cFeedback>::pInstance;
    tInterfaceSupport<cFeedback>::pInstance = nullptr;
    g_pBackup_eeprom = nullptr;
    return 0;
}
