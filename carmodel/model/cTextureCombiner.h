#pragma once
// Packs the textures the shapes of several cars use into two atlases of one size, one for base
// (colour) textures and one for specular textures, each texture stored at a scale chosen from
// its name and the part of it the shapes use, with a margin around it. The shapes' materials
// are pointed at the atlases and the texture coordinates in their GPU vertex buffers remapped to
// their rectangles; `split` gives both back (the CPU vertex arrays keep the original
// coordinates, so the shapes' geometries must keep them until `destroy`).
//
//     for each shape of every car: combiner.appendShape(shape);
//     combiner.combine(960, 728, 2);
//     each car model: combineCarObject(&combiner);
//     ...
//     combiner.split();
//     combiner.destroy();
//
// Main thread only (render targets, buffer mapping).
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/scene/math/sVector2d.h"

namespace _sSerial {
class _sDisplayList;
class _sShape;
class _sState;
class _sTexture;
} // namespace _sSerial

class cPostEffect;

class cTextureCombiner
{
public:
    enum TEXTURE_TYPE : uint8_t {
        kTEXTURE_TYPE_DEFAULT = 0,
        kTEXTURE_TYPE_BASE = 1,
        kTEXTURE_TYPE_SPECULAR = 5,
    };

    struct TextureInfo
    {
        _sSerial::_sTexture* baseTexture = nullptr;
        _sSerial::_sTexture* specularTexture = nullptr;
        std::set<_sSerial::_sShape*> shapes;
        _sSerial::_sVectorStruct2d uvMin{0.0f, 0.0f};
        _sSerial::_sVectorStruct2d uvMax{0.0f, 0.0f};
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool placed = false;
        int32_t priority = 0;
    };
    // Priority ascending, then the larger area first.
    struct SortFunctorCompare
    {
        bool operator()(const TextureInfo* a, const TextureInfo* b) const;
    };

    std::vector<TextureInfo*> infos;
    _sSerial::_sTexture* baseAtlas = nullptr;
    _sSerial::_sTexture* specularAtlas = nullptr;
    uint16_t margin = 0;
    // What fills and draws the atlases; null: the renderer's (no atlas is drawn without one).
    cPostEffect* postEffect = nullptr;

    cTextureCombiner() = default;
    // Frees the list storage only: owners call destroy() first.
    virtual ~cTextureCombiner() = default;
    cTextureCombiner(const cTextureCombiner&) = delete;
    cTextureCombiner& operator=(const cTextureCombiner&) = delete;

    void initialize() {}
    void appendShape(_sSerial::_sShape* shape);
    void combine(unsigned short width, unsigned short height, unsigned short margin);
    // Sizes, sorts and places the entries without drawing anything (the first steps of combine).
    void place(unsigned short width, unsigned short height, unsigned short margin);
    void split();
    void destroy();
    void dump() const;

    TextureInfo* getTextureInfo(const _sSerial::_sTexture* base, const _sSerial::_sTexture* specular);
    TextureInfo* getTextureInfo(_sSerial::_sShape* shape) const;
    _sSerial::_sTexture* getTexture(TEXTURE_TYPE type) const
    {
        return type == kTEXTURE_TYPE_BASE ? baseAtlas : specularAtlas;
    }
    _sSerial::_sTexture* getTextureByType(_sSerial::_sState* material, TEXTURE_TYPE type) const;
    int32_t getPuttingPriority(const char* name) const;
    float getStoringScale(const TextureInfo* entry) const;
    void getUVRange(std::set<_sSerial::_sShape*>& shapes, _sSerial::_sVectorStruct2d& min,
                    _sSerial::_sVectorStruct2d& max) const;
    void convertUV(const TextureInfo* entry, _sSerial::_sDisplayList* list) const;
    // The byte offset of the first texture coordinate pair in a vertex of the layout; -1 for a
    // description without one or outside the layout table.
    long getOffsetToUV(unsigned long vertexDesc) const;
    // The first placed entry of [first, last) (with a specular texture, when asked) whose
    // rectangle overlaps the given one; null when none.
    TextureInfo* getOverlapped(long x, long y, long width, long height,
                               std::vector<TextureInfo*>::const_iterator first,
                               std::vector<TextureInfo*>::const_iterator last,
                               bool specularOnly) const;

private:
    void releaseAtlases();
    void renderAtlas(_sSerial::_sTexture* atlas, bool specular);
    bool scan(TextureInfo* entry, int32_t W, int32_t H,
              std::vector<TextureInfo*>::const_iterator first,
              std::vector<TextureInfo*>::const_iterator last, bool specularOnly);

    // Every slot of the materials `combine` repointed, as it was before the first combine: a
    // material may hold several base-typed textures, and the entry names only one of them.
    std::map<_sSerial::_sState*, std::vector<_sSerial::_sTexture*>> savedSlots_;
};
