#include "text/sFontDatabase.h"

#include "engine/database/common/sSceneDatabase.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/TextureResource.h"

bool _sFontDatabase::createFromFile(const char* path, unsigned long slot)
{
    destroy();
    return adopt(sarith::Database::createFromFile(path), slot);
}

bool _sFontDatabase::createFromMemory(const void* image, unsigned long size, unsigned long slot)
{
    destroy();
    return adopt(sarith::Database::createFromMemory(image, size), slot);
}

bool _sFontDatabase::adopt(sarith::Database* database, unsigned long slot)
{
    if (!database)
        return false;
    // A font without a page image has nothing to draw with: refused, like a failed page scene,
    // and released at once rather than left for a destroy that the caller may not call.
    const sarith::TextureResource* pages =
        database->texture.getSize() > 0 ? database->texture[0] : nullptr;
    if (!pages || !pages->file.data || pages->file.size == 0 || slot > 0xFFFFFFFFul) {
        database->destroy();
        return false;
    }
    _sSerial::_sSceneDatabase* scene = _sSerial::_sSceneDatabase::createFromMemory(
        pages->file.data, pages->file.size, 0, static_cast<uint32_t>(slot));
    if (!scene) {
        database->destroy();
        return false;
    }
    // The pages live on the graphics side only.
    scene->deleteTextureFile();
    scene->deleteVertexArray();
    pDatabase = database;
    pTextureDatabase = scene;
    bOwn = true;
    return true;
}

void _sFontDatabase::destroy()
{
    if (bOwn) {
        if (pTextureDatabase)
            pTextureDatabase->destroy();
        if (pDatabase)
            pDatabase->destroy();
        bOwn = false;
    }
    pDatabase = nullptr;
    pTextureDatabase = nullptr;
}

sarith::Glyph* _sFontDatabase::getGlyphByIndex(uint16_t index) const
{
    if (!pDatabase || index >= pDatabase->glyph.getSize())
        return nullptr;
    return pDatabase->glyph[index];
}
