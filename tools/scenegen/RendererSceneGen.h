#pragma once
// The renderer's fixed scene files, below "data/" of a folder: the sphere morph map and the
// projected light of the car shader ("CAR/morphmap.efo", "CAR/hdlit2.efo"), the dark light
// ("CAR/dummyLight.efo"), the outline's stroke map ("CHARACTER/drawline.efo"), and the gamma map,
// the diffuse map and the diagnostic sphere ("RENDERER/GammaTable.efo", "RENDERER/diffuse.efo",
// "RENDERER/Sphere.efo"). The renderer takes texture 0 of each; the sphere is shape header 0.
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenegen/SceneGen.h"

namespace scenegen {

struct RendererFile
{
    std::string path; // below the folder, "data/..."
    Bytes bytes;
};

// Texel sizes of the fixed textures (square, a power of two).
constexpr uint32_t kMorphMapSize = 64;
constexpr uint32_t kLightMapSize = 64;
constexpr uint32_t kPlainMapSize = 4;

// The morph table's texel (x, y), rows from the bottom, 0xAARRGGBB: red and green are the
// coordinates of the specular work image that a sphere-map texel shows. The sphere's rim, the
// directions straight back, reads the work image's border.
uint32_t morphTexel(uint32_t x, uint32_t y);
// The projected light's texel: a white spot, falling off to black at its rim.
uint32_t lightTexel(uint32_t x, uint32_t y);
// The diffuse map's texel: grey below, white above.
uint32_t diffuseTexel(uint32_t x, uint32_t y);
// The navigation map's icons ("CAR/NaviIcon.efo"): the player's icon in the upper half (rows
// 0 to size/2 - 1, v from 0 to 0.5), the opponent's in the lower, each a solid colour of its own.
constexpr uint32_t kNaviIconPlayerColour = 0xFF20C0E0u;
constexpr uint32_t kNaviIconOpponentColour = 0xFFE0A020u;
uint32_t naviIconTexel(uint32_t x, uint32_t y);
// The diagnostic sphere's rings and segments: (rings + 1) x (segments + 1) vertices.
constexpr uint32_t kSphereRings = 8;
constexpr uint32_t kSphereSegments = 12;

// The files (the seven above and the map icons); an entry with empty bytes could not be built.
std::vector<RendererFile> rendererFiles();
// The developer's shader probes, below a data folder: the plain and the borer sphere
// ("TEST/monoSphere.efo", "primitive/sphere.efo", the diagnostic sphere again), the gallery cube
// ("primitive/cube.efo", a closed box of half-size 1 in kProbeCubeColour) and the saturation
// object ("TEST/SaturationObject.efo", a textured square, its texture of type 1 kProbeTextureSize
// texels wide and half as high).
constexpr uint32_t kProbeCubeColour = 0xFF30C040u;
constexpr uint32_t kProbeTextureSize = 16;
std::vector<RendererFile> probeFiles();
// Writes them below root; false on any failure.
bool writeRendererFiles(const std::string& root);
// Writes files below root, each replaced whole; false on any failure.
bool writeFiles(const std::string& root, const std::vector<RendererFile>& files);

} // namespace scenegen
