/*
 * Turns plain descriptions of layouts into binary chunk images, and derives from them sets of
 * valid and deliberately damaged images and fuzz inputs. The emit functions walk a description
 * depth first and append records to a ChunkWriter, which holds the growing image as words and
 * notes where each non-null pointer was stored. Its finish step turns those notes into the POF0
 * table, places it behind the data and fills in the header, so it has to come last. Records are
 * named by byte offset throughout, because the word storage may move whenever it grows. The
 * damaged sets patch single words of a finished image, at places found by following its own
 * pointers.
 */
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "layout/ZrChunk.h"

namespace layoutgen {

namespace {

// Seven words. The code here uses the tag at 0, the length at 4, the body offset at 8, the version
// at 16, the entry count at 20 and the POF0 offset at 24.
constexpr uint32_t kBlockHeaderBytes = 28;

// Loading the letters little-endian means that storing the word little-endian gives them back in
// reading order: "TRNK" becomes 0x4B4E5254. Only four characters are read, so a literal's
// terminator does not matter.
uint32_t tagWord(const char tag[4])
{
    return nuvo::loadLE<uint32_t>(tag);
}

// Record sizes in words.
constexpr uint32_t kTrunkControlWords = 11;
constexpr uint32_t kMessageWords = 3;
constexpr uint32_t kBranchWords = 18;
constexpr uint32_t kChainWords = 3;
// Each size just reaches the record's last field. A leaf ends with the table pointer at byte 184,
// hence 188 bytes or 47 words; a field added past that without raising the size would land in the
// next record.
constexpr uint32_t kLeafWords = 47;
constexpr uint32_t kMomListWords = 7;
constexpr uint32_t kMomWords = 7;

// Writes a table of count pointer slots, then for each element its record and everything below
// it (depth first), pointing slot i at element i's record.
template <class T, class Emit>
void emitTable(ChunkWriter& w, uint32_t countAt, uint32_t tableAt, const std::vector<T>& items,
               Emit&& emit)
{
    // For an empty list the count is 0 and the word at tableAt keeps the zero it was allocated
    // with, which stands for null.
    w.setWord(countAt, uint32_t(items.size()));
    if (items.empty())
        return;
    // All slots are reserved in one run before the first element is emitted, since each element
    // appends its own records and would otherwise break up the table.
    const uint32_t table = w.alloc(uint32_t(items.size()));
    w.setPointer(tableAt, table);
    for (size_t i = 0; i < items.size(); ++i)
        w.setPointer(table + uint32_t(i) * 4, emit(items[i]));
}

// A block and, after it, every block it points to, depth first.
uint32_t emitBlock(ChunkWriter& w, const ParamBlock& block)
{
    // Offset 0 holds the chunk's tag and can never be a block, so it serves as null; setPointer
    // stores it without listing it for the POF0 table.
    if (block.words.empty())
        return 0;
    const uint32_t at = w.appendWords(block.words);
    // Targets are not tracked once written: a block reached through two pointers is written twice,
    // and a cycle would recurse without end, so the blocks must not lead back to themselves.
    for (const auto& [index, target] : block.pointers)
        if (index < block.words.size() && target)
            w.setPointer(at + index * 4, emitBlock(w, *target));
    return at;
}

uint32_t emitMom(ChunkWriter& w, const MomDesc& mom)
{
    const uint32_t at = w.alloc(kMomWords);
    w.setWord(at + 0, mom.flags);
    w.setWord(at + 4, mom.typeId);
    w.setWord(at + 8, uint32_t(mom.controlId));
    w.setFloat(at + 12, mom.start);
    w.setFloat(at + 16, mom.end);
    // A block takes the place of param: when it is set, param and paramPointers are ignored.
    if (mom.block) {
        w.setWord(at + 20, mom.block->size());
        w.setPointer(at + 24, emitBlock(w, *mom.block));
        return at;
    }
    w.setWord(at + 20, uint32_t(mom.param.size()));
    if (!mom.param.empty()) {
        const uint32_t param = w.appendWords(mom.param);
        w.setPointer(at + 24, param);
        // Each entry overwrites one parameter word with the offset of its data, appended behind
        // the parameters. With three parameters and an entry for index 2 holding two words, the
        // word at param + 8 becomes param + 12. Indices past the end are skipped, and empty data
        // gives a null pointer.
        for (const auto& [index, data] : mom.paramPointers)
            if (index < mom.param.size())
                w.setPointer(param + index * 4, data.empty() ? 0 : w.appendWords(data));
    }
    return at;
}

// The word at offset 0 is not written and stays zero from alloc.
uint32_t emitMomList(ChunkWriter& w, const MomListDesc& list)
{
    const uint32_t at = w.alloc(kMomListWords);
    w.setWord(at + 4, uint32_t(list.listId));
    w.setWord(at + 8, list.matrixMode);
    w.setWord(at + 12, list.keepRotation);
    w.setWord(at + 16, uint32_t(list.nodeIndex));
    emitTable(w, at + 20, at + 24, list.moms, [&](const MomDesc& m) { return emitMom(w, m); });
    return at;
}

uint32_t emitLeaf(ChunkWriter& w, const LeafDesc& leaf)
{
    const uint32_t at = w.alloc(kLeafWords);
    w.setWord(at + 0x00, leaf.flags);
    w.setWord(at + 0x04, uint32_t(leaf.leafId));
    w.setWord(at + 0x08, leaf.keepRotation);
    w.setFloat(at + 0x0C, leaf.lifeMin);
    w.setFloat(at + 0x10, leaf.lifeMax);
    w.setFloat(at + 0x14, leaf.start);
    w.setFloat(at + 0x20, -1.0f); // no repeat limit
    w.setFloat(at + 0x24, 100.0f);
    w.setFloat(at + 0x28, leaf.nearMin);
    w.setFloat(at + 0x2C, leaf.nearMax);
    w.setWord(at + 0x58, leaf.blendMode);
    for (uint32_t i = 0; i < 4; ++i)
        w.setFloat(at + 0x70 + i * 4, leaf.quad[i]);
    w.setWord(at + 0x80, leaf.kind);
    // Count and pointer pairs sit at 132/136, 140/144, 148/152 and 156/160. Each index is a
    // one-word record of its own, so a reader goes from the leaf to the slot and from the slot to
    // the index.
    for (uint32_t l = 0; l < 4; ++l)
        emitTable(w, at + 132 + l * 8, at + 136 + l * 8, leaf.lists[l],
                  [&](int32_t index) { return w.appendWords({uint32_t(index)}); });
    emitTable(w, at + 180, at + 184, leaf.momLists,
              [&](const MomListDesc& l) { return emitMomList(w, l); });
    return at;
}

uint32_t emitBranch(ChunkWriter& w, const BranchDesc& branch)
{
    const uint32_t at = w.alloc(kBranchWords);
    w.setWord(at + 0, branch.flags);
    w.setWord(at + 4, uint32_t(branch.branchId));
    w.setFloat(at + 16, branch.start);
    w.setFloat(at + 20, branch.end);
    // Stored as 0xFFFFFFFF, because the zero left by alloc would read as node 0.
    w.setWord(at + 32, uint32_t(-1)); // no node
    w.setWord(at + 60, uint32_t(branch.repeatCount));
    emitTable(w, at + 48, at + 52, branch.chains, [&](const ChainDesc& c) {
        const uint32_t entry = w.alloc(kChainWords);
        w.setWord(entry + 0, c.flags);
        w.setWord(entry + 4, c.keepRotation);
        w.setWord(entry + 8, uint32_t(c.target));
        return entry;
    });
    emitTable(w, at + 64, at + 68, branch.leaves,
              [&](const LeafDesc& l) { return emitLeaf(w, l); });
    return at;
}

// Returns the offset of the block header, not of the control record, since the chunk's entry has
// to point at the tag.
uint32_t emitTrunk(ChunkWriter& w, const TrunkDesc& trunk)
{
    const uint32_t block = w.alloc(kBlockHeaderBytes / 4);
    const uint32_t control = w.alloc(kTrunkControlWords);
    w.setWord(block + 0, tagWord("TRNK"));
    // The length covers the header and the control record only, 28 + 44 = 72 bytes; the message
    // and branch tables emitted below are not counted.
    w.setWord(block + 4, kBlockHeaderBytes + kTrunkControlWords * 4);
    // This is relative to the block (28 here) and written with setWord, so it stays out of the
    // POF0 table, unlike the absolute offsets that setPointer stores.
    w.setWord(block + 8, control - block);
    w.setWord(block + 16, ZR_CHUNK_VERSION);
    w.setWord(control + 4, trunk.flags);
    w.setFloat(control + 20, trunk.startDelay);
    w.setFloat(control + 24, trunk.length);
    emitTable(w, control + 28, control + 32, trunk.messages, [&](const MessageDesc& m) {
        const uint32_t at = w.alloc(kMessageWords);
        w.setFloat(at, m.time);
        w.setWord(at + 4, uint32_t(m.value[0]));
        w.setWord(at + 8, uint32_t(m.value[1]));
        return at;
    });
    emitTable(w, control + 36, control + 40, trunk.branches,
              [&](const BranchDesc& b) { return emitBranch(w, b); });
    return block;
}

uint32_t rd(const Bytes& b, uint32_t at)
{
    return at + 4 <= b.size() ? nuvo::loadLE<uint32_t>(b.data() + at) : 0;
}

void wr(Bytes& b, uint32_t at, uint32_t value)
{
    if (at + 4 <= b.size())
        nuvo::storeLE<uint32_t>(b.data() + at, value);
}

// Offsets of the basic layout's records, found by following its pointer words.
struct BasicOffsets
{
    uint32_t trunkBlock, trunkControl, branch0, leaf0, refA0, momList0, mom0, pof0, table;
};

// Follows slot 0 at each level, so the results stay right when records before them grow or shrink.
// In a nested read the inner rd fetches the table's offset and the outer one its first slot. The
// image must have a first leaf with an entry in list 0 and a mom list that is not empty. The table
// offset is that of the POF0 length word; the codes start four bytes later.
BasicOffsets locate(const Bytes& b)
{
    BasicOffsets o{};
    o.trunkBlock = rd(b, 32);
    o.trunkControl = o.trunkBlock + rd(b, o.trunkBlock + 8);
    o.branch0 = rd(b, rd(b, o.trunkControl + 40));
    o.leaf0 = rd(b, rd(b, o.branch0 + 68));
    o.refA0 = rd(b, rd(b, o.leaf0 + 136));
    o.momList0 = rd(b, rd(b, o.leaf0 + 184));
    o.mom0 = rd(b, rd(b, o.momList0 + 24));
    o.pof0 = rd(b, 24);
    o.table = o.pof0 + rd(b, o.pof0 + 8);
    return o;
}

MomDesc mom(uint32_t typeId, float start, float end, std::vector<uint32_t> param)
{
    MomDesc m;
    m.typeId = typeId;
    m.start = start;
    m.end = end;
    m.param = std::move(param);
    return m;
}

} // namespace

// Storage is rounded up to whole words while size keeps the exact byte count: 21 bytes take six
// words, the last three bytes being zero.
AlignedImage::AlignedImage(const Bytes& bytes)
    : size(bytes.size()), words((bytes.size() + 3) / 4, 0)
{
    std::memcpy(words.data(), bytes.data(), bytes.size());
}

// The pointer leads into this object's own storage and is good only while that storage lives;
// writes through it change the image.
ZrChunk* AlignedImage::chunk()
{
    return reinterpret_cast<ZrChunk*>(words.data());
}

// Copies the bit pattern without converting the value: 1.0f gives 0x3F800000.
uint32_t floatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

// Reserves at least the common header, so the header words written by finish always exist. Larger
// sizes round up to whole words: 32 bytes give 8 words, 33 give 9.
ChunkWriter::ChunkWriter(const char tag[4], uint32_t headerBytes)
    : _words((headerBytes < kBlockHeaderBytes ? kBlockHeaderBytes : headerBytes + 3) / 4, 0)
{
    _words[0] = tagWord(tag);
}

// Returns the byte offset of the new words and fills them with zero; the emit functions rely on
// that for the fields they do not set.
uint32_t ChunkWriter::alloc(uint32_t words)
{
    const uint32_t at = size();
    _words.resize(_words.size() + words, 0);
    return at;
}

// Empty input adds nothing and returns the offset where the next record will start, so callers
// test for empty data first when they want null.
uint32_t ChunkWriter::appendWords(const std::vector<uint32_t>& words)
{
    const uint32_t at = size();
    _words.insert(_words.end(), words.begin(), words.end());
    return at;
}

// Takes a byte offset, which is expected to be a multiple of 4. The word must have been allocated
// already, as at() throws std::out_of_range past the end.
void ChunkWriter::setWord(uint32_t offset, uint32_t value)
{
    _words.at(offset / 4) = value;
}

void ChunkWriter::setFloat(uint32_t offset, float value)
{
    setWord(offset, floatWord(value));
}

uint32_t ChunkWriter::word(uint32_t offset) const
{
    return _words.at(offset / 4);
}

// Each call with a target other than 0 adds the offset to the list, so a pointer word should be
// set once. A pointer stored through setWord would be missing from the POF0 table.
void ChunkWriter::setPointer(uint32_t offset, uint32_t target)
{
    setWord(offset, target);
    if (target != 0)
        _pointers.push_back(offset);
}

Bytes ChunkWriter::finish(uint32_t version, uint32_t entryNum, uint32_t pof0Header)
{
    // The table is built over the image as it stands: its pointer words already hold offsets.
    ZrChunkAddress builder(reinterpret_cast<ZrChunk*>(_words.data()), size());
    for (uint32_t offset : _pointers)
        builder.AttachOffsetAddressEx(offset);
    const uint32_t tableBytes = builder.GetSize();
    std::vector<uint32_t> table(tableBytes / 4, 0);
    if (builder.Out(table.data()) == 0)
        nuvo::storeLE<uint32_t>(table.data(), tableBytes);

    const bool full = pof0Header >= kBlockHeaderBytes;
    const uint32_t header = full ? kBlockHeaderBytes : kPof0ShortHeader;
    // The block goes behind the last word, so none of the offsets already stored in the image
    // shift.
    const uint32_t pof0 = size();
    const uint32_t total = pof0 + header + tableBytes;
    // These header words can be filled in only now, since the total length depends on the size of
    // the finished table.
    setWord(4, total);
    setWord(16, version);
    setWord(20, entryNum);
    setWord(24, pof0);

    Bytes bytes(total, 0);
    // Storing word by word fixes the byte order of the image whatever the order of the host.
    for (size_t i = 0; i < _words.size(); ++i)
        nuvo::storeLE<uint32_t>(bytes.data() + i * 4, _words[i]);
    uint8_t* block = bytes.data() + pof0;
    std::memcpy(block, "POF0", 4);
    nuvo::storeLE<uint32_t>(block + 4, header + tableBytes);
    nuvo::storeLE<uint32_t>(block + 8, header);
    if (full)
        nuvo::storeLE<uint32_t>(block + 16, version);
    std::memcpy(block + header, table.data(), tableBytes);
    return bytes;
}

Bytes writeVld(const VldDesc& desc)
{
    const auto trunks = uint32_t(desc.trunks.size());
    // Entries start at byte 32, each a trunk pointer followed by its option parameter. Two trunks
    // make a header of 32 + 16 = 48 bytes, so the first trunk block lands at 48.
    ChunkWriter w("VLDA", 32 + trunks * 8);
    w.setWord(28, uint32_t(desc.dataType) | uint32_t(uint8_t(desc.byteOrder[0])) << 8
                      | uint32_t(uint8_t(desc.byteOrder[1])) << 16);
    for (uint32_t t = 0; t < trunks; ++t) {
        const TrunkDesc& trunk = desc.trunks[t];
        w.setWord(32 + t * 8 + 4, trunk.optionParam);
        // An absent trunk keeps a null pointer but still counts as an entry and keeps its option
        // parameter.
        if (trunk.present)
            w.setPointer(32 + t * 8, emitTrunk(w, trunk));
    }
    return w.finish(desc.version, trunks, desc.pof0Header);
}

Bytes writeBareVlr(const std::vector<std::vector<uint32_t>>& blocks,
                   const std::vector<uint32_t>& virtualIds, uint32_t pof0Header)
{
    const auto entries = uint32_t(blocks.size());
    // Entries follow the common header directly at byte 28; there is no data type word as in
    // writeVld.
    ChunkWriter w("VLRS", kBlockHeaderBytes + entries * 8);
    for (uint32_t i = 0; i < entries; ++i) {
        w.setWord(kBlockHeaderBytes + i * 8 + 4,
                  i < virtualIds.size() ? virtualIds[i] : 0xFFFFFFFFu);
        if (blocks[i].empty())
            continue;
        const uint32_t at = w.appendWords(blocks[i]);
        // The second word of a block is replaced by the block's length in bytes, whatever the
        // caller put there: four words give 16. A one-word block has no room for it and is left
        // alone.
        if (blocks[i].size() >= 2)
            w.setWord(at + 4, uint32_t(blocks[i].size() * 4));
        w.setPointer(kBlockHeaderBytes + i * 8, at);
    }
    return w.finish(ZR_CHUNK_VERSION, entries, pof0Header);
}

// The bytes argument is the size aimed at before the POF0 block is added, so the result is larger.
// The body grows beyond it when the pointers need more room: 1024 bytes and 100 pointers give a
// 248-word body, while 200 pointers raise it to 400 words.
Bytes writeBenchChunk(uint32_t bytes, uint32_t pointerWords)
{
    ChunkWriter w("VLDA", 32);
    w.setWord(28, uint32_t('2') | uint32_t('L') << 8 | uint32_t('E') << 16);
    const uint32_t first = w.size();
    const uint32_t room = bytes > first ? (bytes - first) / 4 : 0;
    // Two words per pointer keep every pointer word inside the body, and make words at least 2
    // whenever the loop below runs, so its modulo never divides by zero.
    const uint32_t words = room > pointerWords * 2 ? room : pointerWords * 2;
    w.alloc(words);
    // Every other word is a pointer (one-byte codes), each aimed at a word further on.
    for (uint32_t i = 0; i < pointerWords; ++i) {
        const uint32_t at = first + i * 8;
        // The product wraps at 32 bits, which scatters the targets the same way on every run, and
        // the modulo keeps them inside the body. With 248 words, i = 2 gives word 122: the pointer
        // at 48 aims at 32 + 488 = 520.
        w.setPointer(at, first + ((i * 2654435761u) % words) * 4);
    }
    return w.finish(ZR_CHUNK_VERSION, 0);
}

// One trunk, branch, leaf and mom. The description is built from the inside out because push_back
// copies: a change to leaf after it was pushed would not reach branch.
VldDesc smallVld()
{
    VldDesc desc;
    TrunkDesc trunk;
    trunk.optionParam = 5;
    BranchDesc branch;
    branch.branchId = 3;
    LeafDesc leaf;
    leaf.leafId = 1;
    leaf.kind = 8;
    leaf.lists[0] = {0};
    MomListDesc list;
    list.listId = 7;
    list.moms.push_back(mom(611, 0.0f, 60.0f, {1, 2}));
    leaf.momLists.push_back(list);
    branch.leaves.push_back(leaf);
    trunk.branches.push_back(branch);
    desc.trunks.push_back(trunk);
    return desc;
}

// locate and the damaged variants depend on this shape: two trunks, and a first branch whose first
// leaf has a resource in list 0 and a mom with parameters.
VldDesc basicVld()
{
    VldDesc desc;

    TrunkDesc trunk0;
    trunk0.optionParam = 11;
    trunk0.flags = 0x40;
    trunk0.length = 600.0f;
    trunk0.messages = {{30.0f, {1, 2}}, {90.0f, {3, 4}}};

    BranchDesc branch0;
    branch0.branchId = 0;
    branch0.chains = {{0x02, 1, 1}};

    LeafDesc model;
    model.leafId = 10;
    model.kind = 0;
    model.lists[0] = {0};
    model.lists[1] = {1};
    model.lists[2] = {1};
    model.lists[3] = {1};
    MomListDesc first;
    first.listId = 7;
    first.moms.push_back(mom(1, 0.0f, 60.0f, {0, 0, 0}));
    first.moms.push_back(mom(2, 10.0f, -1.0f, {1, 2, 3, 4}));
    MomDesc thunder = mom(600, 0.0f, 30.0f, {0, 8, 0});
    thunder.flags = 0x05;
    // Parameter 2 is a placeholder that emitMom replaces with the offset of these two floats, 1.0
    // and 2.0.
    thunder.paramPointers.push_back({2, {0x3F800000u, 0x40000000u}});
    first.moms.push_back(thunder);
    MomListDesc second;
    second.listId = 9;
    second.matrixMode = 2;
    // An empty parameter list covers the case where emitMom writes a count of 0 and a null
    // pointer.
    second.moms.push_back(mom(3, 0.0f, -1.0f, {}));
    model.momLists = {first, second};

    LeafDesc quad;
    quad.leafId = 11;
    quad.kind = 8;
    quad.quad[0] = -1.0f;
    quad.quad[1] = -1.0f;
    quad.quad[2] = 1.0f;
    quad.quad[3] = 1.0f;
    quad.blendMode = 4;
    quad.flags = 0x100;
    MomListDesc screen;
    screen.listId = 1;
    screen.moms.push_back(mom(611, 0.0f, -1.0f, std::vector<uint32_t>(16, 0)));
    quad.momLists = {screen};
    // model has to stay first, because locate follows slot 0 and needs the list entry that quad
    // does not fill.
    branch0.leaves = {model, quad};

    BranchDesc branch1;
    branch1.branchId = 1;
    branch1.flags = 0;
    branch1.start = 120.0f;
    branch1.repeatCount = -1;
    LeafDesc camera;
    camera.leafId = 20;
    camera.kind = 5;
    camera.lists[0] = {2};
    branch1.leaves = {camera};
    trunk0.branches = {branch0, branch1};

    TrunkDesc trunk1;
    trunk1.optionParam = 22;
    BranchDesc text;
    text.branchId = 5;
    LeafDesc font;
    font.leafId = 30;
    font.kind = 4;
    font.lists[0] = {3};
    MomListDesc box;
    box.listId = 2;
    box.moms.push_back(mom(1001, 0.0f, -1.0f, std::vector<uint32_t>(33, 0)));
    font.momLists = {box};
    text.leaves = {font};
    trunk1.branches = {text};

    desc.trunks = {trunk0, trunk1};
    return desc;
}

std::vector<Variant> wellFormedVldVariants()
{
    std::vector<Variant> out;
    out.push_back({"basic", writeVld(basicVld())});
    out.push_back({"small", writeVld(smallVld())});
    VldDesc big = basicVld();
    big.byteOrder[0] = 'B';
    out.push_back({"byte_order_big", writeVld(big)});
    VldDesc unchecked = basicVld();
    unchecked.dataType = 'x';
    unchecked.byteOrder[0] = '?';
    out.push_back({"data_type_unchecked", writeVld(unchecked)});
    VldDesc nullTrunk = basicVld();
    nullTrunk.trunks[1].present = false;
    out.push_back({"trunk_null", writeVld(nullTrunk)});
    Bytes solved = writeVld(basicVld());
    // The writer leaves the word at 12 zero, so the bit can only be set on the finished image.
    wr(solved, 12, rd(solved, 12) | 0x0100);
    out.push_back({"solved_bit_preset", solved});
    Bytes stop = writeVld(basicVld());
    stop[locate(stop).table + 4] = 0x01; // ends the walk at once: nothing listed is checked
    out.push_back({"pof0_stop_byte", stop});
    // Three pointer words: the POF0 block with its table is 20 bytes, less than a common header.
    VldDesc shortBlock;
    shortBlock.pof0Header = kPof0ShortHeader;
    // The three pointers are the entry's trunk pointer, the control record's branch table pointer
    // and that table's single slot.
    shortBlock.trunks.resize(1);
    shortBlock.trunks[0].optionParam = 7;
    shortBlock.trunks[0].branches.resize(1);
    out.push_back({"pof0_short_block_at_end", writeVld(shortBlock)});
    return out;
}

std::vector<Variant> damagedVldVariants()
{
    const Bytes basic = writeVld(basicVld());
    const BasicOffsets o = locate(basic);
    const auto size = uint32_t(basic.size());
    std::vector<Variant> out;
    // Every call starts from a fresh copy of the basic image, so each variant carries exactly one
    // changed word.
    auto patch = [&](const char* name, uint32_t at, uint32_t value) {
        Bytes b = basic;
        wr(b, at, value);
        out.push_back({name, std::move(b)});
    };
    // 20 bytes end inside the common header, just before the entry count.
    out.push_back({"header_truncated", Bytes(basic.begin(), basic.begin() + 20)});
    // The header survives and still states the full length, so it disagrees with the bytes
    // present.
    out.push_back({"chunk_truncated", Bytes(basic.begin(), basic.begin() + size / 2)});
    patch("tag_wrong", 0, tagWord("VLDX"));
    patch("version_one_below", 16, ZR_CHUNK_VERSION - 1);
    patch("data_type_refused", 28, uint32_t('d') | uint32_t('L') << 8 | uint32_t('E') << 16);
    patch("byte_order_unknown", 28, uint32_t('2') | uint32_t('X') << 8 | uint32_t('E') << 16);
    patch("entry_count_huge", 20, 0x7FFFFFFFu);
    patch("entry_count_past_entries", 20, 3); // the third entry reads the trunk block
    patch("pof0_offset_outside", 24, size + 64);
    patch("pof0_offset_misaligned", 24, o.pof0 + 2);
    patch("pof0_tag_wrong", o.pof0, tagWord("POFX"));
    // Added to the block's offset in 32 bits this wraps to 256 bytes before the block, which is
    // inside the image again; a check on the sum alone would miss it.
    patch("pof0_body_offset_outside", o.pof0 + 8, 0xFFFFFF00u);
    patch("pof0_length_huge", o.table, 0x10000u);
    // The table length counts its own four bytes, so 2 is less than the smallest possible table.
    patch("pof0_length_short", o.table, 2);
    {
        Bytes b = basic;
        wr(b, o.table, 5);
        b[o.table + 4] = 0xC0; // a four-byte code with one byte left
        out.push_back({"pof0_code_past_end", std::move(b)});
    }
    {
        Bytes b = basic;
        // The top two bits of a code give its width and, in a one-byte code, the low six give the
        // distance in words from the previous position. 0x40 is therefore a one-byte code that
        // does not move, and 0x41 below moves one word, to byte 4.
        b[o.table + 4] = 0x40;
        out.push_back({"pof0_zero_distance", std::move(b)});
    }
    {
        Bytes b = basic;
        b[o.table + 4] = 0x41; // the first listed word is now the length word
        out.push_back({"pof0_lists_length_word", std::move(b)});
    }
    {
        Bytes b = basic;
        // A four-byte code with all thirty distance bits set: 0x3FFFFFFF words, or 0xFFFFFFFC
        // bytes.
        wr(b, o.table + 4, 0xFFFFFFFFu);
        out.push_back({"pof0_position_outside", std::move(b)});
    }
    patch("pof0_target_outside", 32, size + 4);
    patch("pof0_target_huge", 32, 0xFFFFFFF0u);
    patch("trunk_body_offset_outside", o.trunkBlock + 8, 0xFFFFFFF0u);
    patch("trunk_body_offset_misaligned", o.trunkBlock + 8, rd(basic, o.trunkBlock + 8) + 1);
    patch("message_count_huge", o.trunkControl + 28, 0xFFFFFFFFu);
    patch("branch_count_huge", o.trunkControl + 36, 0xFFFFFFFFu);
    // One slot per word of the image: the slots would take exactly the image's size, but the table
    // starts well inside it, so they run past the end.
    patch("branch_count_past_table", o.trunkControl + 36, size / 4);
    // Four bytes per slot make 0x100000000, which is 0 in 32 bits, so a wrapped size would look
    // like an empty table.
    patch("chain_count_huge", o.branch0 + 48, 0x40000000u);
    patch("leaf_count_huge", o.branch0 + 64, 0xFFFFFFFFu);
    // Here the slots' size is 0xFFFFFFFC and does not wrap by itself; adding the table's offset
    // does.
    patch("resource_list_count_huge", o.leaf0 + 132, 0x3FFFFFFFu);
    patch("resource_index_outside", o.refA0, 0x7FFFFFFFu);
    // The lowest 32-bit signed value: compared as signed it passes an upper limit, so the lower
    // bound is what gets tested.
    patch("resource_index_negative", o.refA0, 0x80000000u);
    patch("leaf_kind_unknown", o.leaf0 + 128, 77);
    patch("momlist_count_huge", o.leaf0 + 180, 0xFFFFFFFFu);
    patch("mom_count_huge", o.momList0 + 20, 0xFFFFFFFFu);
    patch("param_count_huge", o.mom0 + 20, 0xFFFFFFFFu);
    return out;
}

// The first four bytes hold the length of the layout chunk, and the resource chunk is whatever
// follows it, with no length of its own.
Bytes fuzzInput(const Bytes& vld, const Bytes& vlr)
{
    Bytes out(4 + vld.size() + vlr.size(), 0);
    nuvo::storeLE<uint32_t>(out.data(), uint32_t(vld.size()));
    std::copy(vld.begin(), vld.end(), out.begin() + 4);
    std::copy(vlr.begin(), vlr.end(), out.begin() + 4 + std::ptrdiff_t(vld.size()));
    return out;
}

std::vector<Variant> fuzzSeeds()
{
    // A resource chunk of three entries, the second empty: enough for the solve and the walk.
    const Bytes vlr =
        writeBareVlr({{tagWord("DATA"), 0, 1, 2}, {}, {tagWord("DATA"), 0, 3}}, {100, 101, 102});
    std::vector<Variant> out;
    for (const Variant& v : wellFormedVldVariants())
        out.push_back({"vld_" + v.name, fuzzInput(v.bytes, vlr)});
    for (const Variant& v : damagedVldVariants())
        out.push_back({"vld_" + v.name, fuzzInput(v.bytes, vlr)});
    const Bytes vld = writeVld(basicVld());
    // The counterpart of the loops above: the layout chunk stays intact and one word of the
    // resource chunk changes.
    auto withVlr = [&](const char* name, uint32_t at, uint32_t value) {
        Bytes b = vlr;
        wr(b, at, value);
        out.push_back({std::string("vlr_") + name, fuzzInput(vld, b)});
    };
    withVlr("tag_wrong", 0, tagWord("VLRX"));
    withVlr("version_one_below", 16, ZR_CHUNK_VERSION - 1);
    withVlr("entry_count_huge", 20, 0xFFFFFFFFu);
    // Byte 28 is the data pointer of entry 0, as the entries of this chunk start right after the
    // common header.
    withVlr("data_outside", 28, uint32_t(vlr.size()) + 8);
    withVlr("pof0_offset_outside", 24, 0xFFFFFFF0u);
    out.push_back({"vlr_truncated", fuzzInput(vld, Bytes(vlr.begin(), vlr.begin() + 24))});
    // Both chunks are intact and only the length in front is wrong. Adding the four bytes of the
    // length field to it wraps to 3 in 32 bits.
    out.push_back({"split_past_end", [&] {
                       Bytes b = fuzzInput(vld, vlr);
                       nuvo::storeLE<uint32_t>(b.data(), 0xFFFFFFFFu);
                       return b;
                   }()});
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

// If the file cannot be opened, *bytes is left as it was; after a read error it holds what was
// read so far.
bool readFile(const std::string& path, Bytes* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes->clear();
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart, and
    // it has to be asked before the file is closed.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

} // namespace layoutgen
