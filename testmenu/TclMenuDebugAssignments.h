#pragma once
// The DEBUG ASSIGNMENTS page: the last 36 bytes of the operator settings record (bytes 64 to
// 99: six switches, the server mode, the in-shop server's address and mask). No menu links to
// it. The items edit a copy taken on entry; the record is written once on exit, and only when a
// byte differs.
#include <cstdint>

#include "testmenu/TclIpAdrItem.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

class TCL_MENU_DEBUG_ASSIGNMENTS_TRV : public TCL_MENU
{
public:
    static constexpr uint32_t kFIRST_BYTE = 64;
    static constexpr uint32_t kBYTES = 36;
    static constexpr int32_t kITEM_SLOTS = 20;
    static constexpr int kTOGGLES = 7;

    TCL_MENU_DEBUG_ASSIGNMENTS_TRV();
    ~TCL_MENU_DEBUG_ASSIGNMENTS_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // The copy the items edit, as the record's bytes 64 to 99.
    const uint8_t* GetCopy() const;

private:
    // The copy's words 7 and 8 (address and mask) as the address items hold them: the four
    // numbers in memory order, the first first.
    uint32_t m_ulAddress = 0;
    uint32_t m_ulMask = 0;

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nUsed = 0;

    int Add(TCL_ITEM* item);
    void FoldAddresses();
};
