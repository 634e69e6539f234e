/*
 * Packs the pictures used by a set of shapes into one base and one specular atlas. appendShape
 * groups shapes into entries by picture; combine then measures each entry's UV range, places its
 * rectangle, draws both atlases with that one layout, repoints the materials and rewrites the
 * texture coordinates in the GPU buffers. Drawing and conversion share the rectangle, UV range and
 * margin, so these must not change in between. The CPU vertex arrays stay untouched and the old
 * texture slots are saved, and from these two split() restores the shapes.
 */
#include "carmodel/model/cTextureCombiner.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "carmodel/model/cCarObjectCombiner.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sViewport.h"
#include "engine/render/sScene.h"
#include "engine/vertex/sVertex.h"
#include "engine/vertex/sVertexArray.h"
#include "render/cPostEffect.h"
#include "render/cRenderer.h"

using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sShape;
using _sSerial::_sState;
using _sSerial::_sTexture;
using _sSerial::_sVectorStruct2d;

namespace {

constexpr float kUV_SENTINEL = 99990.0f;
// Sizes beyond this are never placed; it keeps the arithmetic inside 32 bits.
constexpr double kATLAS_SIZE_LIMIT = 1 << 24;

const char* textureNameOf(const _sTexture* texture)
{
    return texture ? texture->name.getText() : "";
}

bool contains(const _sTexture* texture, const char* text)
{
    return texture && std::strstr(textureNameOf(texture), text) != nullptr;
}

// Two textures show one picture when they share an image; a texture without one is itself.
bool samePicture(const _sTexture* a, const _sTexture* b)
{
    if (!a || !b)
        return false;
    return b->textureImage ? a->textureImage == b->textureImage : a == b;
}

int32_t texels(double extent, double size, double scale)
{
    // The sign of the extent is dropped and the fraction cut off: 0.3 of 256 texels at scale 0.5
    // is 38.4 and gives 38. A product that is not a number fails the comparison and comes out as
    // the limit.
    const double n = std::fabs(extent) * size * scale;
    return n < kATLAS_SIZE_LIMIT ? int32_t(n) : int32_t(kATLAS_SIZE_LIMIT);
}

bool isBaseSlot(const _sTexture* texture)
{
    // Both types count as the base picture, matching appendShape, which falls back to the default
    // type when there is no base one.
    return texture && (texture->textureType == cTextureCombiner::kTEXTURE_TYPE_DEFAULT ||
                       texture->textureType == cTextureCombiner::kTEXTURE_TYPE_BASE);
}

bool isSpecularSlot(const _sTexture* texture)
{
    return texture && texture->textureType == cTextureCombiner::kTEXTURE_TYPE_SPECULAR;
}

void repoint(_sState* material, _sTexture* base, _sTexture* specular)
{
    // Each matching slot is replaced, not just the first. Empty slots and slots of other types
    // stay, and a null material ends the loop at once.
    for (int32_t t = 0; material && t < material->texture.getSize(); ++t) {
        _sTexture* slot = material->texture[t];
        if (isBaseSlot(slot) && base)
            material->texture.setItem(t, base);
        else if (isSpecularSlot(slot) && specular)
            material->texture.setItem(t, specular);
    }
}

// Maps a geometry's GPU buffer, or null (logged once: the upload is then skipped).
uint8_t* mapBuffer(const _sGeometry* geometry)
{
    if (!geometry->vertexBufferObjectID)
        return nullptr;
    // With write-only access the mapped memory must not be read, which is why the callers take
    // their source data from the CPU array.
    const GLenum access = (geometry->flag & _sGeometry::kFLAG_MAP_READ_WRITE) ? GL_READ_WRITE_ARB
                                                                              : GL_WRITE_ONLY_ARB;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    auto* mapped = static_cast<uint8_t*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, access));
    if (!mapped) {
        // Callers use unmapBuffer only after a successful map, so the binding has to be undone
        // here on failure.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        static bool logged = false;
        if (!logged)
            cRenderer::outputDebugString("cTextureCombiner : a vertex buffer could not be mapped\n");
        logged = true;
    }
    return mapped;
}

void unmapBuffer()
{
    // Acts on whatever buffer is bound, so no other array buffer may be bound between mapBuffer
    // and this call.
    glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// The vertices both the CPU array and the GPU buffer hold.
uint64_t sharedVertexNumber(const _sGeometry* geometry)
{
    const uint64_t cpu = iCarObjectCombiner::getCpuVertexNumber(geometry);
    // A zero stride counts as no shared vertices, which also keeps it out of the division.
    return geometry->strideSize ? std::min<uint64_t>(cpu, geometry->vertexSize / geometry->strideSize) : 0;
}

} // namespace

bool cTextureCombiner::SortFunctorCompare::operator()(const TextureInfo* a, const TextureInfo* b) const
{
    // Lower priority values come first, then larger areas, because big rectangles are harder to
    // fit once space is broken up. The product is taken in 64 bits as a side can exceed 2^24
    // texels.
    if (a->priority != b->priority)
        return a->priority < b->priority;
    return int64_t(a->width) * a->height > int64_t(b->width) * b->height;
}

// ---------------------------------------------------------------------------------------------
// Entries

_sTexture* cTextureCombiner::getTextureByType(_sState* material, TEXTURE_TYPE type) const
{
    for (int32_t t = 0; material && t < material->texture.getSize(); ++t)
        if (material->texture[t] && material->texture[t]->textureType == type)
            return material->texture[t];
    return nullptr;
}

int32_t cTextureCombiner::getPuttingPriority(const char* name) const
{
    if (!name)
        return 1;
    // The value decides the placing order: 0 goes first and 3 last. A name with both texts gets 0,
    // since this test comes first. The value 2 is given in place() to entries without a base
    // texture.
    if (std::strstr(name, "_tireside"))
        return 0;
    if (std::strstr(name, "_net_"))
        return 3;
    return 1;
}

cTextureCombiner::TextureInfo* cTextureCombiner::getTextureInfo(const _sTexture* base,
                                                                const _sTexture* specular)
{
    // The first match wins, so the order of appendShape calls can decide the grouping.
    for (TextureInfo* entry : infos) {
        // A shape with a specular texture also matches an entry that lacks a base or a specular
        // one; appendShape then fills the gap. A shape without a base does not join an entry that
        // has one.
        if (specular) {
            const bool baseMatches = !entry->baseTexture || (base && samePicture(entry->baseTexture, base));
            const bool specularMatches =
                !entry->specularTexture || samePicture(entry->specularTexture, specular);
            if (baseMatches && specularMatches)
                return entry;
            continue;
        }
        // Without a specular texture the base alone decides, so the shape may join an entry that
        // already has a specular picture.
        if (base && base->textureImage) {
            if (entry->baseTexture && entry->baseTexture->textureImage == base->textureImage)
                return entry;
        } else if (entry->baseTexture == base) {
            return entry;
        }
    }
    return nullptr;
}

cTextureCombiner::TextureInfo* cTextureCombiner::getTextureInfo(_sShape* shape) const
{
    for (TextureInfo* entry : infos)
        if (entry->shapes.count(shape))
            return entry;
    return nullptr;
}

void cTextureCombiner::appendShape(_sShape* shape)
{
    _sState* material = shape ? shape->state : nullptr;
    if (!material || material->texture.getSize() <= 0)
        return;
    _sTexture* base = getTextureByType(material, kTEXTURE_TYPE_BASE);
    if (!base)
        base = getTextureByType(material, kTEXTURE_TYPE_DEFAULT);
    _sTexture* specular = getTextureByType(material, kTEXTURE_TYPE_SPECULAR);
    // Shapes with nothing to put into an atlas are not registered, so combine and split leave
    // their materials and vertices alone.
    if (!base && !specular)
        return;
    TextureInfo* entry = getTextureInfo(base, specular);
    if (!entry) {
        entry = new TextureInfo();
        infos.push_back(entry);
    }
    // Only gaps are filled; a texture the entry already has stays. The priority can only rise, so
    // a "_net_" name in either slot moves the entry to the end of the order.
    if (!entry->baseTexture && base) {
        entry->baseTexture = base;
        entry->priority = std::max(entry->priority, getPuttingPriority(textureNameOf(base)));
    }
    if (!entry->specularTexture && specular) {
        entry->specularTexture = specular;
        entry->priority = std::max(entry->priority, getPuttingPriority(textureNameOf(specular)));
    }
    entry->shapes.insert(shape);
}

// ---------------------------------------------------------------------------------------------
// Measures

long cTextureCombiner::getOffsetToUV(unsigned long vertexDesc) const
{
    // All failures give -1, for a missing coordinate as for an unknown format, and the callers
    // skip such a geometry.
    if (!(vertexDesc & _sGeometry::kDESC_TEXCOORD0))
        return -1;
    const char* code = cCarObjectCombiner::getVertexCode(vertexDesc);
    const _sSerial::sVertexFormatInfo* info = code ? _sSerial::findVertexFormatInfo(code) : nullptr;
    return info ? info->offset[_sSerial::sVertexFormatInfo::TEXCOORD0] : -1;
}

void cTextureCombiner::getUVRange(std::set<_sShape*>& shapes, _sVectorStruct2d& min,
                                  _sVectorStruct2d& max) const
{
    // If no vertex can be read, min stays above max. The extent of 199980 then exceeds any 16-bit
    // atlas side even for a small picture, so scan refuses the entry and it keeps its own
    // textures.
    min = {kUV_SENTINEL, kUV_SENTINEL};
    max = {-kUV_SENTINEL, -kUV_SENTINEL};
    // Shapes can share a display list; the set has each one read once.
    std::set<_sDisplayList*> lists;
    for (_sShape* shape : shapes)
        if (shape && shape->displayList)
            lists.insert(shape->displayList);
    for (const _sDisplayList* list : lists) {
        const _sGeometry* geometry = list->geometry;
        const long offset = geometry ? getOffsetToUV(geometry->vertexDesc) : -1;
        // The two floats need 8 bytes inside the record: offset 24 just fits a stride of 32.
        if (offset < 0 || uint64_t(offset) + 8 > geometry->strideSize)
            continue;
        const uint64_t vertices = iCarObjectCombiner::getCpuVertexNumber(geometry);
        const auto* bytes = static_cast<const uint8_t*>(geometry ? geometry->vertexArray->getBuffer() : nullptr);
        for (int32_t p = 0; vertices && p < list->primitiveList.getSize(); ++p) {
            const _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
            if (!primitive || primitive->startNumber > primitive->endNumber)
                continue;
            // The range is cut to the last vertex the CPU array holds. The loop condition has
            // ruled out zero vertices, so the subtraction cannot wrap.
            const uint64_t end = std::min<uint64_t>(primitive->endNumber, vertices - 1);
            for (uint64_t v = primitive->startNumber; v <= end; ++v) {
                float uv[2];
                std::memcpy(uv, bytes + v * geometry->strideSize + uint64_t(offset), sizeof uv);
                min = {std::min(min.x, uv[0]), std::min(min.y, uv[1])};
                max = {std::max(max.x, uv[0]), std::max(max.y, uv[1])};
            }
        }
    }
}

float cTextureCombiner::getStoringScale(const TextureInfo* entry) const
{
    const double du = std::fabs(double(entry->uvMax.x) - entry->uvMin.x);
    const double dv = std::fabs(double(entry->uvMax.y) - entry->uvMin.y);
    // Half size is the default. An entry with a specular texture is judged by the area it uses of
    // that one alone, and keeps full size up to 128 texels each way.
    float scale = 0.5f;
    if (const _sTexture* specular = entry->specularTexture) {
        if (texels(du, specular->width, 1.0) <= 128 && texels(dv, specular->height, 1.0) <= 128)
            scale = 1.0f;
    } else if (const _sTexture* base = entry->baseTexture) {
        // The used area counts, not the picture's size: a decal of 512 texels with a UV span of
        // 0.4 covers 204 and keeps full size.
        if (contains(base, "decal") && texels(du, base->width, 1.0) < 256 &&
            texels(dv, base->height, 1.0) < 256)
            scale = 1.0f;
        if (contains(base, "tail"))
            scale = 0.75f;
    }
    const _sTexture* base = entry->baseTexture;
    // This test comes last and overrides the scales chosen above. Pictures of 16 texels or less
    // are exempt, as a quarter would leave them at most 4.
    if (base && base->width > 16 && base->height > 16 && contains(base, "_net_"))
        scale = 0.25f;
    return scale;
}

// ---------------------------------------------------------------------------------------------
// Placement

cTextureCombiner::TextureInfo* cTextureCombiner::getOverlapped(
    long x, long y, long width, long height, std::vector<TextureInfo*>::const_iterator first,
    std::vector<TextureInfo*>::const_iterator last, bool specularOnly) const
{
    for (auto it = first; it != last; ++it) {
        TextureInfo* other = *it;
        // Entries not yet placed hold no valid position. With specularOnly, rectangles without a
        // specular texture are treated as free space.
        if (!other->placed || (specularOnly && !other->specularTexture))
            continue;
        // Touching edges do not overlap: a rectangle at x 0 with width 10 leaves x 10 free for the
        // next.
        if (x < long(other->x) + other->width && long(other->x) < x + width &&
            y < long(other->y) + other->height && long(other->y) < y + height)
            return other;
    }
    return nullptr;
}

bool cTextureCombiner::scan(TextureInfo* entry, int32_t W, int32_t H,
                            std::vector<TextureInfo*>::const_iterator first,
                            std::vector<TextureInfo*>::const_iterator last, bool specularOnly)
{
    // The comparison is strict, so a rectangle as wide or as high as the atlas is refused and at
    // least one column and one row at the far edges stay empty.
    if (entry->width >= W || entry->height >= H)
        return false;
    for (int32_t y = 0; y < H - entry->height; ++y)
        for (int32_t x = 0; x < W - entry->width;) {
            const TextureInfo* other =
                getOverlapped(x, y, entry->width, entry->height, first, last, specularOnly);
            if (!other) {
                entry->x = x;
                entry->y = y;
                entry->placed = true;
                return true;
            }
            // Jumps to the right edge of the blocking rectangle instead of trying each column: one
            // at x 0 with width 100 moves the test to x 100. An overlap means that edge lies
            // beyond x, so x always grows and the loop ends.
            x = other->x + other->width;
        }
    return false;
}

void cTextureCombiner::place(unsigned short width, unsigned short height, unsigned short m)
{
    // Kept as a member because renderAtlas and convertUV must work with the margin used for the
    // sizes.
    margin = m;
    for (TextureInfo* entry : infos) {
        getUVRange(entry->shapes, entry->uvMin, entry->uvMax);
        const double s = getStoringScale(entry);
        // appendShape creates no entry without a texture, so one of the two exists. When both do,
        // the base sets the size and the specular picture is drawn into the same rectangle.
        const _sTexture* measure = entry->baseTexture ? entry->baseTexture : entry->specularTexture;
        const double du = double(entry->uvMax.x) - entry->uvMin.x;
        const double dv = double(entry->uvMax.y) - entry->uvMin.y;
        // A UV span of 0.5 on a picture 512 wide at scale 0.5 gives 128 texels, and with a margin
        // of 4 on both sides 136.
        entry->width = texels(du, measure->width, s) + 2 * m;
        entry->height = texels(dv, measure->height, s) + 2 * m;
        // The height of these pictures ignores UV range and scale: one 256 high gets 64 plus both
        // margins.
        if (contains(measure, "_parting_"))
            entry->height = measure->height / 4 + 2 * m;
        // Specular-only entries sort behind those of priority 0 and 1, but a "_net_" one keeps its
        // 3.
        if (!entry->baseTexture && entry->priority != 3)
            entry->priority = 2;
    }
    std::sort(infos.begin(), infos.end(), SortFunctorCompare());
    // Flags are cleared as the loop goes, so entries behind `it` may still carry a position from
    // an earlier run; the search range therefore ends at `it`. Specular-only entries are cleared
    // here too, before the second loop looks at the whole list.
    for (auto it = infos.begin(); it != infos.end(); ++it) {
        (*it)->placed = false;
        if ((*it)->baseTexture)
            scan(*it, width, height, infos.begin(), it, false);
    }
    // Specular-only entries may share space with base-only ones, but with no entry that has a
    // specular texture, wherever it stands in the order.
    for (TextureInfo* entry : infos)
        if (!entry->baseTexture)
            scan(entry, width, height, infos.begin(), infos.end(), true);
}

// ---------------------------------------------------------------------------------------------
// Atlases

void cTextureCombiner::releaseAtlases()
{
    for (_sTexture** atlas : {&specularAtlas, &baseAtlas})
        if (*atlas) {
            _sScene::destroyRenderTexture(*atlas);
            (*atlas)->unlink();
            *atlas = nullptr;
        }
}

void cTextureCombiner::renderAtlas(_sTexture* atlas, bool specular)
{
    cRenderer* renderer = cRenderer::_pInstance;
    // An effect set on the combiner goes before the renderer's own.
    cPostEffect* effect = postEffect ? postEffect : renderer ? renderer->getPostEffect() : nullptr;
    if (!effect || !renderer)
        return;
    const int32_t W = atlas->width, H = atlas->height;
    _sSceneFrameBuffer* target = renderer->createFrameBuffer(uint16_t(W), uint16_t(H), 0, 0,
                                                             _sSceneState::kTEXFORMAT_ARGB8, 0, 0,
                                                             true, atlas, nullptr);
    if (!target)
        return;
    cPostEffect::setRenderTarget(target, false, false);
    _sRender::setColorMask(true, true, true, true);
    // What no picture covers stays white. In the specular atlas that includes the rectangle of a
    // base-only entry, unless a specular-only one shares its space.
    effect->fillRenderTarget({1.0f, 1.0f, 1.0f, 1.0f});
    for (const TextureInfo* entry : infos) {
        _sTexture* texture = specular ? entry->specularTexture : entry->baseTexture;
        if (!entry->placed || !texture || !texture->width || !texture->height)
            continue;
        // The texture is shared with other users, so its filters are changed for this one draw and
        // put back after it; resetParameter is raised after each change.
        const uint8_t saved[3] = {texture->minFilter, texture->magFilter, texture->mipFilter};
        texture->minFilter = 0;
        texture->magFilter = 0;
        texture->mipFilter = 3;
        texture->resetParameter = 1;
        _sViewport viewport;
        viewport.x = uint32_t(entry->x);
        // Entries count y from the top, the viewport from the bottom: with H 1024, y 100 and
        // height 136 it starts at 788.
        viewport.y = uint32_t(H - entry->y - entry->height);
        viewport.width = uint32_t(entry->width);
        viewport.height = uint32_t(entry->height);
        viewport.targetWidth = W;
        viewport.targetHeight = H;
        _sRender::setViewport(&viewport);
        // The drawn range is widened on each side by margin texels of the source picture. The
        // border of the rectangle thus shows neighbouring picture content, not the white fill,
        // when filtering reads across the edge.
        const float mu = float(margin) / float(texture->width), mv = float(margin) / float(texture->height);
        effect->drawTexture(texture, 0.0f, 0.0f, {entry->uvMin.x - mu, entry->uvMin.y - mv},
                            {entry->uvMax.x + mu, entry->uvMax.y + mv});
        texture->minFilter = saved[0];
        texture->magFilter = saved[1];
        texture->mipFilter = saved[2];
        texture->resetParameter = 1;
    }
    // The render target is unset before its frame buffer is deleted. The atlas was passed in and
    // lives on, since the materials are pointed at it next.
    cPostEffect::setRenderTarget(nullptr, false, false);
    target->terminate();
    delete target;
}

void cTextureCombiner::combine(unsigned short width, unsigned short height, unsigned short m)
{
    place(width, height, m);
    // A repeated combine replaces the atlases of the one before.
    releaseAtlases();
    baseAtlas = _sTexture::_create();
    _sScene::createRenderTexture(baseAtlas, width, height, _sSceneState::kTEXFORMAT_ARGB8);
    // The combiner's address keeps the names of several live combiners apart.
    baseAtlas->name.format("_user_combined_base%8p", static_cast<void*>(this));
    // With these types a repointed slot is still recognised as a base or specular slot, for
    // instance by the next repoint.
    baseAtlas->textureType = kTEXTURE_TYPE_BASE;
    specularAtlas = _sTexture::_create();
    _sScene::createRenderTexture(specularAtlas, width, height, _sSceneState::kTEXFORMAT_ARGB8);
    specularAtlas->name.format("_user_combined_gross%8p", static_cast<void*>(this));
    specularAtlas->textureType = kTEXTURE_TYPE_SPECULAR;
    renderAtlas(baseAtlas, false);
    renderAtlas(specularAtlas, true);

    for (const TextureInfo* entry : infos) {
        // An entry that found no room keeps its own textures and coordinates.
        if (!entry->placed)
            continue;
        std::set<_sDisplayList*> lists;
        for (_sShape* shape : entry->shapes) {
            // Several shapes can share a material. The slots are saved once, before the first
            // repoint, because a later save would record the atlases instead of the original
            // textures.
            if (_sState* material = shape->state; material && !savedSlots_.count(material)) {
                std::vector<_sTexture*>& saved = savedSlots_[material];
                for (int32_t t = 0; t < material->texture.getSize(); ++t)
                    saved.push_back(material->texture[t]);
            }
            repoint(shape->state, baseAtlas, specularAtlas);
            if (shape->displayList)
                lists.insert(shape->displayList);
        }
        for (_sDisplayList* list : lists)
            convertUV(entry, list);
    }
}

void cTextureCombiner::convertUV(const TextureInfo* entry, _sDisplayList* list) const
{
    if (!baseAtlas || !entry || !list || !list->geometry)
        return;
    const _sGeometry* geometry = list->geometry;
    const long offset = getOffsetToUV(geometry->vertexDesc);
    if (offset < 0 || uint64_t(offset) + 8 > geometry->strideSize)
        return;
    // Limited to what both copies hold, as the loop reads the CPU array and writes the GPU buffer
    // at the same offsets.
    const uint64_t vertices = sharedVertexNumber(geometry);
    const double W = baseAtlas->width, H = baseAtlas->height, m = margin;
    const double du = double(entry->uvMax.x) - entry->uvMin.x;
    const double dv = double(entry->uvMax.y) - entry->uvMin.y;
    // A range without extent would divide by zero. With the factor 1 the difference to uvMin is
    // still 0, so the coordinate lands just inside the margin.
    const double su = du > 0 ? 1.0 / du : 1.0, sv = dv > 0 ? 1.0 / dv : 1.0;
    const uint32_t stride = geometry->strideSize;
    const auto* cpu = static_cast<const uint8_t*>(vertices ? geometry->vertexArray->getBuffer() : nullptr);
    for (int32_t p = 0; cpu && p < list->primitiveList.getSize(); ++p) {
        const _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
        // A primitive that runs past the shared vertices is skipped whole, whereas getUVRange
        // still measures the part it can read.
        if (!primitive || primitive->startNumber > primitive->endNumber || primitive->endNumber >= vertices)
            continue;
        uint8_t* gpu = mapBuffer(geometry);
        if (!gpu)
            continue;
        const size_t from = size_t(primitive->startNumber) * stride;
        const size_t bytes = size_t(primitive->endNumber - primitive->startNumber + 1) * stride;
        // Whole records are copied first and then only the coordinates are overwritten. Starting
        // from the CPU copy, a repeated conversion does not map coordinates that were already
        // mapped.
        std::memcpy(gpu + from, cpu + from, bytes);
        for (size_t at = from; at < from + bytes; at += stride) {
            float uv[2];
            std::memcpy(uv, cpu + at + size_t(offset), sizeof uv);
            // Scales the coordinate to 0..1 within the entry's range, then into the rectangle
            // without its margins. With W 1024, x 100, width 136 and margin 4, uvMin.x maps to
            // 104/1024 and uvMax.x to 232/1024.
            const float mapped[2] = {
                float((su * uv[0] - su * entry->uvMin.x) * (entry->width - 2 * m) / W + (entry->x + m) / W),
                float((sv * uv[1] - sv * entry->uvMin.y) * (entry->height - 2 * m) / H + (entry->y + m) / H)};
            std::memcpy(gpu + at + size_t(offset), mapped, sizeof mapped);
        }
        unmapBuffer();
    }
}

void cTextureCombiner::split()
{
    // Geometries shared by several shapes are collected first, so each buffer is mapped and
    // rewritten once.
    std::set<_sGeometry*> geometries;
    for (const TextureInfo* entry : infos)
        for (_sShape* shape : entry->shapes) {
            // Only what combine repointed goes back, slot by slot as it was.
            const auto saved = savedSlots_.find(shape->state);
            // If the number of slots changed since combine, the saved list no longer lines up and
            // the material is left as it is.
            if (saved != savedSlots_.end() && int32_t(saved->second.size()) == shape->state->texture.getSize())
                for (size_t t = 0; t < saved->second.size(); ++t)
                    shape->state->texture.setItem(int32_t(t), saved->second[t]);
            if (shape->displayList && shape->displayList->geometry)
                geometries.insert(shape->displayList->geometry);
        }
    // Emptied so that the next combine records the slots afresh, including textures changed in the
    // meantime.
    savedSlots_.clear();
    for (const _sGeometry* geometry : geometries) {
        const uint64_t vertices = sharedVertexNumber(geometry);
        if (!vertices)
            continue;
        uint8_t* gpu = mapBuffer(geometry);
        if (!gpu)
            continue;
        // convertUV wrote to the GPU buffer alone, so the CPU array still holds the original
        // coordinates and one copy undoes the conversion.
        std::memcpy(gpu, geometry->vertexArray->getBuffer(), size_t(vertices) * geometry->strideSize);
        unmapBuffer();
    }
}

void cTextureCombiner::destroy()
{
    // Neither the materials nor the vertex buffers are restored here and the saved slots are lost,
    // so split() has to come first if the shapes are to show their own textures again.
    releaseAtlases();
    savedSlots_.clear();
    for (TextureInfo* entry : infos)
        delete entry;
    infos.clear();
}

void cTextureCombiner::dump() const
{
    for (const TextureInfo* entry : infos)
        for (const _sShape* shape : entry->shapes)
            (void)shape;
}
