/*
 * Shows its elements from one of two sources, picked for the whole array by literalMode: the table
 * texts loaded by the constructor and setStaticText, or the entries written by setTextArray and
 * setTextArrayClear. ExecCallingNow reads the chosen source, converts it into wideTexts along with
 * its measured bounds, and places the font from those bounds. DrawCallingNow reads only wideTexts,
 * so a new text appears after the next update, not at once.
 */
#include "ui/modules/vlmOlfArrayTextEx.h"

#include "text/sOlfFont.h"


_vlkMomBase* _vlmOlfArrayTextEx::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmOlfArrayTextEx>(trunk, branch, leaf);
}

_vlmOlfArrayTextEx::_vlmOlfArrayTextEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
    : cVlmOlfArray(trunk, branch, leaf, kELEMENT_LIST)
{
    // These vectors run parallel to the base's entries and need their full size before the loop
    // indexes them.
    staticTexts.resize(count());
    wideTexts.resize(count());
    staticEncodings.assign(count(), kVLM_ENCODING_UTF8);
    for (uint32_t i = 0; i < count(); ++i) {
        wideTexts[i].text[0] = 0;
        for (int32_t& b : wideTexts[i].bounds)
            b = 0;
        if (!VlmOlfTableText(_pLeafStatus, int32_t(element(i).word(kE_STATIC_TEXT)),
                             staticTexts[i]))
            setDisabled();
    }
}

bool _vlmOlfArrayTextEx::setTextArray(long index, const char* text)
{
    if (index < 0 || uint64_t(index) >= count())
        return false;
    // Set only after the index test, so a refused call leaves the table texts showing. An accepted
    // call switches all elements, not just this one: the others then show their own entries
    // instead of their table texts.
    literalMode = 1;
    entries[size_t(index)].encoding = kVLM_ENCODING_SJIS;
    VlmOlfCopyText(entries[size_t(index)].text, text, kVLM_ENCODING_SJIS);
    return true;
}

void _vlmOlfArrayTextEx::setTextArrayClear()
{
    literalMode = 1;
    for (sOlfTextEntry& e : entries) {
        e.text[0] = 0;
        e.encoding = kVLM_ENCODING_SJIS;
    }
}

void _vlmOlfArrayTextEx::setStaticText(long index, long no)
{
    sarith_text_table_morvane::SarithText entry;
    // The number is tested before the index, so a bad number disables the module even when the
    // index is bad too.
    if (no < 0 || no > INT32_MAX || !VlmOlfTableText(_pLeafStatus, int32_t(no), entry)) {
        setDisabled();
        return;
    }
    if (index < 0 || uint64_t(index) >= count())
        return;
    // Stored in literal mode as well, but ExecCallingNow does not read it then.
    staticTexts[size_t(index)] = entry;
}

void _vlmOlfArrayTextEx::ExecCallingNow(ZrMatrix* matrix, float)
{
    const VlkMomParamView& p = param();
    // One edge colour from the module record serves all elements, including those that use their
    // own settings.
    const _sSerial::_sColor8 edgeColor =
        VlmOlfEdgeColor(p.f32(kEDGE_RED), p.f32(kEDGE_GREEN), p.f32(kEDGE_BLUE),
                        p.f32(kEDGE_INTENSITY));
    const uint32_t n = liveCount();
    for (uint32_t i = 0; i < n; ++i) {
        const VlmRef e = element(i);
        const bool shared = int32_t(e.word(kE_USE_SHARED)) != 0;
        auto pick = [&](uint32_t own, uint32_t module) {
            return shared ? p.s32(module) : int32_t(e.word(own));
        };
        const int32_t align = pick(kE_ALIGN, kALIGN);
        _sOlfFont& font = *fonts[i];
        // The Y offset goes to the font here with its sign turned, 12 as -12, and so has no part
        // in the y sum below.
        font.setAttribute(VlmOlfAttributeWord(pick(kE_BOLD, kBOLD), pick(kE_SLANT, kSLANT),
                                              pick(kE_EDGE, kEDGE), pick(kE_SHADOW, kSHADOW)),
                          uint32_t(pick(kE_GLYPH_WIDTH, kGLYPH_WIDTH)),
                          uint32_t(pick(kE_GLYPH_HEIGHT, kGLYPH_HEIGHT)), 0,
                          -long(pick(kE_Y_OFFSET, kY_OFFSET)), pick(kE_BOLD_WEIGHT, kBOLD_WEIGHT),
                          uint32_t(pick(kE_EDGE_WIDTH, kEDGE_WIDTH)), edgeColor);
        VlmOlfTextColor(font, leafColor());
        VlmOlfLeafShadow(font, leafColor(), p.f32(kSHADOW_RED), p.f32(kSHADOW_GREEN),
                         p.f32(kSHADOW_BLUE), p.f32(kSHADOW_INTENSITY), p.s32(kSHADOW_X),
                         p.s32(kSHADOW_Y));
        const char* text;
        int32_t encoding;
        // Lives for one pass of the loop, which is enough because the text is converted to its
        // wide form within the same pass.
        char tableText[kVLM_TEXT_BYTES];
        if (literalMode) {
            text = entries[i].text;
            encoding = entries[i].encoding;
        } else {
            VlmOlfCopyText(tableText, staticTexts[i].text.getText(), kVLM_ENCODING_UTF8);
            text = tableText;
            encoding = staticEncodings[i];
        }
        sOlfWideEntry& wide = wideTexts[i];
        if (text[0] == 0) {
            // Without this reset the element would keep the wide text and bounds of an earlier
            // step, and DrawCallingNow would go on showing the old string.
            wide.text[0] = 0;
            for (int32_t& b : wide.bounds)
                b = 0;
        } else {
            _sOlfFont::_nEncodingID = encoding;
            VlmOlfToWide(wide.text, text, encoding);
            font.usSlot = uint16_t(p.u32(1));
            long w = 0, h = 0, top = 0, left = 0;
            font.getBoundingInfoByWideString(wide.text, w, h, top, left);
            wide.bounds[0] = int32_t(w);
            wide.bounds[1] = int32_t(h);
            wide.bounds[2] = int32_t(top);
            wide.bounds[3] = int32_t(left);
        }
        float dx, dy;
        VlmOlfAnchor(align, float(wide.bounds[0]), float(wide.bounds[1]), dx, dy);
        // The product is taken unsigned because signed overflow is undefined; negative steps still
        // come out right, as -5 for element 3 wraps to -15.
        const int32_t stepX = int32_t(uint32_t(p.s32(kSTEP_X)) * i);
        const int32_t stepY = int32_t(uint32_t(p.s32(kSTEP_Y)) * i);
        const float x = float(int32_t(e.word(kE_POS_X))) + dx + float(stepX);
        const float y = float(int32_t(e.word(kE_POS_Y))) + dy - float(stepY);
        VlmOlfTransform(font, matrix, x, y, snapToPixel != 0);
    }
}

void _vlmOlfArrayTextEx::DrawCallingNow(ZrMatrix*, float)
{
    const uint16_t group = VlmOlfSortGroup(param().s32(kSORT_GROUP));
    for (_sOlfFont* f : fonts)
        f->drawItem.usSortGroup = group;
    const uint32_t n = liveCount();
    // No encoding ID is needed here, since the strings are already in wide form.
    for (uint32_t i = 0; i < n; ++i)
        fonts[i]->putByWideString(wideTexts[i].text);
}
