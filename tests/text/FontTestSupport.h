#pragma once
// Helpers of the font tests: fonts written by tools/fontgen and read back, and a bitmap font put
// together without GL (the page scene read by a serializer, not uploaded), so that layouts can be
// checked vertex by vertex.
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "text/Database.h"
#include "text/TextureResource.h"
#include "text/sFontDatabase.h"
#include "tools/fontgen/FontGen.h"

#include <memory>
#include <string>
#include <unistd.h>

namespace fonttest {

// A database's caller reference, released with destroy.
struct Destroyer
{
    void operator()(sarith::Database* db) const
    {
        if (db)
            db->destroy();
    }
};
using OwnedDatabase = std::unique_ptr<sarith::Database, Destroyer>;

inline OwnedDatabase load(const fontgen::Bytes& bytes)
{
    return OwnedDatabase(sarith::Database::createFromMemory(bytes.data(), bytes.size()));
}

// A glyph of solid coverage.
inline fontgen::GlyphSpec block(uint16_t code, uint32_t width, uint32_t height, uint16_t advance,
                                int16_t originX, int16_t originY)
{
    fontgen::GlyphSpec g;
    g.code = code;
    g.width = width;
    g.height = height;
    g.advance = advance;
    g.originX = originX;
    g.originY = originY;
    g.alpha.assign(size_t(width) * height, 0xFF);
    return g;
}

inline fontgen::GlyphSpec blank(uint16_t code, uint16_t advance)
{
    fontgen::GlyphSpec g;
    g.code = code;
    g.advance = advance;
    return g;
}

// A temporary file that goes at the end of the scope.
class TempFile
{
public:
    explicit TempFile(const std::string& extension)
    {
        char name[] = "/tmp/fonttestXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        _base = name;
        _path = _base + "." + extension;
    }
    ~TempFile()
    {
        std::remove(_path.c_str());
        std::remove(_base.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _base, _path;
};

// A bitmap font without GL: the font database and its page scene as read, nothing uploaded.
class OfflineFont
{
public:
    explicit OfflineFont(const fontgen::FontSpec& spec)
    {
        const fontgen::Bytes bytes = fontgen::writeFont(spec, "sfo", &placements);
        font.pDatabase = sarith::Database::createFromMemory(bytes.data(), bytes.size());
        if (!font.pDatabase || font.pDatabase->texture.getSize() < 1)
            return;
        const sarith::FilePrimitive& pages = font.pDatabase->texture[0]->file;
        morvane::Object* root = _serializer.deserializeFromMemory(pages.data, pages.size, 0);
        font.pTextureDatabase = _sSerial::_sSceneDatabase::dynamicCast(root);
        if (!font.pTextureDatabase && root)
            root->unlink();
    }
    ~OfflineFont()
    {
        if (font.pTextureDatabase)
            font.pTextureDatabase->unlink();
        if (font.pDatabase)
            font.pDatabase->destroy();
    }
    OfflineFont(const OfflineFont&) = delete;
    OfflineFont& operator=(const OfflineFont&) = delete;

    bool ready() const { return font.pDatabase && font.pTextureDatabase; }

    _sFontDatabase font; // bOwn false: this object releases both
    std::vector<fontgen::Placement> placements;

private:
    morvane::Serializer _serializer;
};

} // namespace fonttest
