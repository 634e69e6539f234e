#pragma once
// An IPv4 address editor. Decide starts editing on "CANCEL"; while editing UP and DOWN step the
// digit under the edit position (each number kept at most 255), LEFT and RIGHT (or SERVICE) move
// the position over the twelve digits, "SET" and "CANCEL"; decide on "SET" stores the working copy
// and marks the item changed. Drawn on two rows: the label, then the address with "SET CANCEL"
// while editing and a blinking underscore marker under the position. With the DHCP flag byte set
// it shows dashes, is grey and cannot be selected.
#include <cstdint>

#include "testmenu/TclItem.h"

class TCL_IPADR_ITEM : public TCL_CURSOR_ITEM
{
public:
    enum : int32_t { POSITION_SET = 12, POSITION_CANCEL = 13 };

    // The address's four bytes in memory order are the four numbers, first first.
    TCL_IPADR_ITEM(const char* caption, uint8_t* dhcpFlag, int32_t* dhcpState, uint32_t* address);
    ~TCL_IPADR_ITEM() override;

    void OnTick(uint32_t word) override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& loc) override;
    // Builds the address and marker lines; returns the cursor caption (the label line).
    const char* GetCaption() override;
    int32_t GetDisabled() override;
    void OnDecide() override;

    virtual void OnCursorUD(int delta);
    virtual void OnCursorLR(int delta);

    bool IsEditing() const { return m_bEditing != 0; }
    int32_t GetEditPosition() const { return m_nEditPosition; }
    uint32_t GetWorkingAddress() const { return m_ulWork; }
    const char* GetAddressLine() const { return m_szAddressLine; }
    const char* GetMarkerLine() const { return m_szMarkerLine; }

protected:
    int32_t m_bEditing = 0;
    int32_t m_nEditPosition = POSITION_CANCEL;
    uint8_t* m_pDhcpFlag;
    int32_t* m_pDhcpState;
    uint32_t* m_pAddress;
    uint32_t m_ulWork;
    char m_szAddressLine[kCAPTION_SIZE] = {};
    char m_szMarkerLine[kCAPTION_SIZE] = {};
};
