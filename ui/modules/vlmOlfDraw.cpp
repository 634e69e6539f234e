/*
 * Draws one text with an outline font that the module owns. The constructor and the two setters
 * fill the text buffer; each execution step then loads font attributes and colours from the
 * parameter record, measures the string and builds its transform, so that the draw step only has
 * to submit it. The encoding travels through a static of the font class, so it is set again before
 * the font reads the string.
 */
#include "ui/modules/vlmOlfDraw.h"

#include "layout/adaptor/OvAttribute.h"
#include "text/sOlfFont.h"


_vlkMomBase* _vlmOlfDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmOlfDraw>(trunk, branch, leaf);
}

_vlmOlfDraw::_vlmOlfDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), font(new _sOlfFont(0))
{
    if (!VlmOlfTableText(_pLeafStatus, param().s32(kSTATIC_TEXT), staticText))
        setDisabled();
    VlmOlfCopyText(text, staticText.text.getText(), kVLM_ENCODING_UTF8);
}

_vlmOlfDraw::~_vlmOlfDraw()
{
    delete font;
}

void _vlmOlfDraw::setTextSJIS(const char* literal)
{
    // Kept for later steps too: the font is told this encoding whenever it reads the buffer, so
    // text and encoding have to change together.
    encoding = kVLM_ENCODING_SJIS;
    VlmOlfCopyText(text, literal, encoding);
}

void _vlmOlfDraw::setStaticText(long no)
{
    // The range test precedes the narrowing cast: with a 64-bit long, 4294967297 would otherwise
    // become entry 1.
    if (no > INT32_MAX || !VlmOlfTableText(_pLeafStatus, int32_t(no), staticText))
        setDisabled();
    VlmOlfCopyText(text, staticText.text.getText(), kVLM_ENCODING_UTF8);
    encoding = kVLM_ENCODING_UTF8;
}

void _vlmOlfDraw::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmOlfDraw::ExecCallingNow(ZrMatrix* matrix, float)
{
    const VlkMomParamView& p = param();
    font->usSlot = uint16_t(p.u32(kFONT_SLOT));
    font->setAttribute(
        VlmOlfAttributeWord(p.s32(kBOLD), p.s32(kSLANT), p.s32(kEDGE), p.s32(kSHADOW)),
        p.u32(kGLYPH_WIDTH), p.u32(kGLYPH_HEIGHT), 0, 0, -1, 2, _sSerial::_sColor8::black);
    const OvColorReal& leaf = leafColor();
    const OvColorReal colour = {leaf.r * tint[0], leaf.g * tint[1], leaf.b * tint[2],
                                leaf.a * tint[3]};
    VlmOlfTextColor(*font, colour);
    VlmOlfLeafShadow(*font, colour, p.f32(kSHADOW_RED), p.f32(kSHADOW_GREEN),
                     p.f32(kSHADOW_BLUE), p.f32(kSHADOW_INTENSITY), p.s32(kSHADOW_X),
                     p.s32(kSHADOW_Y));
    _sOlfFont::_nEncodingID = encoding;
    font->cacheByString(text, VlmOlfCutLength(text, encoding));
    long w = 0, h = 0, top = 0, left = 0;
    _sOlfFont::_nEncodingID = encoding;
    font->getBoundingInfoByString(text, w, h, top, left);
    float dx, dy;
    VlmOlfAnchor(p.s32(kALIGN), float(w), float(h), dx, dy);
    // Added after VlmOlfAnchor, which writes dy; any earlier and the offset would be lost.
    dy += float(p.s32(kY_OFFSET));
    VlmOlfTransform(*font, matrix, dx, dy, snapToPixel != 0);
}

void _vlmOlfDraw::DrawCallingNow(ZrMatrix*, float)
{
    font->drawItem.usSortGroup = VlmOlfSortGroup(param().s32(kSORT_GROUP));
    _sOlfFont::_nEncodingID = encoding;
    font->putByString(text);
}
