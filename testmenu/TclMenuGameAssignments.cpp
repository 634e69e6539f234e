#include "testmenu/TclMenuGameAssignments.h"

#include "cabinet/cBackup_eeprom.h"
#include "player/cCardIF.h"
#include "testmenu/TclPageTexts.h"

#include <cstring>

namespace {

using tclpage::kGUIDE;
using tclpage::kOFF_ON;

const char* const kDIFFICULTY[] = {"VERY EASY", "EASY", "NORMAL", "HARD", "VERY HARD", nullptr};
const char* const kVIEW[] = {"REAR", "DRIVER", nullptr};
const char* const kSEAT[] = {"SINGLE", "A1", "A2", "B1", "B2", "C1", "C2", "D1", "D2", nullptr};
const char* const kCARD_OUT_OF_SERVICE[] = {"OFF", "OUT OF SERVICE", nullptr};
const char* const kWIN_LIMIT_STORE[] = {" 1 TIME", " 3 TIMES", " 5 TIMES", "INFINITY", nullptr};
const char* const kWIN_LIMIT_ONLINE[] = {" 1 TIME", " 3 TIMES", nullptr};

// Entry counts of the lists, by setting (CARD R/W USE has two in both of its lists).
constexpr int32_t kSETTING_VALUE_COUNT[TCL_MENU_GAME_ASSIGNMENTS_TRV::kSETTINGS] = {2, 5, 2, 9,
                                                                                    2, 2, 4, 2};

bool cardUnitWorks()
{
    cCardIF* card = Card();
    return card != nullptr && card->isCardIFAlive();
}

} // namespace

int32_t TCL_MENU_GAME_ASSIGNMENTS_TRV::ValueCount(int32_t setting)
{
    return setting >= 0 && setting < kSETTINGS ? kSETTING_VALUE_COUNT[setting] : 0;
}

TCL_MENU_GAME_ASSIGNMENTS_TRV::TCL_MENU_GAME_ASSIGNMENTS_TRV()
    : m_bCardInService(cardUnitWorks()), m_title("GAME ASSIGNMENTS"),
      m_advertise("ADVERTISE SOUND              ", &game_assign_trv[SETTING_ADVERTISE_SOUND],
                  kOFF_ON),
      m_difficulty("GAME DIFFICULTY              ", &game_assign_trv[SETTING_DIFFICULTY],
                   kDIFFICULTY),
      m_view("DEFAULT VIEW                 ", &game_assign_trv[SETTING_DEFAULT_VIEW], kVIEW),
      m_seat("SEAT NUMBER                  ", &game_assign_trv[SETTING_SEAT], kSEAT),
      m_card("CARD R/W USE                 ", &game_assign_trv[SETTING_CARD_RW],
             m_bCardInService ? kOFF_ON : kCARD_OUT_OF_SERVICE),
      m_continue("CONTINUE                     ", &game_assign_trv[SETTING_CONTINUE], kOFF_ON),
      m_limitStore("IN-STORE VS LIMIT OF WIN     ", &game_assign_trv[SETTING_WIN_LIMIT_STORE],
                   kWIN_LIMIT_STORE),
      m_limitOnline("QUARNET VS LIMIT OF WIN      ", &game_assign_trv[SETTING_WIN_LIMIT_ONLINE],
                    kWIN_LIMIT_ONLINE),
      m_blank(" "), m_exit("EXIT", nullptr),
      m_guide(kGUIDE, 0), m_apToggle{&m_advertise, &m_difficulty, &m_view,       &m_seat,
                                     &m_card,      &m_continue,   &m_limitStore, &m_limitOnline}
{
    AddItem(&m_title);
    for (int32_t i = 0; i < kSETTINGS; ++i) {
        const int index = AddItem(m_apToggle[i]);
        if (i == SETTING_WIN_LIMIT_STORE)
            m_nItemIndexWinLimitStore = index > 0 ? index : 0;
        if (i == SETTING_WIN_LIMIT_ONLINE)
            m_nItemIndexWinLimitOnline = index > 0 ? index : 0;
    }
    AddItem(&m_blank);
    AddItem(&m_exit);
    AddItem(&m_guide);
    SetCursor(-1);
}

TCL_MENU_GAME_ASSIGNMENTS_TRV::~TCL_MENU_GAME_ASSIGNMENTS_TRV() = default;

void TCL_MENU_GAME_ASSIGNMENTS_TRV::SetWinLimitsDisabled(bool disabled)
{
    if (m_nItemIndexWinLimitStore > 0)
        m_limitStore.SetDisabled(disabled ? 1 : 0);
    if (m_nItemIndexWinLimitOnline > 0)
        m_limitOnline.SetDisabled(disabled ? 1 : 0);
}

void TCL_MENU_GAME_ASSIGNMENTS_TRV::OnEnter()
{
    std::memset(game_assign_trv, 0, sizeof game_assign_trv);
    m_bLoaded = g_pBackup_eeprom != nullptr;
    if (m_bLoaded) {
        // Each byte as its line shows it: a value past its list shows the last entry, and is
        // loaded as that entry, so that stepping it goes on from what the operator sees.
        for (int32_t i = 0; i < kSETTINGS; ++i) {
            const uint8_t stored = g_pBackup_eeprom->getByte(kFIRST_BYTE + i);
            const int32_t last = kSETTING_VALUE_COUNT[i] - 1;
            game_assign_trv[i] = stored > last ? static_cast<uint8_t>(last) : stored;
        }
        g_bIsUseContinue = game_assign_trv[SETTING_CONTINUE];
        SetWinLimitsDisabled(game_assign_trv[SETTING_CONTINUE] == 0);
    }
    std::memcpy(m_aucLoaded, game_assign_trv, sizeof m_aucLoaded);
    TCL_MENU::OnEnter();
}

void TCL_MENU_GAME_ASSIGNMENTS_TRV::OnTick(uint32_t word)
{
    const uint8_t continueNow = game_assign_trv[SETTING_CONTINUE];
    if (continueNow != g_bIsUseContinue) {
        game_assign_trv[SETTING_WIN_LIMIT_STORE] = 0;
        game_assign_trv[SETTING_WIN_LIMIT_ONLINE] = 0;
        SetWinLimitsDisabled(continueNow == 0);
        g_bIsUseContinue = continueNow;
    }
    TCL_MENU::OnTick(word);
}

void TCL_MENU_GAME_ASSIGNMENTS_TRV::OnExit()
{
    // Written once, and only when the operator changed a value from what was shown on entry;
    // a byte that was only brought into its list writes nothing by itself.
    if (g_pBackup_eeprom && m_bLoaded
        && std::memcmp(game_assign_trv, m_aucLoaded, sizeof m_aucLoaded) != 0) {
        for (int32_t i = 0; i < kSETTINGS; ++i)
            g_pBackup_eeprom->setByte(kFIRST_BYTE + i, game_assign_trv[i]);
        g_pBackup_eeprom->update();
    }
    TCL_MENU::OnExit();
}
