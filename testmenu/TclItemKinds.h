#pragma once
// The framework's item kinds: a link that opens a page or closes the current one, editors bound
// to a byte the page owns (a number stepped in a range, a choice from a list of texts), and
// display lines (a label with a value text, a centred title, a guide that may close the page).
// An editor marks itself changed; the page tests that on exit to decide whether to save.
#include <cstdint>

#include "testmenu/TclItem.h"

class TCL_MENU;

// What a link does on decide from page: pushes target on the page's test root, or closes the
// current page for a null target. Nothing without a page or a root.
void TclFollowLink(TCL_MENU* page, TCL_MENU* target);

// Decide pushes the target on the test root; a null target closes the current page.
class TCL_LINK_ITEM : public TCL_CURSOR_ITEM
{
public:
    TCL_LINK_ITEM(const char* caption, TCL_MENU* target);
    ~TCL_LINK_ITEM() override;

    void OnDecide() override;
    TCL_MENU* GetTarget() const { return m_pTarget; }
    void SetTarget(TCL_MENU* target) { m_pTarget = target; }

protected:
    TCL_MENU* m_pTarget;
};

// What the integer editors share: the byte they edit (Byte: uint8_t or int8_t, null allowed), its
// bounds and the caption, a format with one integer conversion (e.g. "VOLUME %d") filled with the
// value. Each editor says how decide moves the value.
template <class Byte>
class TCL_INTEGER_ITEM_BASE : public TCL_CURSOR_ITEM
{
public:
    ~TCL_INTEGER_ITEM_BASE() override;

    const char* GetCaption() override;

    // The byte, or the minimum without one.
    virtual int GetValue();
    virtual void SetMaxValue(int maximum);
    virtual void SetMinValue(int minimum);

protected:
    TCL_INTEGER_ITEM_BASE(const char* caption, Byte* value, int minimum, int maximum);

    Byte* m_pValue;
    int32_t m_nMin;
    int32_t m_nMax;
    char m_szCaptionBuffer[kCAPTION_SIZE] = {};
};

extern template class TCL_INTEGER_ITEM_BASE<uint8_t>;
extern template class TCL_INTEGER_ITEM_BASE<int8_t>;

// A byte stepped by one on decide, wrapping from past the maximum to the minimum.
class TCL_INTEGER_ITEM : public TCL_INTEGER_ITEM_BASE<uint8_t>
{
public:
    TCL_INTEGER_ITEM(const char* caption, uint8_t* value, int minimum, int maximum);
    ~TCL_INTEGER_ITEM() override;

    void OnDecide() override;
    virtual void IncrementValue();
};

// A byte choosing one text of a null-terminated list; decide steps it, wrapping to 0. A value
// not below the count shows the last entry.
class TCL_TOGGLE_ITEM : public TCL_CURSOR_ITEM
{
public:
    TCL_TOGGLE_ITEM(const char* caption, uint8_t* value, const char* const* list);
    ~TCL_TOGGLE_ITEM() override;

    const char* GetCaption() override;
    void OnDecide() override;

    virtual int GetValue();           // the byte, or 0 without one
    virtual void SetValue(int value); // stores min(value, count); negative stores 0
    virtual void IncrementValue();

    // Value 0, the new list, recounted.
    void SetValueList(const char* const* list);
    int32_t GetEntryCount() const { return m_nEntryCount; }

protected:
    uint8_t* m_pValue;
    const char* const* m_pValueList;
    int32_t m_nEntryCount = 0;
    char m_szCaptionBuffer[kCAPTION_SIZE] = {};
};

// A label followed by a text the page owns and changes ("(null)" while null). Not selectable.
class TCL_STRING_ITEM : public TCL_ITEM
{
public:
    TCL_STRING_ITEM(const char* caption, const char* value);
    ~TCL_STRING_ITEM() override;

    const char* GetCaption() override;
    void SetValueText(const char* value) { m_pValue = value; }

protected:
    const char* m_pValue;
    char m_szCaptionBuffer[kCAPTION_SIZE] = {};
};

// A page title, centred: its row, an optional sub-title row, then an empty row.
class TCL_TITLE_ITEM : public TCL_ITEM
{
public:
    static constexpr size_t kSUBTITLE_MAX = 62;

    explicit TCL_TITLE_ITEM(const char* caption);
    TCL_TITLE_ITEM(const char* caption, uint32_t option);
    TCL_TITLE_ITEM(const char* caption, const char* subTitle);
    ~TCL_TITLE_ITEM() override;

    TCL_LOCATOR OnRender(const TCL_LOCATOR& loc) override;
    virtual const char* GetSubTitle();
    // Copies at most 62 characters; null clears it.
    void SetSubTitle(const char* text);

protected:
    char m_szSubTitle[kCAPTION_SIZE] = {};
};

// The operator's hint at the end of a page, after an empty row (or, pinned, three rows above
// the grid's bottom, centred). With exit-on-decide a TEST push anywhere on the page closes it.
class TCL_GUIDE_ITEM : public TCL_ITEM
{
public:
    TCL_GUIDE_ITEM(const char* caption, long exitOnDecide);
    TCL_GUIDE_ITEM(const char* caption, long exitOnDecide, uint32_t option, long pinned);
    ~TCL_GUIDE_ITEM() override;

    void OnTick(uint32_t word) override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& loc) override;
    virtual int32_t GetExitOnDecide();
    virtual void SetExitOnDecide(long exitOnDecide);
    int32_t GetPinned() const { return m_bPinned; }

protected:
    int32_t m_bExitOnDecide;
    int32_t m_bPinned;
};
