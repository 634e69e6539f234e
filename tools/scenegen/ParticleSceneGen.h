#pragma once
// The race particles' files, below "data/" of a folder: the particle scene
// ("EFFECT/Particle.efo", textures "Particle", the particles' atlas, and "TireMark", a dark band),
// the car particles ("CAR/Particle.efo", texture 0 the leaf), the rain drop
// ("DEMO/char_rain_drop_m.efo", texture 0 a streak), the head lamps' glare ("CAR/LightGlare.efo",
// texture 0 a soft white dot), the tail lamps' line ("CAR/TailLampLine.efo", texture 0 a
// horizontal band), one wheel's skid mark ("TEST/SoftEffect/Tx_eff_road_slipmark_m.efo", texture
// 0 the dark band) and the particle configuration
// ("EFFECT/ParticleConfig.dat": a smoke, a wayside and a spark chunk holding the built-in values).
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"

namespace scenegen {

constexpr uint32_t kParticleTextureSize = 16;
// The particle scene's textures: the atlas's smallest cell is 4 texels wide.
constexpr uint32_t kParticleAtlasSize = 64;

// The particle dot's texel (rows from the bottom, 0xAARRGGBB): white, its alpha falling off
// from the centre to 0 at the rim.
uint32_t particleTexel(uint32_t x, uint32_t y);
// The atlas texel (kParticleAtlasSize square, rows from the bottom, 0xAARRGGBB), by the cells
// the particles' texture coordinates select: the sparks' and light trails' streak below
// (1/16, 1/16), opaque white; elsewhere a soft white puff in each cell 1/4 wide and 1/2 high,
// the one at (1/4, 0) split into four puffs 1/8 by 1/4 (the wet wheels' spray).
uint32_t particleAtlasTexel(uint32_t x, uint32_t y);
// The tyre mark's texel: near black, opaque.
uint32_t tireMarkTexel(uint32_t x, uint32_t y);

// The configuration file's bytes: chunks of 9-byte headers (kind, element size, count, little
// endian) and elements of little-endian words.
Bytes particleConfigFile();

// The six files; an entry with empty bytes could not be built.
std::vector<RendererFile> particleFiles();
// Writes them below root, each replaced whole; false on any failure.
bool writeParticleFiles(const std::string& root);

} // namespace scenegen
