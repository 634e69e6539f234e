#pragma once
// Reusable items several pages are built from: a confirm-and-clear line, a signed byte editor
// with a free step, a line switching one bit of an output byte buffer, and a link that ignores
// input while hidden or disabled.
#include <cstdint>

#include "testmenu/TclItemKinds.h"

// Decide clears (onClear, which derived items extend with their clearing) and shows
// "\tCLEARED\t" blinking for 180 ticks, then "CLEARED"; the next decide closes the page. Once
// cleared the cursor stays on it.
class TCL_GENERAL_BACKUP_CLEAR_ITEM : public TCL_LINK_ITEM
{
public:
    static constexpr int32_t kCOUNTDOWN_TICKS = 180;

    explicit TCL_GENERAL_BACKUP_CLEAR_ITEM(const char* caption);
    ~TCL_GENERAL_BACKUP_CLEAR_ITEM() override;

    void OnTick(uint32_t word) override;
    void OnDecide() override;
    void OnPrevious() override;
    void OnNext() override;
    // Derived items clear first, then call this.
    virtual void onClear();

    // Back to armed with the given caption (a page does it on entry).
    void Reset(const char* caption);
    int32_t GetCountdown() const { return m_nCountdown; }
    int32_t IsCleared() const { return m_bCleared; }

protected:
    int32_t m_nCountdown = 0;
    int32_t m_bCleared = 0;
};

// A signed byte stepped by `step` on decide: past the maximum to the minimum when stepping up,
// past the minimum to the maximum when stepping down. The caption is a format with one integer
// conversion.
class TCL_GENERAL_INTEGER_ITEM : public TCL_INTEGER_ITEM_BASE<int8_t>
{
public:
    TCL_GENERAL_INTEGER_ITEM(const char* caption, int8_t* value, int minimum, int maximum,
                             int step);
    ~TCL_GENERAL_INTEGER_ITEM() override;

    void OnDecide() override;
    virtual void SetAddValue(int step);
    virtual void AddValue();

protected:
    int32_t m_nStep;
};

// One bit of an output byte buffer (bit number = byte index × 8 + bit), flipped on decide and
// shown "ON " or "OFF" through the line format ("%s     %s" of the cursor caption and the state
// by default). The buffer's size is given with it, so a bit beyond it is never touched.
class TCL_GENERAL_OUTPUT_ITEM : public TCL_CURSOR_ITEM
{
public:
    TCL_GENERAL_OUTPUT_ITEM(const char* caption, uint8_t bits, const char* format);
    ~TCL_GENERAL_OUTPUT_ITEM() override;

    const char* GetCaption() override;
    void OnDecide() override;

    // Binds the buffer of `size` bytes (a bit outside it shows "   " and is never flipped).
    void SetGeneralOutPointer(uint8_t* buffer, uint32_t size);
    uint8_t GetBits() const { return m_nBits; }

protected:
    bool HasBit() const { return m_pGeneralOut && m_nByteIndex < m_nBufferSize; }

    uint8_t* m_pGeneralOut = nullptr;
    uint32_t m_nBufferSize = 0;
    uint8_t m_nBits;
    uint8_t m_nByteIndex;
    uint8_t m_nBit;
    char m_szState[kCAPTION_SIZE] = {};
    char m_szFormat[kCAPTION_SIZE] = {};
    char m_szCaptionBuffer[kCAPTION_SIZE] = {};
};

// A link (null target closes the page) that, while disabled or hidden, drops its cursor mark and
// ignores the word even when the page's cursor points at it.
class TCL_LINK_ITEM_CUSTOM : public TCL_CURSOR_ITEM
{
public:
    TCL_LINK_ITEM_CUSTOM(const char* caption, TCL_MENU* target);
    ~TCL_LINK_ITEM_CUSTOM() override;

    void OnTick(uint32_t word) override;
    void OnDecide() override;
    void SetTarget(TCL_MENU* target) { m_pTarget = target; }

protected:
    TCL_MENU* m_pTarget;
};
