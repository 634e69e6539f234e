/*
 * Keeps one text in byte form, its converted wide form, its measured bounds and its anchor shift,
 * and redoes the last three only when needed. The setters store bytes and raise textDirty; the
 * next ExecCallingNow lays the text out and builds the font's transform. DrawCallingNow then puts
 * the cached wide text, so a changed text shows only after that step has run.
 */
#include "ui/modules/VlmOlfLaidText.h"

#include "text/sOlfFont.h"

// The words table is kept by reference and has to outlive the module. The font must exist before
// setAttribute(), which writes through it.
cVlmOlfLaidText::cVlmOlfLaidText(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf, const Words& words)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), font(nullptr), _words(words)
{
    sarith_text_table_morvane::SarithText entry;
    if (VlmOlfTableText(_pLeafStatus, s32(_words.staticTextNo), entry))
        VlmOlfCopyText(text, entry.text.getText(), kVLM_ENCODING_UTF8);
    else
        setDisabled();
    font = new _sOlfFont(uint16_t(s32(_words.fontSlot)));
    setAttribute();
}

cVlmOlfLaidText::~cVlmOlfLaidText()
{
    delete font;
}

void cVlmOlfLaidText::_swapCallback(uint32_t)
{
    replayPackets();
}

void cVlmOlfLaidText::setTextSJIS(const char* literal)
{
    // Set before the copy, because the encoding decides where an overlong text may be cut.
    encoding = kVLM_ENCODING_SJIS;
    VlmOlfCopyText(text, literal, encoding);
    textDirty = 1;
}

void cVlmOlfLaidText::setText(const char* literal)
{
    // The bytes are taken to be in the current encoding, which is UTF-8 after setStaticText() and
    // Shift-JIS after setTextSJIS().
    VlmOlfCopyText(text, literal, encoding);
    textDirty = 1;
}

void cVlmOlfLaidText::setStaticText(long no)
{
    sarith_text_table_morvane::SarithText entry;
    // The range test comes first so that a long wider than 32 bits is refused rather than narrowed
    // to some other entry's number.
    if (no > INT32_MAX || !VlmOlfTableText(_pLeafStatus, int32_t(no), entry))
        setDisabled();
    VlmOlfCopyText(text, entry.text.getText(), kVLM_ENCODING_UTF8);
    textDirty = 1;
    encoding = kVLM_ENCODING_UTF8;
}

void cVlmOlfLaidText::setAttribute()
{
    const uint32_t word = VlmOlfAttributeWord(s32(_words.bold), s32(_words.slant),
                                              s32(_words.edge), s32(_words.shadow));
    const _sSerial::_sColor8 edge = VlmOlfEdgeColor(f32(_words.edgeRed), f32(_words.edgeGreen),
                                                    f32(_words.edgeBlue),
                                                    f32(_words.edgeIntensity));
    // Only the extended text hands its y offset to the text object (negated).
    const long offsetY = _words.yOffset >= 0 ? -long(s32(_words.yOffset)) : 0;
    font->setAttribute(word, uint32_t(s32(_words.glyphWidth)), uint32_t(s32(_words.glyphHeight)),
                       0, offsetY, s32(_words.boldWeight), uint32_t(s32(_words.edgeWidth)), edge);
}

void cVlmOlfLaidText::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void cVlmOlfLaidText::layOut()
{
    _sOlfFont::_nEncodingID = encoding;
    if (text[0] == 0) {
        wideText[0] = 0;
        for (int32_t& b : textBounds)
            b = 0;
    } else {
        VlmOlfToWide(wideText, text, encoding);
        font->usSlot = uint16_t(s32(_words.fontSlot));
        // A class without a spacing word leaves both pitches of the font as they are.
        if (_words.charSpacing >= 0) {
            font->lCharPitch = s32(_words.charSpacing);
            font->lLinePitch = s32(_words.linePitch);
        }
        long w = 0, h = 0, top = 0, left = 0;
        font->getBoundingInfoByWideString(wideText, w, h, top, left);
        textBounds[0] = int32_t(w);
        textBounds[1] = int32_t(h);
        textBounds[2] = int32_t(top);
        textBounds[3] = int32_t(left);
        afterMeasure();
    }
    float dx, dy;
    VlmOlfAnchor(s32(_words.align), float(textBounds[0]), float(textBounds[1]), dx, dy);
    adjustAnchor(dy);
    if (snapToPixel) {
        // The cast drops the fraction toward zero: a centred text 25 wide has a shift of -12.5,
        // which becomes -12.
        dx = float(int32_t(dx));
        dy = float(int32_t(dy));
    }
    textOffset[0] = dx;
    textOffset[1] = dy;
    textOffset[2] = 0.0f;
}

void cVlmOlfLaidText::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (attributeDirty) {
        setAttribute();
        attributeDirty = 0;
    }
    VlmOlfTextColor(*font, leafColor());
    shadowColors();
    // Must come before textOffset is read below, since layOut() rewrites it.
    if (textDirty) {
        layOut();
        textDirty = 0;
    }
    float ox = textOffset[0], oy = textOffset[1];
    extraOffset(ox, oy);
    VlmOlfTransform(*font, matrix, ox, oy, snapToPixel != 0);
    afterTransform(matrix);
}

void cVlmOlfLaidText::DrawCallingNow(ZrMatrix*, float)
{
    font->drawItem.usSortGroup = VlmOlfSortGroup(s32(_words.sortGroup));
    font->putByWideString(wideText);
}
