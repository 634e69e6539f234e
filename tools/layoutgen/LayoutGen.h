#pragma once
// layoutgen: writer of layout native data (".vld", chunk "VLDA") from a small description, for the
// layout runtime's tests, fuzz seeds and benchmark. Every record kind the runtime reads is
// written: trunk blocks with their control records and timed messages, branch controls with chain
// entries, leaf controls with their four resource reference lists, module lists, module records
// and parameter blocks (with pointers inside them). Pointer words hold offsets from the chunk's
// first byte and the "POF0" table that lists them is built by ZrChunkAddress.
//
//     layoutgen::VldDesc desc = layoutgen::basicVld();   // the basic layout (below)
//     layoutgen::Bytes vld = layoutgen::writeVld(desc);
//     for (const layoutgen::Variant& v : layoutgen::damagedVldVariants()) { v.name, v.bytes }
//     layoutgen::Bytes seed = layoutgen::fuzzInput(vld, vlr);   // the layout_load fuzz input
//
// The basic layout: two trunks (option parameters 11 and 22), trunk 0 with two timed messages and
// two branches; branch 0 with one chain entry and two leaf controls: a kind-0 leaf (lists A to D
// with one reference each) whose first module list (id 7) holds three modules and whose second
// (id 9) one, and a kind-8 leaf with an empty list A; branch 1 with a kind-5 leaf (camera in
// list A). Trunk 1 has one branch with one kind-4 leaf. Module 600 carries a pointer inside its
// parameter block.
//
// ChunkWriter is the shared emitter, also used for resource chunks: words are appended in a
// 4-aligned image, pointer fields are set with setPointer (recorded for the POF0 table) and
// finish() appends the POF0 block and fills the common header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ZrChunk;

namespace layoutgen {

struct ParamBlock;

// The bits of a float as the word that holds it in a chunk.
uint32_t floatWord(float value);

using Bytes = std::vector<uint8_t>;

// A written image in word-aligned memory, zero-padded to a whole word, as a loader holds it.
struct AlignedImage
{
    explicit AlignedImage(const Bytes& bytes);
    ZrChunk* chunk();

    size_t size;
    std::vector<uint32_t> words;
};

struct MomDesc
{
    uint32_t flags = 0;
    uint32_t typeId = 0;
    int32_t controlId = 0;
    float start = 0.0f;
    float end = -1.0f;
    std::vector<uint32_t> param;
    // Words of the parameter block that point to further data: (word index, that data's words).
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> paramPointers;
    // When set, the parameter block with its nested blocks (LayoutGenParams.h) instead of param.
    std::shared_ptr<const ParamBlock> block;
};

struct MomListDesc
{
    int32_t listId = 0;
    uint32_t matrixMode = 0;
    uint32_t keepRotation = 0;
    int32_t nodeIndex = -1;
    std::vector<MomDesc> moms;
};

struct LeafDesc
{
    uint32_t flags = 0;
    int32_t leafId = 0;
    float lifeMin = -1.0f;
    float lifeMax = -1.0f;
    float start = 0.0f;
    float nearMin = 1.0f;
    float nearMax = -1.0f;
    uint32_t blendMode = 0;
    float quad[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t kind = 0;
    // Resource indices of lists A to D (-1: none).
    std::vector<int32_t> lists[4];
    std::vector<MomListDesc> momLists;
    // Non-zero: the leaf keeps the rotation and scale of its parent's matrix (0: translation only).
    uint32_t keepRotation = 0;
};

struct ChainDesc
{
    uint32_t flags = 0;
    uint32_t keepRotation = 0;
    int32_t target = 0;
};

struct BranchDesc
{
    uint32_t flags = 0x01;
    int32_t branchId = 0;
    float start = 0.0f;
    float end = -1.0f;
    int32_t repeatCount = 1;
    std::vector<ChainDesc> chains;
    std::vector<LeafDesc> leaves;
};

struct MessageDesc
{
    float time = 0.0f;
    int32_t value[2] = {0, 0};
};

struct TrunkDesc
{
    bool present = true; // false: the entry holds a null trunk pointer
    uint32_t optionParam = 0;
    uint32_t flags = 0;
    float startDelay = 0.0f;
    float length = -1.0f;
    std::vector<MessageDesc> messages;
    std::vector<BranchDesc> branches;
};

// Header bytes of the POF0 block: the tool's full common header, or only the tag, the length and
// the body offset that a reader needs (the table then ends the chunk 12 bytes after the tag).
constexpr uint32_t kPof0FullHeader = 28;
constexpr uint32_t kPof0ShortHeader = 12;

struct VldDesc
{
    uint8_t dataType = '2';
    char byteOrder[2] = {'L', 'E'};
    uint32_t version = 2004083102u;
    uint32_t pof0Header = kPof0FullHeader;
    std::vector<TrunkDesc> trunks;
};

// A named image, well-formed or damaged.
struct Variant
{
    std::string name;
    Bytes bytes;
};

// Appends words to a chunk image and lists its pointer words.
class ChunkWriter
{
public:
    // Starts the image with a common header of that tag and headerBytes (>= 28, a multiple of 4)
    // reserved for it.
    ChunkWriter(const char tag[4], uint32_t headerBytes);

    // Appends count zero words; their offset.
    uint32_t alloc(uint32_t words);
    uint32_t appendWords(const std::vector<uint32_t>& words);
    void setWord(uint32_t offset, uint32_t value);
    void setFloat(uint32_t offset, float value);
    uint32_t word(uint32_t offset) const;
    // A pointer word: holds the target's offset (0 for null) and, when not null, is listed.
    void setPointer(uint32_t offset, uint32_t target);
    uint32_t size() const { return uint32_t(_words.size() * 4); }

    // Writes the header (tag, length, version, entry count, POF0 offset) and appends the POF0 block
    // (with a header of pof0Header bytes, the table right after it) whose table ZrChunkAddress
    // builds from the listed pointer words. The image as bytes.
    Bytes finish(uint32_t version, uint32_t entryNum, uint32_t pof0Header = kPof0FullHeader);

private:
    std::vector<uint32_t> _words;
    std::vector<uint32_t> _pointers;
};

// The basic layout described above.
VldDesc basicVld();
// The smallest layout: one trunk, one branch, one kind-8 leaf with one module (the golden file).
VldDesc smallVld();
Bytes writeVld(const VldDesc& desc);
// A resource chunk with the given data blocks (each a block whose first word is its tag; the
// length word at 4 is set) and virtual ids; a block of no words leaves its entry empty.
Bytes writeBareVlr(const std::vector<std::vector<uint32_t>>& blocks,
                   const std::vector<uint32_t>& virtualIds, uint32_t pof0Header = kPof0FullHeader);

// A chunk of about bytes whose POF0 table lists pointerWords words at even word distances,
// each holding an offset inside the chunk (the benchmark's input).
Bytes writeBenchChunk(uint32_t bytes, uint32_t pointerWords);

// Damaged images of the basic layout, each named after what is wrong: header words, entry counts,
// POF0 positions and targets, tables with their counts, trunk body offsets, resource indices.
std::vector<Variant> damagedVldVariants();
// Well-formed images: the basic layout, the small one, big-endian marked, a null trunk, a POF0
// block of the short header that ends the chunk.
std::vector<Variant> wellFormedVldVariants();

// The fuzz target's input: a little-endian word with the native data's length, the native data,
// then the resource chunk.
Bytes fuzzInput(const Bytes& vld, const Bytes& vlr);
// The fuzz target's seeds: every variant above over a bare resource chunk, and the basic layout
// over damaged resource chunks.
std::vector<Variant> fuzzSeeds();

bool writeFile(const std::string& path, const Bytes& bytes);
bool readFile(const std::string& path, Bytes* bytes);

} // namespace layoutgen
