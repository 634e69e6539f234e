/*
 * Resolves a character code to its glyph record and page texture, then derives the quad size in
 * page pixels and the normalised texture rectangle from the glyph's box.
 */
#include "text/sFontGlyph.h"

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/sFontDatabase.h"

bool _sFontGlyph::setCharByUNICODE(uint16_t code)
{
    const sarith::Database* database = pFontDatabase ? pFontDatabase->pDatabase : nullptr;
    pGlyph = database ? database->getGlyphByUNICODE(code) : nullptr;
    pTexture = nullptr;
    if (!pGlyph)
        return false;
    if (pGlyph->page == sarith::Glyph::kNO_PAGE)
        return true;
    // A page number from the file is checked against the pages there are.
    const _sSerial::_sSceneDatabase* pages = pFontDatabase->pTextureDatabase;
    _sSerial::_sTexture* texture =
        pages && pGlyph->page < pages->texture.getSize() ? pages->texture[pGlyph->page] : nullptr;
    // A page of zero width or height would make the divisions below divide by zero, so it counts
    // as a blank.
    if (!texture || texture->width == 0 || texture->height == 0)
        return true;
    pTexture = texture;
    // For box_x1 = 10 and box_x2 = 20 on a page 256 wide, usWidth is 12, fTexU 9/256 and fTexW
    // 12/256.
    usWidth = static_cast<uint16_t>(pGlyph->box_x2 - pGlyph->box_x1 + 2);
    usHeight = static_cast<uint16_t>(pGlyph->box_y2 - pGlyph->box_y1 + 2);
    const float width = static_cast<float>(texture->width);
    const float height = static_cast<float>(texture->height);
    fTexU = static_cast<float>(pGlyph->box_x1 - 1) / width;
    fTexV = static_cast<float>(pGlyph->box_y1 - 1) / height;
    fTexW = static_cast<float>(usWidth) / width;
    fTexH = static_cast<float>(usHeight) / height;
    return true;
}
