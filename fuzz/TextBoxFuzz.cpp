// Fuzz target: the text box with variables over any text, settings and variable table, in 2D and
// 3D, horizontal and vertical, in every encoding, with markup and as plain text. An input is:
//   8 setting bytes: flags (low four bits ucFlags, 0x10 vertical, 0x20 shadow, 0x40 3D, 0x80
//     plain text), layout mode (signed), encoding (0-2 a byte text in that encoding; 3 the text
//     is little-endian UCS-2 units and byte values convert by bits 2-3), width and height in
//     units of 4, character and line pitch (signed), scale in eighths;
//   a variable count (0xFF: no table; else up to 16), then per variable a type byte (kept as it
//     is, so unknown types come through) and four little-endian value bytes, or for type 3 a
//     zero-ended string;
//   the text, up to the end of the input.
// Checked beyond the sanitizers: the manager's buffers are never passed, every placed character
// is counted, the scales come back, the expanded text and its line table hold their limits and
// shape, and a text escaped with escapeMarkup lays out as the same text put plainly.
#include "core/morvane/ClassObject.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "tests/text/FontTestSupport.h"
#include "text/Lib_sFontDef.h"
#include "text/sFontManager.h"
#include "text/sFontTextBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzsupport::check;

// ASCII in several sizes with kerning pairs, a blank, kana, full-width forms and members of both
// line-break sets, so that every rule of the layout meets glyphs that have metrics.
fontgen::FontSpec fuzzFont()
{
    fontgen::FontSpec spec;
    spec.maxAscent = 10;
    spec.maxDescent = 3;
    spec.glyphMargin = 1;
    spec.pageSize = 256;
    std::vector<uint16_t> codes;
    for (uint16_t c = 0x21; c < 0x7F; ++c)
        codes.push_back(c);
    for (uint16_t c : {0x3001, 0x3002, 0x300C, 0x300D, 0x3042, 0x3044, 0x3063, 0x30FC, 0xFF08,
                       0xFF09, 0x2026, 0x201C, 0x201D})
        codes.push_back(c);
    for (uint16_t c = 0xFF10; c < 0xFF1A; ++c)
        codes.push_back(c);
    for (uint16_t c : codes) {
        const uint32_t w = 3 + c % 7, h = 6 + c % 5;
        spec.glyphs.push_back(fonttest::block(c, w, h, uint16_t(w + 2), 1, int16_t(h)));
    }
    spec.glyphs.push_back(fonttest::blank(' ', 4));
    spec.glyphs.push_back(fonttest::blank(0x3000, 12));
    for (fontgen::GlyphSpec& g : spec.glyphs)
        if (g.code == 'A')
            g.kerning = {{'V', -2}, {'W', -3}};
    return spec;
}

fonttest::OfflineFont* start()
{
    static fonttest::OfflineFont* font = nullptr;
    if (font)
        return font;
    fuzzsupport::startObjectSystem();
    fuzzsupport::silenceOutput();
    font = new fonttest::OfflineFont(fuzzFont());
    // Without a font every layout would measure nothing.
    check(font->ready());
    return font;
}

struct Input
{
    const uint8_t* p;
    const uint8_t* end;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
};

// The manager's cursors within their buffers; every draw item in this frame's quads.
void checkManager(const _sFontManager& manager, uint32_t placedBefore)
{
    check(manager.pStringBuffer <= manager.pStringCur && manager.pStringCur <= manager.pStringEnd);
    check(manager.pVertexBuffer <= manager.pVertexCur && manager.pVertexCur <= manager.pVertexEnd);
    check(manager.ulStringUsed >= placedBefore);
    check(manager.ulStringUsed == uint32_t(manager.pStringCur - manager.pStringBuffer));
    for (uint32_t s = 0; s < manager.ulSlotNum; ++s)
        for (const _sFontManager::DrawItem& item : manager.pSlots[s].drawItems) {
            const void* v = item.pVertices;
            check(item.ulQuadNum == 1 && v >= static_cast<const void*>(manager.pVertexBuffer)
                  && v < static_cast<const void*>(manager.pVertexCur));
        }
}

// The expanded text's shape: terminated within its buffer, every counted line ending with a
// line end right before the next line's start, colour codes with a palette index.
void checkExpanded(const _sFontTextBox::ExpandedText& out)
{
    check(out.ulLineNum <= uint32_t(_sFontTextBox::kLINE_STARTS));
    check(out.apLine[0] == out.aText);
    int n = 0;
    while (n < _sFontTextBox::kEXPANDED_UNITS && out.aText[n])
        n += out.aText[n] == _sFontTextBox::kCODE_COLOR ? 2 : 1;
    check(n < _sFontTextBox::kEXPANDED_UNITS && out.aText[n] == 0);
    uint32_t lineEnds = 0;
    for (int i = 0; i < n; ++i) {
        if (out.aText[i] == _sFontTextBox::kCODE_COLOR) {
            check(out.aText[++i] < 16);
        } else if (out.aText[i] == _sFontTextBox::kCODE_LINE_END) {
            ++lineEnds;
            if (lineEnds < out.ulLineNum)
                check(out.apLine[lineEnds] == out.aText + i + 1);
        }
    }
    // A text ended by an empty reference is cut at the start of its unfinished line.
    check(lineEnds == out.ulLineNum);
}

void setUp(_sFontTextBox& box, _sFontManager& manager, const uint8_t* settings)
{
    box.pFontManager = &manager;
    box.ulSlot = 1;
    box.ucFlags = settings[0] & 0x0F;
    box.bVertical = settings[0] & 0x10;
    box.bShadow = settings[0] & 0x20;
    box.lLayoutMode = int8_t(settings[1]);
    box.fWidth = float(settings[3]) * 4;
    box.fHeight = float(settings[4]) * 4;
    box.fCharPitch = float(int8_t(settings[5]));
    box.fLinePitch = float(int8_t(settings[6]));
    box.fScaleX = box.fScaleY = float(settings[7]) / 8;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k)
            box.aPalette[i][k] = 0xFF000000u | uint32_t(i * 16 + k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fonttest::OfflineFont* font = start();
    if (size < 9 || size > (1u << 16))
        return 0;
    const uint8_t* settings = data;
    Input in{data + 8, data + size};

    // The variable table; its strings live here for the call.
    const uint8_t count = in.byte();
    const bool noTable = count == 0xFF;
    std::vector<_sFontDef::Variant> variables(noTable ? 0 : count % 17);
    std::vector<std::string> strings(variables.size());
    for (size_t i = 0; i < variables.size(); ++i) {
        const uint8_t type = in.byte();
        variables[i].type = static_cast<_sFontDef::VariantTypeID>(type % 6);
        if (variables[i].type == _sFontDef::kTYPE_STRING) {
            while (in.more() && *in.p)
                strings[i] += char(in.byte());
            in.byte();
            variables[i].pString = strings[i].c_str();
        } else {
            uint32_t value = 0;
            for (int k = 0; k < 4; ++k)
                value |= uint32_t(in.byte()) << (8 * k);
            variables[i].uValue = value;
        }
    }

    // The text as bytes and as UCS-2 units.
    const std::string bytes(reinterpret_cast<const char*>(in.p), size_t(in.end - in.p));
    std::vector<uint16_t> units;
    const bool wide = (settings[2] & 3) == 3;
    if (wide)
        for (const uint8_t* q = in.p; q + 1 < in.end; q += 2)
            units.push_back(uint16_t(q[0] | q[1] << 8));
    else
        for (char c : bytes)
            units.push_back(uint8_t(c));
    units.push_back(0);
    _sFont::_idEncoding = wide ? (settings[2] >> 2) & 3 : settings[2] & 3;

    _sFontManager manager;
    manager.lMatrixMode = (settings[0] & 0x40) ? 0 : 1;
    manager.initialize(2, 2048);
    manager.setDatabase(1, &font->font, nullptr);
    _sFontTextBox box;
    setUp(box, manager, settings);
    box.pVariables = noTable ? nullptr : variables.data();
    box.ulVariableNum = uint32_t(variables.size());
    const float scaleX = box.fScaleX, scaleY = box.fScaleY;

    const bool plain = settings[0] & 0x80;
    if (wide)
        plain ? box.putPlainTextCore(units.data()) : box.putTextCore(units.data());
    else
        plain ? box.putPlainText(bytes.c_str()) : box.putText(bytes.c_str());
    check(box.fScaleX == scaleX && box.fScaleY == scaleY);
    checkManager(manager, 0);
    const uint32_t first = manager.ulStringUsed;
    // A second text in the same frame goes on from where the first ended.
    box.putTextCore(units.data());
    checkManager(manager, first);
    manager.draw();
    check(manager.pVertexCur == manager.pVertexBuffer && manager.ulStringUsed == 0);

    _sFontTextBox::ExpandedText expanded;
    box.expandText(units.data(), expanded);
    checkExpanded(expanded);

    // Escaped, the text lays out as the same text put plainly.
    std::vector<uint16_t> escaped(2 * units.size() + 1);
    check(_sFontTextBox::escapeMarkup(escaped.data(), units.data(), int(escaped.size())) >= 0);
    box.expandText(escaped.data(), expanded);
    checkExpanded(expanded);
    _sFontManager other;
    other.lMatrixMode = manager.lMatrixMode;
    other.initialize(2, 2048);
    other.setDatabase(1, &font->font, nullptr);
    box.putPlainTextCore(units.data());
    box.pFontManager = &other;
    box.putTextCore(escaped.data());
    check(manager.ulStringUsed == other.ulStringUsed);
    check(std::memcmp(manager.pStringBuffer, other.pStringBuffer,
                      manager.ulStringUsed * sizeof(uint16_t))
          == 0);
    check(manager.pSlots[1].drawItems.size() == other.pSlots[1].drawItems.size());
    return 0;
}
