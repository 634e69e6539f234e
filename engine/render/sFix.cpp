#include "engine/render/sFix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/gl/sPolyVertex.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sFixFontHooks.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"

_sFixFontHooks g_fixFontHooks = {};

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace sfix {

constexpr const char* kFONT_FILE = "fix_pc_k.sfz";
constexpr const char* kDEFAULT_FOLDER = "fix/";
constexpr unsigned long kTEXT_UNITS = _sFix::kTEXT_BYTES / 2;
// Room for a shadow and a glyph quad per character of a full text buffer, and a box per
// character; six vertices (two triangles) a quad.
constexpr unsigned long kTEXTURED_QUADS = 2 * kTEXT_UNITS;
constexpr unsigned long kBOX_QUADS = kTEXT_UNITS;
constexpr unsigned long kEUC_BYTES = 256; // EUC-JP goes through Shift-JIS in a buffer this size
constexpr uint16_t kMISSING_CODE = 0x3F;  // '?'

// Words whose bytes in memory order are red, green, blue, alpha.
constexpr uint32_t kFrontColor[_sFix::kCOLORS] = {
    0xFF000000u, // 0 black
    0xFFFF8080u, // 1 light blue
    0xFF80FF80u, // 2 light green
    0xFF8080FFu, // 3 light red
    0xFFFFFF80u, // 4 light cyan
    0xFF80FFFFu, // 5 light yellow
    0xFFFF80FFu, // 6 light magenta
    0xFFFFFFFFu, // 7 white
    0xFF808080u, // 8 grey
};
constexpr uint32_t kBackColor[_sFix::kCOLORS] = {
    0xFF404040u, // 0 dark grey
    0xFF400000u, // 1 dark blue
    0xFF004000u, // 2 dark green
    0xFF000040u, // 3 dark red
    0xFF404000u, // 4 dark cyan
    0xFF004040u, // 5 dark yellow
    0xFF400040u, // 6 dark magenta
    0xFF404040u, // 7 dark grey
    0xFF202020u, // 8 darker grey
};

struct Entry
{
    int32_t x, y; // pixels
    unsigned long colour;
    float priority;
    float front, back; // transparencies
    bool pixel;        // x, y from the window corner rather than the start position
    const uint16_t* text;
    Entry* next;
};

struct Rgba
{
    uint8_t r, g, b, a;
};

struct State
{
    // Settings.
    _sFix::FIX_ENCODING_TYPE encoding = _sFix::FIX_ENCODING_SJIS;
    int32_t scale = 1;
    int32_t startX = 0, startY = 0;
    _sFix::FIX_COLOR_TYPE colour = _sFix::FIX_COLOR_WHITE;
    float priority = 0.0f;
    float front = 1.0f, back = 1.0f;

    // Queue of this frame.
    uint16_t text[kTEXT_UNITS];
    unsigned long textUsed = 0; // units, terminators included
    Entry entry[_sFix::kENTRIES];
    unsigned long count = 0;
    Entry* head = nullptr;

    // Font.
    _sFontDatabase* font = nullptr;
    uint16_t maxAscent = 0;
    uint16_t glyphMargin = 0;
    _sFixGlyph glyph[_sFix::kGLYPHS]; // glyph j serves the j-th character of a string

    // Vertices of one draw.
    _sPolyVertexPCT textured[kTEXTURED_QUADS * 6];
    _sPolyVertexPC box[kBOX_QUADS * 6];
    unsigned long texturedQuads = 0;
    unsigned long boxQuads = 0;
};

State g_state;

bool isActive()
{
    return (_sSystem::ulFlags & _sSystem::kFLAG_FIX_ACTIVE) != 0;
}

int32_t saturate(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// a * b, held at the ends of the 32-bit range rather than wrapping.
int32_t mulSaturate(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? INT32_MIN : INT32_MAX;
    return saturate(product);
}

// A byte of alpha times a transparency, truncated; a transparency outside 0 to 1 (or not a
// number) is held at the nearer end, since the product must stay a byte.
uint8_t scaleAlpha(uint8_t alpha, float transparency)
{
    if (!(transparency > 0.0f))
        return 0;
    if (transparency >= 1.0f)
        return alpha;
    return static_cast<uint8_t>(static_cast<float>(alpha) * transparency);
}

Rgba colourOf(uint32_t word, float transparency)
{
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
            scaleAlpha(uint8_t(word >> 24), transparency)};
}

// The units of text up to its terminator, looking at most capacity units.
unsigned long unitsBefore(const uint16_t* text, unsigned long capacity)
{
    for (unsigned long i = 0; i < capacity; ++i)
        if (text[i] == 0)
            return i;
    return capacity;
}

// Converts text into dest (capacity units, terminator included) by the current encoding; the
// result is terminated within capacity. False when no conversion exists for it.
bool convert(uint16_t* dest, unsigned long capacity, const char* text, size_t length)
{
    const _sFixFontHooks& hooks = g_fixFontHooks;
    const int cap = static_cast<int>(capacity);
    switch (g_state.encoding) {
    case _sFix::FIX_ENCODING_UTF8: {
        if (!hooks.pDecodeUTF8toUCS2)
            return false;
        // The whole string with its terminator; a decode that stops at an invalid or truncated
        // sequence leaves what it has unterminated, so the terminator is put after it.
        const uint32_t bytes = hooks.pDecodeUTF8toUCS2(
            dest, text, static_cast<uint32_t>(length + 1), static_cast<uint32_t>(capacity * 2));
        const unsigned long units = bytes / 2 < capacity ? bytes / 2 : capacity - 1;
        if (units == 0 || dest[units - 1] != 0)
            dest[units] = 0;
        break;
    }
    case _sFix::FIX_ENCODING_SJIS:
        if (!hooks.pConvertSJIStoUCS2)
            return false;
        hooks.pConvertSJIStoUCS2(dest, text, cap);
        break;
    case _sFix::FIX_ENCODING_EUC: {
        if (!hooks.pConvertEUCtoSJIS || !hooks.pConvertSJIStoUCS2)
            return false;
        // What does not fit the intermediate buffer is cut, whole characters kept.
        char sjis[kEUC_BYTES];
        hooks.pConvertEUCtoSJIS(sjis, text, static_cast<int>(sizeof(sjis)));
        sjis[sizeof(sjis) - 1] = '\0';
        hooks.pConvertSJIStoUCS2(dest, sjis, cap);
        break;
    }
    default:
        return false;
    }
    // The conversions terminate what they write; a last unit keeps that true whatever they did.
    dest[capacity - 1] = 0;
    return true;
}

void insertByPriority(Entry* entry)
{
    Entry** link = &g_state.head;
    while (*link && !((*link)->priority > entry->priority))
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

void queue(int64_t x, int64_t y, unsigned long colour, const char* text, bool pixel)
{
    if (!isActive() || !text)
        return;
    State& s = g_state;
    const size_t length = std::strlen(text);
    // Room for the string at two bytes a source byte (no encoding yields more units than bytes)
    // and its terminator; a string that would pass the buffer or the entry table is dropped.
    if (s.count >= _sFix::kENTRIES
        || uint64_t(length) * 2 + 2 + uint64_t(s.textUsed) * 2 > _sFix::kTEXT_BYTES - 1)
        return;

    uint16_t* dest = s.text + s.textUsed;
    const unsigned long capacity = static_cast<unsigned long>(length) + 1;
    if (!convert(dest, capacity, text, length))
        return;
    s.textUsed += unitsBefore(dest, capacity) + 1;

    Entry* entry = &s.entry[s.count++];
    if (pixel) {
        entry->x = saturate(x);
        entry->y = saturate(y);
    } else {
        entry->x = mulSaturate(saturate(x), int64_t(_sFix::kCELL_WIDTH) * s.scale);
        entry->y = mulSaturate(saturate(y), int64_t(_sFix::kCELL_HEIGHT) * s.scale);
    }
    entry->colour = colour;
    entry->priority = s.priority;
    entry->front = s.front;
    entry->back = s.back;
    entry->pixel = pixel;
    entry->text = dest;
    insertByPriority(entry);
}

void queueFormatted(int64_t x, int64_t y, unsigned long colour, bool pixel, const char* format,
                    va_list args) __attribute__((format(printf, 5, 0)));

void queueFormatted(int64_t x, int64_t y, unsigned long colour, bool pixel, const char* format,
                    va_list args)
{
    if (!isActive() || !format)
        return;
    char buffer[_sFix::kFORMAT_BYTES];
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0)
        return;
    queue(x, y, colour, buffer, pixel);
}

// Two triangles over the rectangle, corners (left, top) and (right, bottom).
template <class Vertex>
void putQuad(Vertex* v, float left, float top, float right, float bottom, const Rgba& c,
             const _sFixGlyph* glyph)
{
    const float x[6] = {left, right, left, right, right, left};
    const float y[6] = {top, top, bottom, top, bottom, bottom};
    for (int i = 0; i < 6; ++i) {
        v[i].x = x[i];
        v[i].y = y[i];
        v[i].z = 0.0f;
        v[i].r = c.r;
        v[i].g = c.g;
        v[i].b = c.b;
        v[i].a = c.a;
    }
    if constexpr (sizeof(Vertex) == sizeof(_sPolyVertexPCT)) {
        const float u0 = glyph->fTexU, u1 = glyph->fTexU + glyph->fTexW;
        const float v0 = glyph->fTexV, v1 = glyph->fTexV + glyph->fTexH;
        const float u[6] = {u0, u1, u0, u1, u1, u0};
        const float t[6] = {v0, v0, v1, v0, v1, v1};
        for (int i = 0; i < 6; ++i) {
            v[i].u = u[i];
            v[i].v = t[i];
        }
    }
}

void addTextured(float left, float top, float width, float height, const Rgba& c,
                 const _sFixGlyph& glyph)
{
    State& s = g_state;
    if (s.texturedQuads >= kTEXTURED_QUADS)
        return;
    putQuad(&s.textured[s.texturedQuads++ * 6], left, top, left + width, top + height, c, &glyph);
}

void addBox(float left, float top, float width, float height, const Rgba& c)
{
    State& s = g_state;
    if (s.boxQuads >= kBOX_QUADS)
        return;
    putQuad(&s.box[s.boxQuads++ * 6], left, top, left + width, top + height, c, nullptr);
}

// The quads of one entry's characters, from its pen position along the line.
void layOut(const Entry& entry, const _sSerial::_sTexture* page)
{
    const State& s = g_state;
    const float scale = static_cast<float>(s.scale);
    float penX = static_cast<float>(entry.pixel ? entry.x : int64_t(s.startX) + entry.x);
    const float penY = static_cast<float>(entry.pixel ? entry.y : int64_t(s.startY) + entry.y);
    const unsigned long id = entry.colour % _sFix::kCOLORS;
    const bool boxed = entry.colour >= _sFix::kCOLORS;
    const Rgba front = colourOf(kFrontColor[id], entry.front);
    const Rgba back = colourOf(kBackColor[id], entry.back);

    for (unsigned long j = 0; j < _sFix::kGLYPHS && entry.text[j] != 0; ++j) {
        _sFixGlyph& glyph = g_state.glyph[j];
        if (!g_fixFontHooks.pSetChar(s.font, entry.text[j], &glyph)
            && !g_fixFontHooks.pSetChar(s.font, kMISSING_CODE, &glyph))
            continue;
        const float advance = static_cast<float>(glyph.usAdvance) * scale;
        // One draw binds one page: an image on another page would show that page's texels.
        if (glyph.pTexture && glyph.pTexture == page) {
            const float left = penX - scale * (float(s.glyphMargin) - float(glyph.sOriginX));
            const float top =
                penY - scale * (float(s.glyphMargin) + float(glyph.sOriginY) - float(s.maxAscent));
            const float width = static_cast<float>(glyph.usWidth) * scale;
            const float height = static_cast<float>(glyph.usHeight) * scale;
            if (boxed)
                addBox(penX, penY, advance, float(_sFix::kCELL_HEIGHT) * scale, back);
            else
                addTextured(left + 2.0f * scale, top + 2.0f * scale, width, height, back, glyph);
            addTextured(left, top, width, height, front, glyph);
        }
        penX += advance;
    }
}

void releaseFont()
{
    State& s = g_state;
    if (s.font && g_fixFontHooks.pDestroy)
        g_fixFontHooks.pDestroy(s.font);
    s.font = nullptr;
}

// The font file's path; false when it does not fit the buffer, which then names no file.
bool fontPath(char* path, size_t size, const char* folder)
{
    const char* root = std::getenv("NUVO_DIR");
    const int n = std::snprintf(path, size, "%s/%s%s", root ? root : ".",
                                folder ? folder : kDEFAULT_FOLDER, kFONT_FILE);
    return n > 0 && size_t(n) < size;
}

} // namespace sfix

void _sFix::initialize(bool loadFont, const char* folder)
{
    using namespace sfix;
    if (isActive())
        return;
    _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
    clear();
    State& s = g_state;
    s.colour = FIX_COLOR_WHITE;
    s.priority = 0.0f;
    s.front = 1.0f;
    s.back = 1.0f;

    const _sFixFontHooks& hooks = g_fixFontHooks;
    _sFontDatabase* font = nullptr;
    if (loadFont && hooks.pCreateFromFile) {
        char path[4096];
        if (fontPath(path, sizeof(path), folder))
            font = hooks.pCreateFromFile(path, kFONT_SLOT);
    }
    // A file that is missing, unreadable or without usable pages gives way to the built-in font.
    if (!font && hooks.pCreateBuiltin)
        font = hooks.pCreateBuiltin(kFONT_SLOT);
    if (!font || !hooks.pSetChar || !hooks.pGetPage || !hooks.pGetMetrics) {
        if (font && hooks.pDestroy)
            hooks.pDestroy(font);
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
        return;
    }
    releaseFont();
    s.font = font;
    hooks.pGetMetrics(font, &s.maxAscent, &s.glyphMargin);
}

void _sFix::terminate()
{
    // The font goes also when the game had switched the overlay off: it would outlive the engine.
    _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
    sfix::releaseFont();
    clear();
}

void _sFix::clear()
{
    sfix::State& s = sfix::g_state;
    s.count = 0;
    s.head = nullptr;
    s.textUsed = 0;
}

void _sFix::execute()
{
    using namespace sfix;
    State& s = g_state;
    if (!sfix::isActive() || !s.font || !s.head || !g_fixFontHooks.pSetChar
        || !g_fixFontHooks.pGetPage)
        return;
    _sSerial::_sTexture* page = g_fixFontHooks.pGetPage(s.font);

    s.texturedQuads = 0;
    s.boxQuads = 0;
    for (const Entry* entry = s.head; entry; entry = entry->next)
        layOut(*entry, page);

    _sScene::initializeDirectRender();
    _sRender::setEnableAlphaBlend(true);
    _sRender::setEnablePunchThrough(true, 128);
    _sRender::setMaterialColor(_sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f});
    _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
    // The overlay's pixels are the window's: the 2D matrix is made without the scene manager
    // drawn last, whose orthographic scaling and viewport size would move and stretch the text.
    const _sSceneView* view = _sScene::pCurrentSceneView;
    _sScene::pCurrentSceneView = nullptr;
    _sRender::set2DScreenMatrix();

    if (s.boxQuads > 0)
        _sRender::drawPrimitive(_sScene::kPRIMITIVE_TRIANGLES, s.boxQuads * 6, s.box);
    if (s.texturedQuads > 0)
        _sRender::drawPrimitive(_sScene::kPRIMITIVE_TRIANGLES, s.texturedQuads * 6, s.textured,
                                page);

    _sScene::pCurrentSceneView = view;
    _sScene::terminateDirectRender();
    clear();
}

void _sFix::setEncoding(FIX_ENCODING_TYPE encoding)
{
    sfix::g_state.encoding = encoding;
}

void _sFix::setScale(long scale)
{
    sfix::g_state.scale = sfix::saturate(scale);
}

void _sFix::setPosition(long x, long y)
{
    sfix::g_state.startX = sfix::saturate(x);
    sfix::g_state.startY = sfix::saturate(y);
}

void _sFix::getPosition(long* x, long* y)
{
    if (x)
        *x = sfix::g_state.startX;
    if (y)
        *y = sfix::g_state.startY;
}

void _sFix::setColor(FIX_COLOR_TYPE colour)
{
    sfix::g_state.colour = colour;
}

void _sFix::setPriority(float priority)
{
    sfix::g_state.priority = priority;
}

void _sFix::setTransparency(float transparency)
{
    sfix::g_state.front = transparency;
    sfix::g_state.back = transparency;
}

void _sFix::setTransparencyFront(float transparency)
{
    sfix::g_state.front = transparency;
}

void _sFix::setTransparencyBack(float transparency)
{
    sfix::g_state.back = transparency;
}

void _sFix::put(long x, long y, FIX_COLOR_TYPE colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    sfix::queueFormatted(x, y, colour, false, format, args);
    va_end(args);
}

void _sFix::put(long x, long y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    sfix::queueFormatted(x, y, FIX_COLOR_WHITE, false, format, args);
    va_end(args);
}

void _sFix::putVaList(long x, long y, FIX_COLOR_TYPE colour, const char* format, va_list args)
{
    sfix::queueFormatted(x, y, colour, false, format, args);
}

void _sFix::putVaList(long x, long y, const char* format, va_list args)
{
    sfix::queueFormatted(x, y, FIX_COLOR_WHITE, false, format, args);
}

void _sFix::putPlain(long x, long y, FIX_COLOR_TYPE colour, const char* text)
{
    sfix::queue(x, y, colour, text, false);
}

void _sFix::putPlain(long x, long y, const char* text)
{
    sfix::queue(x, y, FIX_COLOR_WHITE, text, false);
}

void _sFix::put2(long x, long y, FIX_COLOR_TYPE colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    sfix::queueFormatted(x, y, colour, true, format, args);
    va_end(args);
}

void _sFix::setPutString(long x, long y, unsigned long colour, const char* text, bool pixel)
{
    sfix::queue(x, y, colour, text, pixel);
}

bool _sFix::isActive()
{
    return sfix::isActive();
}

bool _sFix::hasFont()
{
    return sfix::g_state.font != nullptr;
}

unsigned long _sFix::getEntryCount()
{
    return sfix::g_state.count;
}

unsigned long _sFix::getTextBytesUsed()
{
    return sfix::g_state.textUsed * 2;
}

namespace sfix {

// The system layer sets the start position at _sSystem::create and ends the overlay at
// _sSystem::terminate; the draw phase draws it. They reach it through the engine hooks, filled
// while the program's statics are made.
[[maybe_unused]] const bool g_fixHooksFilled = [] {
    g_engineHooks.pFixSetPosition = [](long x, long y) { _sFix::setPosition(x, y); };
    g_engineHooks.pFixExecute = &_sFix::execute;
    g_engineHooks.pFixTerminate = &_sFix::terminate;
    return true;
}();

} // namespace sfix
