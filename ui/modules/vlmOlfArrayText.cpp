/*
 * Keeps one byte string with its encoding for each element and turns it into placed font output in
 * two passes. The constructor fills the strings from the text table, and the setters overwrite
 * them without touching the fonts. ExecCallingNow sets up each live element's font, measures its
 * string and places it; DrawCallingNow then puts the same strings with those fonts, so it relies
 * on an update having run first. Both passes set the font class's shared encoding ID before they
 * hand over a string.
 */
#include "ui/modules/vlmOlfArrayText.h"

#include "text/sOlfFont.h"


_vlkMomBase* _vlmOlfArrayText::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmOlfArrayText>(trunk, branch, leaf);
}

_vlmOlfArrayText::_vlmOlfArrayText(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
    : cVlmOlfArray(trunk, branch, leaf, kELEMENT_LIST)
{
    for (uint32_t i = 0; i < count(); ++i) {
        sarith_text_table_morvane::SarithText entry;
        const int32_t no = int32_t(element(i).word(kE_STATIC_TEXT));
        if (VlmOlfTableText(_pLeafStatus, no, entry)) {
            VlmOlfCopyText(entries[i].text, entry.text.getText(), kVLM_ENCODING_UTF8);
            entries[i].encoding = kVLM_ENCODING_UTF8;
        } else {
            // A single blank keeps the element's place.
            entries[i].text[0] = ' ';
            entries[i].text[1] = 0;
            entries[i].encoding = kVLM_ENCODING_SJIS;
            // One missing table text disables the whole module, while the loop goes on so that
            // later elements still get theirs.
            setDisabled();
        }
    }
}

bool _vlmOlfArrayText::setTextArray(long index, const char* text)
{
    if (index < 0 || uint64_t(index) >= count())
        return false;
    entries[size_t(index)].encoding = kVLM_ENCODING_SJIS;
    VlmOlfCopyText(entries[size_t(index)].text, text, kVLM_ENCODING_SJIS);
    return true;
}

void _vlmOlfArrayText::setTextArrayClear()
{
    for (sOlfTextEntry& e : entries) {
        e.text[0] = 0;
        e.encoding = kVLM_ENCODING_SJIS;
    }
}

void _vlmOlfArrayText::setStaticText(long index, long no)
{
    sarith_text_table_morvane::SarithText entry;
    // The range is tested before the cast: where long has 64 bits, 4294967297 would otherwise be
    // cut to entry 1.
    if (no < 0 || no > INT32_MAX || !VlmOlfTableText(_pLeafStatus, int32_t(no), entry))
        return;
    if (index < 0 || uint64_t(index) >= count())
        return;
    VlmOlfCopyText(entries[size_t(index)].text, entry.text.getText(), kVLM_ENCODING_UTF8);
    entries[size_t(index)].encoding = kVLM_ENCODING_UTF8;
}

void _vlmOlfArrayText::ExecCallingNow(ZrMatrix* matrix, float)
{
    const VlkMomParamView& p = param();
    const uint32_t n = liveCount();
    for (uint32_t i = 0; i < n; ++i) {
        const VlmRef e = element(i);
        const bool shared = int32_t(e.word(kE_USE_SHARED)) != 0;
        // The switch covers all picked settings of an element at once: size, style, alignment and
        // Y offset come either from the module record or from the element. Text and position are
        // always the element's own, shadow colour and shadow distance always the module's.
        auto pick = [&](uint32_t own, uint32_t module) {
            return shared ? p.s32(module) : int32_t(e.word(own));
        };
        const int32_t align = pick(kE_ALIGN, kALIGN);
        const int32_t yOffset = pick(kE_Y_OFFSET, kY_OFFSET);
        _sOlfFont& font = *fonts[i];
        font.setAttribute(VlmOlfAttributeWord(pick(kE_BOLD, kBOLD), pick(kE_SLANT, kSLANT),
                                              pick(kE_EDGE, kEDGE), pick(kE_SHADOW, kSHADOW)),
                          uint32_t(pick(kE_GLYPH_WIDTH, kGLYPH_WIDTH)),
                          uint32_t(pick(kE_GLYPH_HEIGHT, kGLYPH_HEIGHT)), 0, 0, -1, 2,
                          _sSerial::_sColor8::black);
        VlmOlfTextColor(font, leafColor());
        VlmOlfLeafShadow(font, leafColor(), p.f32(kSHADOW_RED), p.f32(kSHADOW_GREEN),
                         p.f32(kSHADOW_BLUE), p.f32(kSHADOW_INTENSITY), p.s32(kSHADOW_X),
                         p.s32(kSHADOW_Y));
        const sOlfTextEntry& entry = entries[i];
        // _nEncodingID is static, so it still holds whatever was set for the last string of any
        // font; a UTF-8 text after a Shift-JIS neighbour would be taken as Shift-JIS without this.
        _sOlfFont::_nEncodingID = entry.encoding;
        font.cacheByString(entry.text, VlmOlfCutLength(entry.text, entry.encoding));
        long w = 0, h = 0, top = 0, left = 0;
        _sOlfFont::_nEncodingID = entry.encoding;
        font.getBoundingInfoByString(entry.text, w, h, top, left);
        float dx, dy;
        VlmOlfAnchor(align, float(w), float(h), dx, dy);
        // Whole numbers of the data: the sums wrap as 32-bit values, never overflow.
        const int32_t stepX = int32_t(uint32_t(p.s32(kSTEP_X)) * i);
        const int32_t stepY = int32_t(uint32_t(p.s32(kSTEP_Y)) * i);
        const float x = float(int32_t(e.word(kE_POS_X))) + dx + float(stepX);
        // Y steps are subtracted while X steps are added: with a position of 100, a Y step of 30
        // and no offsets, element 2 gets y = 100 - 60 = 40.
        const float y = float(int32_t(e.word(kE_POS_Y))) + dy + float(yOffset) - float(stepY);
        VlmOlfTransform(font, matrix, x, y, snapToPixel != 0);
    }
}

void _vlmOlfArrayText::DrawCallingNow(ZrMatrix*, float)
{
    const uint16_t group = VlmOlfSortGroup(param().s32(kSORT_GROUP));
    // Every font gets the group, also those past liveCount() that are not put below.
    for (_sOlfFont* f : fonts)
        f->drawItem.usSortGroup = group;
    const uint32_t n = liveCount();
    for (uint32_t i = 0; i < n; ++i) {
        _sOlfFont::_nEncodingID = entries[i].encoding;
        fonts[i]->putByString(entries[i].text);
    }
}
