#include "testmenu/TclMenuDebugAssignments.h"

#include "cabinet/cBackup_eeprom.h"
#include "testmenu/TclPageTexts.h"

#include <cstring>

namespace {

// Record bytes 64 to 99 as nine little-endian words; a toggle edits the low byte of its word.
uint8_t debug_assign_trv[TCL_MENU_DEBUG_ASSIGNMENTS_TRV::kBYTES];
// Both address items behave as fixed, editable addresses.
uint8_t dummyDhcp = 0;
int32_t dummyDhcpState = 0;

const char* const kDISABLE_ENABLE[] = {"DISABLE", "ENABLE", nullptr};
const char* const kMANUAL_AUTO[] = {"MANUAL", "AUTO", nullptr};
const char* const kSERVER_MODE[] = {"EXTRA(IDC)", "EXTRA(MAVO)", "INTRA(MAVO)", nullptr};

struct Toggle
{
    const char* caption;
    const char* const* values;
};
constexpr Toggle kTOGGLE_ITEMS[TCL_MENU_DEBUG_ASSIGNMENTS_TRV::kTOGGLES] = {
    {"P2P MATCHING MODE            ", kDISABLE_ENABLE},
    {"UDP PORT BINDING MODE        ", kMANUAL_AUTO},
    {"KICK BACK FULL MODE          ", kDISABLE_ENABLE},
    {"RACE TIME INFINITE           ", kDISABLE_ENABLE},
    {"FORCE RACE CONTROL           ", kDISABLE_ENABLE},
    {"TIME ATTACK MODE             ", kDISABLE_ENABLE},
    {"SERVER MODE                  ", kSERVER_MODE},
};
constexpr uint32_t kADDRESS_AT = 92 - TCL_MENU_DEBUG_ASSIGNMENTS_TRV::kFIRST_BYTE;
constexpr uint32_t kMASK_AT = 96 - TCL_MENU_DEBUG_ASSIGNMENTS_TRV::kFIRST_BYTE;

// A stored word (host order: 0xC0A80001 is 192.168.0.1) and the address item's form (the
// numbers in memory order) into each other.
uint32_t itemForm(const uint8_t* word)
{
    uint32_t value = 0;
    const uint8_t numbers[4] = {word[3], word[2], word[1], word[0]};
    std::memcpy(&value, numbers, 4);
    return value;
}

void storedForm(uint32_t item, uint8_t* word)
{
    uint8_t numbers[4];
    std::memcpy(numbers, &item, 4);
    for (int i = 0; i < 4; ++i)
        word[i] = numbers[3 - i];
}

} // namespace

TCL_MENU_DEBUG_ASSIGNMENTS_TRV::TCL_MENU_DEBUG_ASSIGNMENTS_TRV()
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    Add(new TCL_TITLE_ITEM("DEBUG ASSIGNMENTS"));
    for (int i = 0; i < kTOGGLES; ++i)
        Add(new TCL_TOGGLE_ITEM(kTOGGLE_ITEMS[i].caption, &debug_assign_trv[4 * i],
                                kTOGGLE_ITEMS[i].values));
    Add(new TCL_IPADR_ITEM("STORE SERVER IP ADDRESS      ", &dummyDhcp, &dummyDhcpState,
                           &m_ulAddress));
    Add(new TCL_IPADR_ITEM("STORE SERVER SUB NETMASK     ", &dummyDhcp, &dummyDhcpState,
                           &m_ulMask));
    Add(new TCL_ITEM(" "));
    Add(new TCL_LINK_ITEM("EXIT", nullptr));
    Add(new TCL_GUIDE_ITEM(tclpage::kGUIDE, 0));
    SetCursor(-1);
}

TCL_MENU_DEBUG_ASSIGNMENTS_TRV::~TCL_MENU_DEBUG_ASSIGNMENTS_TRV()
{
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

int TCL_MENU_DEBUG_ASSIGNMENTS_TRV::Add(TCL_ITEM* item)
{
    m_ppItems[m_nUsed++] = item;
    return AddItem(item);
}

const uint8_t* TCL_MENU_DEBUG_ASSIGNMENTS_TRV::GetCopy() const
{
    return debug_assign_trv;
}

void TCL_MENU_DEBUG_ASSIGNMENTS_TRV::FoldAddresses()
{
    storedForm(m_ulAddress, &debug_assign_trv[kADDRESS_AT]);
    storedForm(m_ulMask, &debug_assign_trv[kMASK_AT]);
}

void TCL_MENU_DEBUG_ASSIGNMENTS_TRV::OnEnter()
{
    std::memset(debug_assign_trv, 0, sizeof debug_assign_trv);
    if (trv::cBackup_eeprom* record = g_pBackup_eeprom)
        std::memcpy(debug_assign_trv, record->bytes() + kFIRST_BYTE, kBYTES);
    m_ulAddress = itemForm(&debug_assign_trv[kADDRESS_AT]);
    m_ulMask = itemForm(&debug_assign_trv[kMASK_AT]);
    TCL_MENU::OnEnter();
}

void TCL_MENU_DEBUG_ASSIGNMENTS_TRV::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
}

void TCL_MENU_DEBUG_ASSIGNMENTS_TRV::OnExit()
{
    FoldAddresses();
    trv::cBackup_eeprom* record = g_pBackup_eeprom;
    // One write, and only when a byte changed; a failed write is not shown.
    if (record && std::memcmp(debug_assign_trv, record->bytes() + kFIRST_BYTE, kBYTES) != 0) {
        std::memcpy(record->bytes() + kFIRST_BYTE, debug_assign_trv, kBYTES);
        record->update();
    }
    TCL_MENU::OnExit();
}
