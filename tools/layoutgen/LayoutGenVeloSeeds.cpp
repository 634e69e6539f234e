/*
 * Joins a layout, a resource chunk and a script into one fuzz input, parses such inputs back, and
 * makes the seeds. veloGameLayout describes the layout, veloFuzzSeeds serialises it once, and
 * veloFuzzInput wraps it with each script; readVeloFuzzInput undoes the wrapping, so both must
 * keep the same order and length words. The scripts address modules by the control codes the
 * layout gives them, so codes and scripts have to change together.
 */
#include "tools/layoutgen/LayoutGenVeloSeeds.h"

#include "tools/layoutgen/LayoutGenParams.h"
#include "ui/modules/vlmCounterDraw.h"
#include "ui/modules/vlmFadeSoft.h"
#include "ui/modules/vlmListDraw.h"
#include "ui/modules/vlmOlfArrayTextEx.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/modules/vlmPrimitiveDraw.h"
#include "ui/modules/vlmTransMatrixSoft.h"

namespace layoutgen {
namespace {

// Needs four readable bytes at p. Joining them low byte first makes the result independent of the
// host's byte order and of p's alignment; the casts come before the shifts so that a top byte of
// 0x80 or more never lands in an int's sign bit.
uint32_t getWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

ParamBlock zeroWords(uint32_t n)
{
    ParamBlock b;
    for (uint32_t i = 0; i < n; ++i)
        b.u(0);
    return b;
}

// A block of words zero but the table pointer at word `tableWord`, with `entries` records of
// `recordWords` words each.
ParamBlock withTable(uint32_t words, uint32_t tableWord, uint32_t entries, uint32_t recordWords)
{
    // tableWord must be below words for the block to get its exact length: a table at word 19
    // means 19 zeros, the pointer, then zeros from word 20 on.
    ParamBlock b = zeroWords(tableWord);
    std::vector<ParamBlock> records(entries, zeroWords(recordWords));
    b.ptr(countedList(records));
    for (uint32_t i = tableWord + 1; i < words; ++i)
        b.u(0);
    return b;
}

MomDesc coded(uint32_t id, int32_t code, const ParamBlock& block)
{
    MomDesc m = paramMom(id, block);
    m.controlId = code;
    return m;
}

} // namespace

Bytes veloFuzzInput(const Bytes& vld, const Bytes& vlr, const std::vector<uint8_t>& script)
{
    // Made at its size and filled by index: gcc 12 at -O3 takes the growth paths of vector
    // inserts here for overreads and overflows.
    Bytes out(8 + vld.size() + vlr.size() + script.size());
    // Both lambdas share this position and move it past what they write, so the order of the calls
    // below is the format. The 8 in the size is the two length words.
    size_t at = 0;
    auto word = [&out, &at](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out[at++] = uint8_t(v >> (8 * k));
    };
    // An empty vector's data() may be null, which memcpy does not accept even for zero bytes,
    // hence the test.
    auto bytes = [&out, &at](const std::vector<uint8_t>& from) {
        if (!from.empty())
            std::memcpy(out.data() + at, from.data(), from.size());
        at += from.size();
    };
    word(uint32_t(vld.size()));
    bytes(vld);
    word(uint32_t(vlr.size()));
    bytes(vlr);
    bytes(script);
    return out;
}

// A false return can leave out partly filled: when the second length is the bad one, vld is
// already replaced while vlr and script keep their old contents.
bool readVeloFuzzInput(const uint8_t* data, size_t size, VeloFuzzCase* out)
{
    size_t at = 0;
    for (std::vector<uint8_t>* file : {&out->vld, &out->vlr}) {
        if (size - at < 4)
            return false;
        const uint32_t length = getWord(data + at);
        at += 4;
        // at never passes size, so size - at cannot wrap; comparing length with what is left,
        // instead of adding it to at first, avoids an overflow.
        if (length > kVELO_FILE_MAX || length > size - at)
            return false;
        file->assign(data + at, data + at + length);
        at += length;
    }
    // The rest is the script and may be empty: eight zero bytes parse to three empty vectors.
    out->script.assign(data + at, data + size);
    return true;
}

VldDesc veloGameLayout()
{
    const MomDesc text = coded(_vlmOlfDrawEx::GetId(), 3, zeroWords(_vlmOlfDrawEx::kPARAM_WORDS));
    MomListDesc first;
    first.listId = 1;
    first.moms = {
        text,
        coded(_vlmCounterDraw::GetId(), 4, withTable(_vlmCounterDraw::kPARAM_WORDS, 19, 2, 8)),
        coded(_vlmOlfArrayTextEx::GetId(), 5, zeroWords(_vlmOlfArrayTextEx::kPARAM_WORDS)),
        coded(_vlmListDraw::GetId(), 6, withTable(_vlmListDraw::kPARAM_WORDS, 17, 2, 9)),
        coded(_vlmTransMatrixSoft::GetId(), 7, zeroWords(_vlmTransMatrixSoft::kPARAM_WORDS)),
        coded(_vlmPrimitiveDraw::GetId(), 8, zeroWords(_vlmPrimitiveDraw::kPARAM_WORDS)),
        coded(_vlmFadeSoft::GetId(), 1, zeroWords(_vlmFadeSoft::kPARAM_WORDS)),
    };
    MomListDesc second;
    second.listId = 2;
    // Reuses the code 3 text, so the scripts' text operations name a code present in both lists.
    second.moms = {text};
    LeafDesc leaf;
    leaf.kind = 7;
    leaf.momLists = {first, second};
    BranchDesc branch;
    branch.leaves = {leaf};
    TrunkDesc trunk0;
    trunk0.branches = {branch};

    LeafDesc counterLeaf;
    counterLeaf.kind = 7;
    MomListDesc counterList;
    counterList.listId = 1;
    counterList.moms = {
        coded(_vlmCounterDraw::GetId(), 1, withTable(_vlmCounterDraw::kPARAM_WORDS, 19, 2, 8))};
    counterLeaf.momLists = {counterList};
    BranchDesc counterBranch;
    counterBranch.leaves = {counterLeaf};
    // The exhaustion script reinitialises on trunk 1, this one, and on 9, which the layout does
    // not have.
    TrunkDesc trunk1;
    trunk1.branches = {counterBranch};

    VldDesc desc;
    desc.trunks = {trunk0, trunk1};
    return desc;
}

std::vector<Variant> veloFuzzSeeds()
{
    const Bytes vld = writeVld(veloGameLayout());
    const Bytes vlr = writeBareVlr({}, {});
    // Scripts of four-byte operations.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> scripts = {
        {"texts", {kVELO_TEXT, 3, 0, 1, kVELO_TEXT, 3, 1, 1, kVELO_TEXT_INDEX, 3, 2, 1,
                   kVELO_TEXT_ARRAY, 5, 1, 2, kVELO_TEXT, 3, 2, 1, kVELO_TEXT, 3, 3, 0}},
        {"numbers", {kVELO_COUNTER, 4, 7, 3, kVELO_COUNTER, 4, 0xF0, 200, kVELO_PATTERN, 6, 1, 5,
                     kVELO_PATTERN, 6, 0xFF, 5, kVELO_UV, 7, 2, 9, kVELO_PRIMITIVE, 8, 1, 1}},
        {"swaps", {kVELO_TEXT, 3, 0, 1, kVELO_PUSH_SWAP, 0, 0, 2, kVELO_PUSH_SWAP, 0, 0, 2,
                   kVELO_SWAP, 0, 0, 1, kVELO_SWAP, 0xFF, 0xFF, 0xFF, kVELO_RESTART, 0, 0, 0}},
        {"fades", {0x80 | kVELO_FADE, 1, 30, 0, kVELO_FADE, 3, 0, 0, kVELO_FADE, 1, 0, 0,
                   kVELO_FADE, 2, 255, 0, kVELO_SEEK, 0, 40, 0, kVELO_STALL, 20, 0, 0}},
        {"exhaustion", {kVELO_PACKET_FLOOD, 0, 0, 0, kVELO_TEXT, 3, 1, 1, kVELO_HANDLE_FLOOD, 0, 0, 0,
                        kVELO_REINIT, 1, 0, 0, kVELO_REINIT, 9, 0, 0}},
        {"screens", {kVELO_ATTRACT, 0, 6, 25, kVELO_ATTRACT, 1, 9, 0, kVELO_ATTRACT, 2, 14, 31,
                     kVELO_ATTRACT, 3, 0xFF, 3, kVELO_SHOP, 0, 2, 1, kVELO_SHOP, 3, 0xF0, 12,
                     kVELO_SHOP, 5, 19, 2, kVELO_SHOP, 8, 15, 4, kVELO_SHOP, 11, 3, 8}},
    };
    std::vector<Variant> seeds;
    for (const auto& s : scripts)
        seeds.push_back({std::string("velo_") + s.first, veloFuzzInput(vld, vlr, s.second)});
    const std::vector<uint8_t> all = scripts[0].second;
    Bytes cut(vld.begin(), vld.begin() + long(vld.size() / 2));
    // The length word counts the cut bytes, so readVeloFuzzInput still accepts the input and the
    // damage stays inside the layout.
    seeds.push_back({"velo_short_vld", veloFuzzInput(cut, vlr, all)});
    seeds.push_back({"velo_no_vlr", veloFuzzInput(vld, {}, all)});
    Bytes damaged = vld;
    damaged[40] ^= 0xFF; // the first trunk entry's pointer
    seeds.push_back({"velo_damaged_trunk", veloFuzzInput(damaged, vlr, scripts[2].second)});
    return seeds;
}

} // namespace layoutgen
