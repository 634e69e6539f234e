// The engine's debug text overlay sits under the text library and reaches its fonts and code
// conversions through the hook table it declares (engine/render/sFixFontHooks.h); the table is
// filled here while the program's statics are made.
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sFixFontHooks.h"
#include "text/BuiltinFont.h"
#include "text/CodeUtils.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/sFontDatabase.h"
#include "text/sFontGlyph.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace sfixfonthooks {

// A font of its own per load: the overlay keeps its previous font until a new one is ready.
_sFontDatabase* adopt(_sFontDatabase* font, bool created)
{
    if (created)
        return font;
    delete font;
    return nullptr;
}

_sFontDatabase* createFromFile(const char* path, uint32_t slot)
{
    _sFontDatabase* font = new _sFontDatabase();
    return adopt(font, font->createFromFile(path, slot));
}

_sFontDatabase* createBuiltin(uint32_t slot)
{
    _sFontDatabase* font = new _sFontDatabase();
    return adopt(font, font->createFromMemory(sarith::getBuiltinFontImage(),
                                              sarith::getBuiltinFontImageSize(), slot));
}

void destroy(_sFontDatabase* font)
{
    if (!font)
        return;
    font->destroy();
    delete font;
}

void getMetrics(const _sFontDatabase* font, uint16_t* maxAscent, uint16_t* glyphMargin)
{
    const sarith::Database* database = font ? font->pDatabase : nullptr;
    if (maxAscent)
        *maxAscent = database ? database->max_ascent : 0;
    if (glyphMargin)
        *glyphMargin = database ? database->glyph_margin : 0;
}

_sSerial::_sTexture* getPage(const _sFontDatabase* font)
{
    const _sSerial::_sSceneDatabase* pages = font ? font->pTextureDatabase : nullptr;
    return pages && pages->texture.getSize() > 0 ? pages->texture[0] : nullptr;
}

bool setChar(const _sFontDatabase* font, uint16_t code, _sFixGlyph* out)
{
    _sFontGlyph glyph(font);
    if (!out || !glyph.setCharByUNICODE(code))
        return false;
    *out = _sFixGlyph{};
    out->pTexture = glyph.pTexture;
    out->usAdvance = glyph.pGlyph->cell_inc_x;
    out->sOriginX = glyph.pGlyph->origin_x;
    out->sOriginY = glyph.pGlyph->origin_y;
    if (glyph.pTexture) {
        out->usWidth = glyph.usWidth;
        out->usHeight = glyph.usHeight;
        out->fTexU = glyph.fTexU;
        out->fTexV = glyph.fTexV;
        out->fTexW = glyph.fTexW;
        out->fTexH = glyph.fTexH;
    }
    return true;
}

[[maybe_unused]] const bool g_filled = [] {
    _sFixFontHooks& hooks = g_fixFontHooks;
    hooks.pCreateFromFile = &createFromFile;
    hooks.pCreateBuiltin = &createBuiltin;
    hooks.pDestroy = &destroy;
    hooks.pGetMetrics = &getMetrics;
    hooks.pGetPage = &getPage;
    hooks.pSetChar = &setChar;
    hooks.pConvertSJIStoUCS2 = &sarith::CodeUtils::convertStrSJIStoUCS2;
    hooks.pConvertEUCtoSJIS = &sarith::CodeUtils::convertStrEUCtoSJIS;
    hooks.pDecodeUTF8toUCS2 = &sarith::CodeUtils::decodeStrUTF8toUCS2;
    return true;
}();

} // namespace sfixfonthooks
