/*
 * Moves a leaf's text from its table into the font system and computes packed text colours.
 * VlmTakeText copies an entry and binds the font to the environment's manager; VlmConvertText
 * depends on such a binding, since an unbound font yields an empty string. The encoding and the
 * manager's string buffer are shared state that outlives these calls.
 */
#include "layout/momentum/VlmText.h"

#include "layout/VlkDataInst.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/ZrUtility.h"
#include "text/sFont.h"
#include "text/sFontTextBox.h"

using sarith_text_table_morvane::SarithText;
using sarith_text_table_morvane::SarithTextTable;

SarithTextTable* VlmLeafTextTable(const _vlkLeafStatus* leaf)
{
    // Only a font resource the leaf really bound: any other leaf's resource is a list record.
    if (!leaf || leaf->kind != VlkDataInst::kKIND_OSFT || !leaf->resource)
        return nullptr;
    // The kind test above is what makes this downcast valid: static_cast checks nothing at run
    // time.
    const auto* font = static_cast<const OvSarithFont*>(static_cast<OvContainer*>(leaf->resource));
    return font->GetTextTable();
}

bool VlmTakeText(const _vlkLeafStatus* leaf, int32_t number, SarithText& out, _sFont& font)
{
    const SarithTextTable* table = VlmLeafTextTable(leaf);
    _sFontManager* manager = g_pEnv ? g_pEnv->GetFontManager() : nullptr;
    if (!table || !manager || number < 0 || number >= table->getTextCount())
        return false;
    table->getSarithText(unsigned(number), out);
    font.pFontManager = manager;
    return true;
}

void VlmTakeBoxLayout(const VlkMomParamView& p, _sFontTextBox& box)
{
    // The switches here are on for the value 1 alone; a 2 counts as off.
    box.bShadow = p.s32(13) == 1;
    box.ulSlot = p.u32(1);
    box.bVertical = p.s32(2) == 1;
    const int32_t alignment = p.s32(14);
    box.lLayoutMode = alignment >= 0 && alignment <= 8 ? alignment : 0;
    if (p.s32(15) == 1)
        box.ucFlags |= _sFontTextBox::FLAG_KINSOKU;
    else
        box.ucFlags &= uint8_t(~_sFontTextBox::FLAG_KINSOKU);
    box.fLinePitch = p.f32(11);
    box.fCharPitch = p.f32(12);
}

const uint16_t* VlmConvertText(_sFont& font, const char* text)
{
    static const uint16_t kEMPTY[1] = {0};
    _sFontManager* manager = font.pFontManager;
    if (!manager || !manager->pStringCur)
        return kEMPTY;
    // Kept to tell success from failure: a conversion that took something has moved pStringCur on.
    // The result lies in the manager's buffer, so the caller does not own it.
    uint16_t* at = manager->pStringCur;
    switch (_sFont::_idEncoding) {
    case 1:
        font.setStringBySJIS(at, text);
        break;
    case 2:
        font.setStringByEUC(at, text);
        break;
    default:
        font.setStringByUTF8(at, text);
        break;
    }
    // Nothing taken: what lies there is not this text.
    return manager->pStringCur != at ? at : kEMPTY;
}

void VlmPutBoxText(_sFontTextBox& box, const char* text)
{
    // The encoding is a static shared beyond this box, so the substitute 0 lasts for the one call
    // and the old value must be put back.
    const int encoding = _sFont::_idEncoding;
    if (encoding < 0 || encoding > 2)
        _sFont::_idEncoding = 0;
    box.putText(text);
    _sFont::_idEncoding = encoding;
}

uint32_t VlmFirstItemColor(VlmRef colourList, uint32_t alpha)
{
    const int32_t* rgb = colourList.deref(1).deref(0).data().as<int32_t>(3);
    if (!rgb)
        return (alpha & 0xFFu) << 24 | 0x00FFFFFFu;
    return _vlkPackColorBytes(rgb[0], rgb[1], rgb[2], int32_t(alpha));
}

uint32_t VlmBlendLeafColor(uint32_t colour, uint32_t leaf, int32_t mode)
{
    auto channel = [](uint32_t c, int shift) { return (c >> shift) & 0xFFu; };
    const uint32_t la = channel(leaf, 24);
    uint32_t out = 0;
    switch (mode) {
    // Alpha is multiplied too, and the division by 256 makes 255 times 255 come out as 254.
    case 0:
        for (int shift = 0; shift < 32; shift += 8)
            out |= (channel(colour, shift) * channel(leaf, shift) / 256u) << shift;
        return out;
    case 1:
        out = colour & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // la masks the leaf channel bit by bit: 0xFF passes it whole, 0 drops it, and 0x80
            // turns 0xC0 into 0x80.
            const uint32_t sum = channel(colour, shift) + (channel(leaf, shift) & la);
            out |= (sum > 255u ? 255u : sum) << shift;
        }
        return out;
    case 2:
        out = colour & 0xFF000000u;
        // The two masks share no bit, so the sum needs no clamp: la 0xF0, colour 0xAB and leaf
        // 0xCD give 0x0B + 0xC0 = 0xCB.
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((channel(colour, shift) & ~la) & 0xFFu) + (channel(leaf, shift) & la))
                   << shift;
        return out;
    default:
        return colour;
    }
}
