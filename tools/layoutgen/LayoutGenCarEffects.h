#pragma once
// layoutgen --game, the race's car effects: the emitter layouts of tools/layoutgen/GameLayouts.def
// (GAME_EMITTER rows) as ".vld" and ".vlr" under VELOTRA/EFX/: the aura, the muffler flame, the
// wheels' water splash and the tyre smoke, each on one textured-quad leaf over a soft round
// texture, with the unique codes the car effects steer them by.
#include <string>
#include <vector>

#include "tools/layoutgen/LayoutGenEmitters.h"
#include "tools/layoutgen/LayoutGenGame.h"

namespace layoutgen {

// The stems of the rows (without folder), in row order, each once.
std::vector<std::string> carEffectStems();
// The emitter parameters of a row's look, by name ("AURA", "AFTER_FIRE", ...); a plain emitter
// for an unknown name.
EmitterParams carEffectLook(const std::string& look);
// Every car effect layout for a data folder.
std::vector<GameLayoutFile> carEffectLayouts(const std::string& dataDir);

} // namespace layoutgen
