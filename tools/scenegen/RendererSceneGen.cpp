/*
 * Generates the lookup textures and simple solids the renderer loads, and holds writeFiles,
 * through which the scene generators store their results. Textures come from functions of the
 * texel position that textureScene samples into a one-texture scene. The sphere takes another
 * path: a basic scene is built, its vertices, indices, counts and bounds are overwritten in place,
 * and only then is it serialized. A scene that cannot be built travels on as empty bytes, which
 * writeFiles turns into a failure for that file while it carries on with the rest.
 */
#include "tools/scenegen/RendererSceneGen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/vertex/sVertexArray.h"

namespace scenegen {

using namespace _sSerial;

namespace {

// The specular cameras look through 140 degrees (vertically) at an aspect of 2.
const float kSpecularHalfTan = std::tan(70.0f * 3.14159265f / 180.0f);
// Width over height: the horizontal half tangent is the vertical one, about 2.75, times this.
constexpr float kSpecularAspect = 2.0f;

uint8_t toByte(float v)
{
    // Clamping comes first, as a value outside 0 to 1 would wrap in the byte. Halves round up, so
    // 0.5 becomes 128.
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint32_t grey(float v)
{
    const uint32_t g = toByte(v);
    return 0xFF000000u | g << 16 | g << 8 | g;
}

// Centre of texel i of n in [-1, 1].
float centred(uint32_t i, uint32_t n)
{
    // The half texel makes the range symmetric and keeps it off the ends: for n = 4 the centres
    // are -0.75, -0.25, 0.25 and 0.75.
    return (float(i) + 0.5f) / float(n) * 2.0f - 1.0f;
}

// One texture of the given texels on the basic scene's one shape, which nothing draws.
Bytes textureScene(const std::string& name, uint32_t size, uint32_t (*texel)(uint32_t, uint32_t))
{
    // size must be the constant the texel function scales by, since the function is not told it;
    // the constant-colour functions work at any size.
    SceneSpec spec;
    spec.name = name;
    spec.textureSize = size;
    spec.bones = 0;
    std::vector<uint32_t> texels(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            texels[size_t(y) * size + x] = texel(x, y);
    spec.textureTexels = {texels};
    return writeScene(spec);
}

uint32_t whiteTexel(uint32_t, uint32_t)
{
    return 0xFFFFFFFFu;
}

uint32_t blackTexel(uint32_t, uint32_t)
{
    return 0xFF000000u;
}

// Opaque black ink; the outline's fade scales its alpha.
uint32_t inkTexel(uint32_t, uint32_t)
{
    return 0xFF000000u;
}

// A unit sphere of rings x segments quads, white, drawn from outside; its poles are rows of
// coinciding vertices so that every row carries its own texture coordinates.
Bytes sphereScene()
{
    // One column more than there are segments: the first and last lie at the same place but carry
    // u = 0 and u = 1, so the texture does not run backwards across the seam.
    constexpr uint32_t columns = kSphereSegments + 1;
    constexpr uint32_t vertices = (kSphereRings + 1) * columns;
    SceneSpec spec;
    spec.name = "Sphere";
    spec.textureSize = 2;
    spec.bones = 0;
    // Reserves the records that are overwritten below; the loops rely on this number and do not
    // check it again.
    spec.verticesPerShape = vertices;
    ShapeLook look;
    look.textured = false;
    spec.shapeLooks = {look};
    _sSceneDatabase* db = buildScene(spec);
    if (!db)
        return Bytes();
    _sShapeHeader* header = db->getShapeHeader(0);
    _sShape* shape = header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
    _sDisplayList* list = shape ? shape->displayList : nullptr;
    _sGeometry* geometry = list ? list->geometry : nullptr;
    auto* array = geometry ? static_cast<_sVertexArrayPnCT*>(geometry->vertexArray) : nullptr;
    _sVertexPnCT* v = array ? array->getRecords() : nullptr;
    // Each link of the chain was tested as it was followed, so a null anywhere ends here. The
    // scene exists by now and has to be unlinked on this path as well.
    if (!v || list->primitiveList.getSize() == 0 || !list->primitiveList[0]) {
        db->unlink();
        return Bytes();
    }
    const float pi = 3.14159265f;
    for (uint32_t ring = 0; ring <= kSphereRings; ++ring) {
        const float theta = pi * float(ring) / float(kSphereRings);
        for (uint32_t seg = 0; seg < columns; ++seg) {
            const float phi = 2.0f * pi * float(seg) / float(kSphereSegments);
            // Ring 0 is the pole at y = 1. The minus on z makes the columns run to the right when
            // seen from outside, which the winding of the triangles below depends on.
            const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                        z = -std::sin(theta) * std::sin(phi);
            _sVertexPnCT& out = v[ring * columns + seg];
            out.position = {x, y, z};
            // On a unit sphere the position is the normal; it is scaled to 16 bits, 1.0 becoming
            // 32767.
            out.normal = {int16_t(std::lround(x * 32767.0f)), int16_t(std::lround(y * 32767.0f)),
                          int16_t(std::lround(z * 32767.0f)), 0};
            out.color = 0xFFFFFFFFu;
            out.texCoord0 = {float(seg) / float(kSphereSegments),
                             float(ring) / float(kSphereRings)};
        }
    }
    constexpr uint32_t triangles = 2 * kSphereRings * kSphereSegments;
    // The index array is resized before it is filled, to 6 indices for each quad, the number the
    // loops below write.
    list->index.setArraySize(int(triangles * 3));
    int k = 0;
    for (uint32_t ring = 0; ring < kSphereRings; ++ring)
        for (uint32_t seg = 0; seg < kSphereSegments; ++seg) {
            // Indices have 16 bits, so (rings + 1) * (segments + 1) must not exceed 65536. In the
            // first and last ring one triangle of each quad has no area because its pole vertices
            // coincide; they are kept so that the counts stay a plain product.
            const uint16_t a = uint16_t(ring * columns + seg), b = uint16_t(a + columns);
            // Counter-clockwise seen from outside: down the ring, then along it.
            const uint16_t quad[6] = {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)};
            for (uint16_t index : quad)
                list->index[k++] = index;
        }
    // The triangle and index counts are stored apart from the index array and have to be set to
    // match it.
    list->polygonNumber = triangles;
    list->primitiveList[0]->primitiveNumber = triangles;
    list->primitiveList[0]->indexNumber = triangles * 3;
    // The bounds are stored values that do not follow the new vertices. Radius 1 goes with full
    // edge lengths of 2, and header and shape must agree.
    header->BSphere = {0.0f, 0.0f, 0.0f, 1.0f};
    header->BBoxSize = {2.0f, 2.0f, 2.0f};
    shape->BSphere = header->BSphere;
    shape->BBoxSize = header->BBoxSize;
    // The bytes have to be taken before the scene is unlinked.
    Bytes bytes = serializeScene(db);
    db->unlink();
    return bytes;
}

} // namespace

uint32_t morphTexel(uint32_t x, uint32_t y)
{
    // The sphere map's normal at the texel, and the direction it reflects the view (-z) into.
    float px = centred(x, kMorphMapSize), py = centred(y, kMorphMapSize);
    const float r2 = px * px + py * py;
    // Texels outside the disc are pulled onto its rim, so the corners of the map have a defined
    // normal too.
    if (r2 > 1.0f) {
        const float r = std::sqrt(r2);
        px /= r;
        py /= r;
    }
    // After the division the sum can exceed 1 by a rounding error; without the max the root would
    // be NaN.
    const float nz = std::sqrt(std::max(0.0f, 1.0f - px * px - py * py));
    const float dx = 2.0f * nz * px, dy = 2.0f * nz * py;
    // Directions beside or behind the camera meet the image plane at its border.
    const float dz = std::max(2.0f * nz * nz - 1.0f, 1e-3f);
    // Projects the direction onto the camera's image, with 0.5 as its centre. For px = 0.5, py =
    // 0: nz = 0.866, dx = 0.866, dz = 0.5, so u = 0.5 + 0.5 * 1.732 / 5.495 = 0.658.
    const float u = 0.5f + 0.5f * dx / dz / (kSpecularHalfTan * kSpecularAspect);
    const float v = 0.5f + 0.5f * dy / dz / kSpecularHalfTan;
    // Red holds u and green holds v; the example gives 0xFFA88000.
    return 0xFF000000u | uint32_t(toByte(u)) << 16 | uint32_t(toByte(v)) << 8;
}

uint32_t lightTexel(uint32_t x, uint32_t y)
{
    const float px = centred(x, kLightMapSize), py = centred(y, kLightMapSize);
    // Cut at 0 before squaring: in the corners the value nears -1, and its square would be bright
    // instead of black.
    const float fall = std::max(0.0f, 1.0f - (px * px + py * py));
    return grey(fall * fall);
}

uint32_t diffuseTexel(uint32_t, uint32_t y)
{
    // A ramp over the rows that stays between half and full brightness, so it never darkens by
    // more than half.
    return grey(0.5f + 0.5f * (float(y) + 0.5f) / float(kPlainMapSize));
}

uint32_t naviIconTexel(uint32_t, uint32_t y)
{
    return y < kPlainMapSize / 2 ? kNaviIconPlayerColour : kNaviIconOpponentColour;
}

std::vector<RendererFile> rendererFiles()
{
    return {
        {"data/CAR/morphmap.efo", textureScene("morphmap", kMorphMapSize, morphTexel)},
        {"data/RENDERER/GammaTable.efo", textureScene("GammaTable", kPlainMapSize, whiteTexel)},
        {"data/CAR/hdlit2.efo", textureScene("hdlit2", kLightMapSize, lightTexel)},
        {"data/CAR/dummyLight.efo", textureScene("dummyLight", kPlainMapSize, blackTexel)},
        {"data/CHARACTER/drawline.efo", textureScene("drawline", kPlainMapSize, inkTexel)},
        {"data/RENDERER/diffuse.efo", textureScene("diffuse", kPlainMapSize, diffuseTexel)},
        {"data/RENDERER/Sphere.efo", sphereScene()},
        {"data/CAR/NaviIcon.efo", textureScene("NaviIcon", kPlainMapSize, naviIconTexel)},
    };
}

std::vector<RendererFile> probeFiles()
{
    // A cube from -1 to 1, so its edges are 2 long, like the sphere's diameter.
    SceneSpec cube;
    cube.name = "cube";
    cube.bones = 0;
    ShapeLook box;
    box.solidBox = true;
    box.boxHalf = 1.0f;
    box.textured = false;
    box.color = kProbeCubeColour;
    cube.shapeLooks = {box};
    SceneSpec saturation;
    saturation.name = "SaturationObject";
    saturation.bones = 0;
    saturation.textureSize = kProbeTextureSize;
    // The texture is twice as wide as high, while the quad that shows it is square.
    saturation.textureHeight = kProbeTextureSize / 2;
    saturation.shapeLooks = {flatQuad(-0.5f, -0.5f, 0.5f, 0.5f, true)};
    // Built once for two entries; if it fails, both are empty and both count as failed.
    const Bytes sphere = sphereScene();
    return {
        {"primitive/sphere.efo", sphere},
        {"primitive/cube.efo", writeScene(cube)},
        {"TEST/monoSphere.efo", sphere},
        {"TEST/SaturationObject.efo", writeScene(saturation)},
    };
}

bool writeRendererFiles(const std::string& root)
{
    return writeFiles(root, rendererFiles());
}

bool writeFiles(const std::string& root, const std::vector<RendererFile>& files)
{
    namespace fs = std::filesystem;
    bool ok = true;
    for (const RendererFile& file : files) {
        const fs::path path = fs::path(root) / file.path;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        // A file is replaced whole: a run that stops half-way leaves the old one.
        const std::string temporary = path.string() + ".tmp";
        // The order matters: with empty bytes or no folder, writeFile is not called at all. A
        // folder that already exists is not an error.
        const bool written = !file.bytes.empty() && !error && writeFile(temporary, file.bytes);
        if (written)
            fs::rename(temporary, path, error);
        else
            fs::remove(temporary, error);
        // The remove above may clear error, but written is false then, so the failure still
        // counts. ok comes last and keeps earlier failures; an empty list gives true.
        ok = written && !error && ok;
    }
    return ok;
}

} // namespace scenegen
