#pragma once
// The race particles' files, below "data/" of a folder: the particle scene
// ("EFFECT/Particle.efo", textures "Particle", a soft white dot, and "TireMark", a dark band),
// the car particles ("CAR/Particle.efo", texture 0 the leaf), the rain drop
// ("DEMO/char_rain_drop_m.efo", texture 0 a streak) and the particle configuration
// ("EFFECT/ParticleConfig.dat": a smoke, a wayside and a spark chunk holding the built-in values).
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"

namespace scenegen {

constexpr uint32_t kParticleTextureSize = 16;

// The particle dot's texel (rows from the bottom, 0xAARRGGBB): white, its alpha falling off
// from the centre to 0 at the rim.
uint32_t particleTexel(uint32_t x, uint32_t y);
// The tyre mark's texel: near black, opaque.
uint32_t tireMarkTexel(uint32_t x, uint32_t y);

// The configuration file's bytes: chunks of 9-byte headers (kind, element size, count, little
// endian) and elements of little-endian words.
Bytes particleConfigFile();

// The four files; an entry with empty bytes could not be built.
std::vector<RendererFile> particleFiles();
// Writes them below root, each replaced whole; false on any failure.
bool writeParticleFiles(const std::string& root);

} // namespace scenegen
