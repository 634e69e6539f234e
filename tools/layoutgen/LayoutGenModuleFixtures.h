#pragma once
// layoutgen: layouts that play the library's modules, for the drawing tests, the layout_modules
// fuzz target and the benchmarks. A module layout has one trunk, one branch started at once and
// one leaf control making one leaf at the start: the module's leaf, of kind 8 on the texture slot
// (its own quad of no size), of kind 4 on the text table slot (the leaf binds the table's font),
// or of another kind with nothing in list 0 (a model leaf lists motionSetResources' model
// slot there, empty over moduleResources); model, camera, screen and light leaves (0, 5 to 7)
// list the modules' motion in list 1 (a model leaf in list 2 as well). The player's camera
// shows it.
//
//     layoutgen::Bytes vld = layoutgen::moduleVld(layoutgen::paramMom(611, block), 8);
//     layoutgen::Bytes seed = layoutgen::moduleFuzzInput(611, 8, 0, block);
//
// The layout_modules fuzz input: little-endian words module id, leaf kind, record flags, the
// parameter count, then words placed as the parameter block and after it. Offsets in them are
// offsets in the layout written by moduleFuzzVld, where the block starts at
// moduleFuzzParamOffset.
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

// The module layout over moduleResources().
Bytes moduleVld(const MomDesc& mom, uint32_t kind);
// The same with several modules on the module leaf, in list order.
Bytes moduleVld(const std::vector<MomDesc>& moms, uint32_t kind);
// As moduleVld on a textured-quad leaf whose first resource list names the texture slot
// `entries` times (a ripple draws its rings with a second entry).
Bytes moduleVldListing(const std::vector<MomDesc>& moms, uint32_t entries);
// As moduleVld on a textured-quad leaf of that rectangle (left, bottom, right, top).
Bytes moduleVldOnQuad(const std::vector<MomDesc>& moms, const float (&quad)[4]);

// The fuzz target's layout: the module (id, flags, window from 0 on) on a leaf of that kind,
// with `words` as the parameter block's words and paramNum as its parameter count (the words
// after it lie in the chunk right behind the block). No word is listed as a pointer.
Bytes moduleFuzzVld(uint32_t id, uint32_t kind, uint32_t flags, uint32_t paramNum,
                    const std::vector<uint32_t>& words);
// Where the block's first word lies in moduleFuzzVld's layout of that many words.
uint32_t moduleFuzzParamOffset(uint32_t id, uint32_t kind, uint32_t flags, uint32_t words);
// The block and every block it points to, depth first from `base`, pointers as offsets.
std::vector<uint32_t> flattenBlock(const ParamBlock& block, uint32_t base);

Bytes moduleFuzzInput(uint32_t id, uint32_t kind, uint32_t flags, const ParamBlock& block);
// The input's parts, as the target reads them; false when it is too short.
struct ModuleFuzzCase
{
    uint32_t id = 0, kind = 0, flags = 0, paramNum = 0;
    std::vector<uint32_t> words;
};
bool readModuleFuzzInput(const uint8_t* data, size_t size, ModuleFuzzCase* out);

// The seeds: every module's fixture blocks and damaged ones (short blocks, offsets out of the
// chunk, huge counts, NaN and huge floats).
std::vector<Variant> moduleFuzzSeeds();

// The module layout with the branch, and so the leaf and its modules, starting `branchStart`
// time units into the trunk: values given before then meet no module.
Bytes moduleVldFrom(const std::vector<MomDesc>& moms, uint32_t kind, float branchStart);

} // namespace layoutgen
