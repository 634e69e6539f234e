/*
 * Checks the binary tracks of a cut and reads them frame by frame. A resource's initialize drops
 * the old blob, takes the new bytes and runs the type's setup, which measures counts, offsets and
 * names against the blob; the readers and iterators then index it without measuring again. An
 * iterator holds plain pointers to its resource and into that blob, so it is positioned after the
 * resource is initialised, and again whenever the resource is reloaded. Numbers are stored
 * little-endian and go through the small load helpers at the top.
 */
#include "media/cutscene/cDemoResource.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrix34.h"

namespace {

int32_t i32At(const uint8_t* p)
{
    return int32_t(nuvo::loadLE<uint32_t>(p));
}

float f32At(const uint8_t* p)
{
    const uint32_t bits = nuvo::loadLE<uint32_t>(p);
    // The bits are copied, not cast, because reading an integer through a float pointer breaks the
    // aliasing rules.
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void floatsAt(const uint8_t* p, int count, float* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = f32At(p + 4 * i);
}

int32_t clampInto(int32_t frame, int32_t count)
{
    // With 10 frames, -3 gives 0 and 12 gives 9. An empty track gives 0 as well, so a caller must
    // know that a record exists before it reads one.
    if (frame < 0 || count <= 0)
        return 0;
    return frame < count ? frame : count - 1;
}

// A count word that is a usable number of records: 1 and more (frames) or 0 and more.
bool countAt(const DemoBlob& blob, uint64_t offset, int32_t minimum, int32_t* out)
{
    // The word is compared as signed, so one with its top bit set counts as negative and is
    // refused. On failure the output keeps its old value.
    uint32_t word = 0;
    if (!blob.u32(offset, &word) || int32_t(word) < minimum)
        return false;
    *out = int32_t(word);
    return true;
}

} // namespace

// ---- base ----

cDemoResourceBase::~cDemoResourceBase() = default;

// Resets only what the base holds; the fields a derived type fills belong to its cleanup, which is
// why the callers use both.
void cDemoResourceBase::release()
{
    owned.clear();
    owned.shrink_to_fit();
    data = nullptr;
    size = 0;
    flags &= ~kOWNED;
    valid = false;
}

bool cDemoResourceBase::takeSetup()
{
    valid = data != nullptr && setup();
    if (!valid) {
        // A setup that fails half way may already have stored counts and pointers into the blob,
        // so they are cleared before the blob is let go.
        cleanup();
        if (data != nullptr)
            nuvo::Platform::printf("[cDemoResource] track of %zu bytes is damaged: left empty\n",
                                   size);
        // Comes after the message, which still needs data and size.
        release();
    }
    return valid;
}

bool cDemoResourceBase::initialize(const uint8_t* bytes, size_t length)
{
    // This frees a buffer the resource owns, so the bytes passed in must not lie inside it. They
    // are not copied and must outlive their use here.
    release();
    cleanup();
    data = bytes;
    size = bytes != nullptr ? length : 0;
    return takeSetup();
}

bool cDemoResourceBase::initialize(const char* path)
{
    release();
    cleanup();
    std::string text;
    const cFileUtil::ReadResult result = cFileUtil::readFile(path, kMAX_FILE_BYTES, &text);
    if (result != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cDemoResource] %s: %s\n", path != nullptr ? path : "",
                               cFileUtil::describe(result));
        // release and cleanup have already run, so a failed read leaves the resource empty and not
        // with its former track.
        return false;
    }
    owned.assign(text.begin(), text.end());
    // The pointer is taken after the copy, since filling the vector may move its storage.
    data = owned.data();
    size = owned.size();
    flags |= kOWNED;
    return takeSetup();
}

void cDemoResourceBase::terminate()
{
    release();
    cleanup();
}

// ---- anim ----

bool cDemoAnimResource::setup()
{
    // The blob is laid out as three header words, the node names, the transforms by frame and then
    // by node, and after them the optional arrays. The offset at moves along as each part passes
    // its check.
    const DemoBlob b = blob();
    uint32_t word = 0;
    if (!countAt(b, 0, 1, &frameCount) || !countAt(b, 4, 1, &nodeCount) || !b.u32(8, &word))
        return false;
    trackFlags = word;
    // Only the seven known flag bits may be set. An unknown one could stand for data that this
    // walk would not step over.
    if ((trackFlags & ~0x7Fu) != 0)
        return false;
    // Seven floats for translation and quaternion make 28 bytes; three more for scale make 40.
    recordBytes = (trackFlags & kSCALE) != 0 ? 40 : 28;
    uint64_t at = kHEADER_BYTES;
    if (!b.holds(at, uint64_t(nodeCount), kNAME_BYTES))
        return false;
    for (int32_t n = 0; n < nodeCount; ++n) {
        if (b.name(at + uint64_t(n) * kNAME_BYTES, kNAME_BYTES) == nullptr)
            return false;
    }
    names = data + at;
    at += uint64_t(nodeCount) * kNAME_BYTES;
    // Both counts are positive 32-bit numbers, so their product fits in 64 bits, where in 32 it
    // could wrap and pass the size check.
    const uint64_t records = uint64_t(frameCount) * uint64_t(nodeCount);
    if (!b.holds(at, records, recordBytes))
        return false;
    transforms = data + at;
    at += records * recordBytes;
    // The order of this table is the order of the arrays in the file. An absent array takes no
    // room: with 100 frames and only eye and mist present, mist starts 400 bytes after eye.
    // Changing the order would hand out the wrong array.
    const struct
    {
        uint32_t bit;
        const uint8_t** array;
    } arrays[] = {{kRIGHT_HAND, &rightHand}, {kLEFT_HAND, &leftHand}, {kEYE, &eye},
                  {kAURA, &aura},            {kMIST, &mist}};
    for (const auto& a : arrays) {
        // The pointer of an absent array stays null, which perFrame turns into the fallback.
        if ((trackFlags & a.bit) == 0)
            continue;
        if (!b.holds(at, uint64_t(frameCount), 4))
            return false;
        *a.array = data + at;
        at += uint64_t(frameCount) * 4;
    }
    // The lip part is one 12-byte block for the whole track and then 12 bytes a frame. It comes
    // last, so the offset need not move on.
    if ((trackFlags & kLIP) != 0) {
        if (!b.holds(at, 1, 12) || !b.holds(at + 12, uint64_t(frameCount), 12))
            return false;
        lipParams = data + at;
        lipPoints = data + at + 12;
    }
    return true;
}

void cDemoAnimResource::cleanup()
{
    frameCount = 0;
    nodeCount = 0;
    trackFlags = 0;
    // Goes back to the size without scale and not to 0, because the iterators divide by it.
    recordBytes = 28;
    names = transforms = rightHand = leftHand = eye = aura = mist = lipParams = lipPoints =
        nullptr;
}

const char* cDemoAnimResource::getNodeName(int32_t node) const
{
    // The field can be handed out as a C string because setup refused any name that does not end
    // within its 64 bytes.
    return names != nullptr && node >= 0 && node < nodeCount
               ? reinterpret_cast<const char*>(names + size_t(node) * kNAME_BYTES)
               : nullptr;
}

int32_t cDemoAnimResource::clampFrame(int32_t frame) const
{
    return clampInto(frame, frameCount);
}

const uint8_t* cDemoAnimResource::getTransform(int32_t frame) const
{
    if (transforms == nullptr)
        return nullptr;
    // Points at node 0 of the frame. With 10 nodes of 28 bytes, frame 3 starts 840 bytes in.
    return transforms + size_t(clampFrame(frame)) * size_t(nodeCount) * recordBytes;
}

// Being static, it knows no frame count and does not clamp: a frame past the track would read
// beyond the array, so clampFrame comes first.
int32_t cDemoAnimResource::perFrame(const uint8_t* array, int32_t frame, int32_t fallback)
{
    return array != nullptr ? i32At(array + 4 * size_t(frame)) : fallback;
}

// ---- shape ----

int32_t cDemoShapeResource::headerKey(int32_t h) const
{
    // A weight header is its key, first frame and last frame, followed by one float for each frame
    // from first to last. These four readers take their indices unchecked, so h must come from
    // findWeightHeader or a loop over headerCount.
    return i32At(data + headers[size_t(h)]);
}
int32_t cDemoShapeResource::headerFirst(int32_t h) const
{
    return i32At(data + headers[size_t(h)] + 4);
}
int32_t cDemoShapeResource::headerLast(int32_t h) const
{
    return i32At(data + headers[size_t(h)] + 8);
}
float cDemoShapeResource::headerWeight(int32_t h, int32_t i) const
{
    return f32At(data + headers[size_t(h)] + 12 + 4 * size_t(i));
}

bool cDemoShapeResource::getKey(int32_t k, KEY* out) const
{
    // This test is needed even for keys taken from the file, as setup lets negative ones through.
    // On false the output is left alone.
    if (data == nullptr || k < 0 || k >= keyCount)
        return false;
    // The keys follow the two count words, each being two signed 16-bit numbers.
    const uint8_t* p = data + 8 + 4 * size_t(k);
    out->expression = int16_t(nuvo::loadLE<uint16_t>(p));
    out->pronunciation = int16_t(nuvo::loadLE<uint16_t>(p + 2));
    return true;
}

bool cDemoShapeResource::setup()
{
    const DemoBlob b = blob();
    if (!countAt(b, 0, 1, &frameCount) || !countAt(b, 4, 0, &keyCount))
        return false;
    uint64_t at = 8;
    if (!b.holds(at, uint64_t(keyCount), 4))
        return false;
    at += uint64_t(keyCount) * 4;
    uint32_t word = 0;
    if (!countAt(b, at, 0, &headerCount) || !b.u32(at + 4, &word))
        return false;
    defaultKey = int32_t(word);
    // Only the upper end is tested. A negative default key is accepted, and getKey then answers
    // false for it.
    if (defaultKey >= keyCount)
        return false;
    at += 8;
    // Every header takes at least 16 bytes, so a count past what the blob holds is refused
    // before anything is reserved for it.
    if (!b.holds(at, uint64_t(headerCount), 16))
        return false;
    headers.reserve(size_t(headerCount));
    for (int32_t h = 0; h < headerCount; ++h) {
        uint32_t key = 0, first = 0, last = 0;
        if (!b.u32(at, &key) || !b.u32(at + 4, &first) || !b.u32(at + 8, &last))
            return false;
        // last is inclusive: 10 to 12 is a span of 3 and makes a header of 12 + 3 * 4 = 24 bytes.
        // The sum is done in 64 bits because the distance between two 32-bit frames may not fit in
        // 32.
        const int64_t span = int64_t(int32_t(last)) - int64_t(int32_t(first)) + 1;
        if (int32_t(key) >= keyCount || span < 1 || !b.holds(at + 12, uint64_t(span), 4))
            return false;
        // The headers vary in length, so their offsets are kept here; one cannot be found from its
        // index alone.
        headers.push_back(size_t(at));
        at += 12 + uint64_t(span) * 4;
    }
    // Rounds up, so that 64 frames need one block and 65 need two.
    const int32_t blocks = (frameCount + 63) / 64;
    // Blocks that begin after the last header's end keep this value and start the search at the
    // last header. Without headers it is -1, which findWeightHeader does not reach because it
    // returns first.
    searchTable.assign(size_t(blocks), headerCount - 1);
    for (int32_t k = 0; k < blocks; ++k) {
        for (int32_t h = 0; h < headerCount; ++h) {
            // The entry is the first header in file order that ends at or after the block's first
            // frame. With headers 0 to 49 and 50 to 199, block 0 starts at header 0 and block 1,
            // from frame 64, at header 1.
            if (headerLast(h) >= k * 64) {
                searchTable[size_t(k)] = h;
                break;
            }
        }
    }
    return true;
}

void cDemoShapeResource::cleanup()
{
    frameCount = keyCount = headerCount = defaultKey = 0;
    headers.clear();
    searchTable.clear();
}

int32_t cDemoShapeResource::findWeightHeader(int32_t frame) const
{
    if (headers.empty() || searchTable.empty())
        return -1;
    // Frames outside the table use its first or last block, so this can be called with a frame
    // that has not been clamped.
    int32_t block = frame <= 0 ? 0 : frame / 64;
    if (block >= int32_t(searchTable.size()))
        block = int32_t(searchTable.size()) - 1;
    int32_t h = searchTable[size_t(block)];
    // The block's first candidate has not begun yet, so no header serves this frame.
    if (frame < headerFirst(h))
        return -1;
    // Headers that end inside the block but before the frame are passed over. With headers 0 to 49
    // and 50 to 199, frame 60 starts at header 0 and moves to 1. The search stops at the last
    // header even if the frame lies beyond it.
    while (frame > headerLast(h) && h + 1 < headerCount)
        ++h;
    // Among overlapping headers the later one wins.
    while (h + 1 < headerCount && headerFirst(h + 1) <= frame && frame <= headerLast(h + 1))
        ++h;
    return h;
}

// ---- camera, light ----

bool cDemoCameraResource::setup()
{
    const DemoBlob b = blob();
    // One count word, then 28 bytes a frame: the seven floats that the iterator's get returns.
    return countAt(b, 0, 1, &frameCount) && b.holds(4, uint64_t(frameCount), kRECORD_BYTES);
}

bool cDemoLightResource::setup()
{
    const DemoBlob b = blob();
    uint32_t word = 0;
    if (!countAt(b, 0, 1, &frameCount) || !b.u32(4, &word) || (word & ~1u) != 0)
        return false;
    // Bit 0 marks a light that does not change; the blob then needs a single record however many
    // frames it counts.
    constant = (word & 1) != 0;
    return b.holds(8, constant ? 1 : uint64_t(frameCount), kRECORD_BYTES);
}

const uint8_t* cDemoLightResource::getTransform(int32_t frame) const
{
    if (data == nullptr)
        return nullptr;
    // A constant light gives its one record for any frame; indexing by frame would run past the
    // blob.
    return data + 8 + (constant ? 0 : size_t(clampInto(frame, frameCount)) * kRECORD_BYTES);
}

// ---- material ----

bool cDemoMaterialResource::setup()
{
    const DemoBlob b = blob();
    if (!countAt(b, 0, 1, &frameCount) || !countAt(b, 4, 0, &materialCount))
        return false;
    // One check covers two tables that lie back to back: a 4-byte track offset per material, then
    // a 64-byte name per material.
    if (!b.holds(8, uint64_t(materialCount), 4 + kNAME_BYTES))
        return false;
    const uint64_t namesAt = 8 + uint64_t(materialCount) * 4;
    for (int32_t m = 0; m < materialCount; ++m) {
        uint32_t offset = 0, trackFlags = 0;
        if (b.name(namesAt + uint64_t(m) * kNAME_BYTES, kNAME_BYTES) == nullptr)
            return false;
        // The offset comes from the file and may point anywhere, so it is proved by reading the
        // flags word it leads to.
        if (!b.u32(8 + uint64_t(m) * 4, &offset) || !b.u32(offset, &trackFlags)
            || (trackFlags & ~3u) != 0)
            return false;
        // Counted in floats: one for opacity and three for colour. With both present, 100 frames
        // take 400 floats, or 1600 bytes after the flags word.
        const uint64_t stride = ((trackFlags & 1) ? 1 : 0) + ((trackFlags & 2) ? 3 : 0);
        if (!b.holds(uint64_t(offset) + 4, uint64_t(frameCount) * stride, 4))
            return false;
    }
    return true;
}

const char* cDemoMaterialResource::getMaterialName(int32_t material) const
{
    if (data == nullptr || material < 0 || material >= materialCount)
        return nullptr;
    return reinterpret_cast<const char*>(data + 8 + size_t(materialCount) * 4
                                         + size_t(material) * kNAME_BYTES);
}

size_t cDemoMaterialResource::trackOffset(int32_t material) const
{
    // The index is not checked here; the caller must keep it within materialCount and the resource
    // valid.
    return nuvo::loadLE<uint32_t>(data + 8 + 4 * size_t(material));
}

// ---- car ----

bool cDemoCarResource::setup()
{
    const DemoBlob b = blob();
    if (!countAt(b, 0, 1, &frameCount) || !countAt(b, 4, 0, &carCount))
        return false;
    if (carCount > kMAX_CARS) {
        nuvo::Platform::printf("[cDemoResource] car track of %d cars; at most %d\n", carCount,
                               kMAX_CARS);
        return false;
    }
    if (!b.holds(8, uint64_t(carCount), kCAR_BYTES))
        return false;
    // A car's entry is a 64-byte name and a flags word, 68 bytes together. The frame records start
    // after the last entry, grouped by frame and then by car.
    for (int32_t c = 0; c < carCount; ++c) {
        if (b.name(8 + uint64_t(c) * kCAR_BYTES, 64) == nullptr)
            return false;
    }
    const uint64_t at = 8 + uint64_t(carCount) * kCAR_BYTES;
    return b.holds(at, uint64_t(frameCount) * uint64_t(carCount), kRECORD_BYTES);
}

const char* cDemoCarResource::getCarName(int32_t car) const
{
    return data != nullptr && car >= 0 && car < carCount
               ? reinterpret_cast<const char*>(data + 8 + size_t(car) * kCAR_BYTES)
               : nullptr;
}

uint32_t cDemoCarResource::getCarFlags(int32_t car) const
{
    // getCarName does the checks on data and index, so a null name means there are no flags to
    // read either.
    return getCarName(car) != nullptr
               ? nuvo::loadLE<uint32_t>(data + 8 + size_t(car) * kCAR_BYTES + 64)
               : 0;
}

const uint8_t* cDemoCarResource::firstTransform() const
{
    // A track without cars passes setup. Null here keeps the car iterator from being placed on it,
    // where it would divide by a car count of 0.
    return data != nullptr && carCount > 0 ? data + 8 + size_t(carCount) * kCAR_BYTES : nullptr;
}

// ---- layout effects ----

bool cDemoVelotraResource::setup()
{
    const DemoBlob b = blob();
    if (!countAt(b, 0, 1, &frameCount) || !countAt(b, 4, 0, &objectCount))
        return false;
    if (!b.holds(8, uint64_t(objectCount), 4))
        return false;
    for (int32_t o = 0; o < objectCount; ++o) {
        uint32_t offset = 0, kind = 0;
        if (!b.u32(8 + uint64_t(o) * 4, &offset) || !b.u32(offset, &kind))
            return false;
        // An object of an unknown kind does not spoil the track. Its records have no known size
        // and are not measured, and getObject in turn refuses to hand them out.
        const uint64_t record = kind <= 1 ? kGLARE_BYTES : kind == 2 ? kLINES_BYTES : 0;
        if (record != 0 && !b.holds(uint64_t(offset) + 4, uint64_t(frameCount), record))
            return false;
    }
    return true;
}

int32_t cDemoVelotraResource::getObject(int32_t index, const uint8_t** records) const
{
    if (data == nullptr || index < 0 || index >= objectCount)
        return -1;
    const uint32_t offset = nuvo::loadLE<uint32_t>(data + 8 + 4 * size_t(index));
    const uint32_t kind = nuvo::loadLE<uint32_t>(data + offset);
    // The same limit as in setup: past kind 2 the records were not measured. *records is left
    // alone whenever the answer is -1.
    if (kind > 2)
        return -1;
    *records = data + offset + 4;
    return int32_t(kind);
}

// ---- captions ----

bool cDemoCaptionResource::initialize(const uint8_t* bytes, size_t length, const char* packName)
{
    const bool ok = cDemoResourceBase::initialize(bytes, length);
    // Set after the base call, because that call runs cleanup, which clears the name. A failed
    // load leaves it empty.
    name = ok && packName != nullptr ? packName : "";
    return ok;
}

bool cDemoCaptionResource::initialize(const char* path, const char* packName)
{
    const bool ok = cDemoResourceBase::initialize(path);
    name = ok && packName != nullptr ? packName : "";
    return ok;
}

bool cDemoCaptionResource::setup()
{
    const DemoBlob b = blob();
    // The count is the third word; the entries after it are 8 bytes each, an offset and a number
    // of lines.
    if (!b.u32(8, &captionCount) || !b.holds(12, captionCount, 8))
        return false;
    for (uint32_t c = 0; c < captionCount; ++c) {
        uint32_t offset = 0, lines = 0;
        // The results can be ignored, since the check before the loop covered the whole entry
        // table.
        b.u32(12 + uint64_t(c) * 8, &offset);
        b.u32(16 + uint64_t(c) * 8, &lines);
        // Offset 0 marks an entry without a caption. It is valid in the file, and createCaption
        // returns null for it.
        if (offset == 0)
            continue;
        // The signed test keeps the count within the int32_t that cDemoCaption stores. A caption
        // of no lines is accepted.
        if (int32_t(lines) < 0 || !b.holds(offset, lines, kLINE_BYTES))
            return false;
        for (uint32_t l = 0; l < lines; ++l) {
            if (b.name(uint64_t(offset) + uint64_t(l) * kLINE_BYTES, kLINE_BYTES) == nullptr)
                return false;
        }
    }
    return true;
}

cDemoCaption* cDemoCaptionResource::createCaption(int32_t index) const
{
    if (data == nullptr || index < 0 || uint32_t(index) >= captionCount)
        return nullptr;
    const uint32_t offset = nuvo::loadLE<uint32_t>(data + 12 + 8 * size_t(index));
    if (offset == 0)
        return nullptr;
    // The text points into the blob and is not copied: deleting the caption leaves it alone, but
    // reloading or terminating the resource makes it stale.
    return new cDemoCaption{reinterpret_cast<const char*>(data + offset),
                            i32At(data + 16 + 8 * size_t(index))};
}

// ---- iterators ----

void demoTransformMatrix(const float* tq, const float* scale, _sSerial::_sMatrix34& out)
{
    // tq holds the translation in 0 to 2 and the quaternion, w last, in 3 to 6. It is not
    // normalised here, so a quaternion that is not of unit length distorts the matrix. With z = w
    // = 0.7071 the first column becomes (0, 1, 0), a quarter turn about z.
    const float x = tq[3], y = tq[4], z = tq[5], w = tq[6];
    const float r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
        {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
        {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out.m[row][col] = r[row][col] * (scale != nullptr ? scale[col] : 1.0f);
        out.m[row][3] = tq[row];
    }
}

const uint8_t* cDemoAnimIterator::recordAt(int32_t frame, int32_t node) const
{
    // Neither index is clamped; the callers pass a frame and node they have already brought into
    // range.
    return resource->transforms
           + (size_t(frame) * size_t(resource->nodeCount) + size_t(node)) * resource->recordBytes;
}

void cDemoAnimIterator::initialize(const cDemoAnimResource* r, int32_t frame)
{
    resource = r;
    setFrame(frame);
}

void cDemoAnimIterator::setFrame(int32_t frame)
{
    // Lands on node 0 of the clamped frame. Null, from a missing or empty resource, is what the
    // other methods test before they read.
    current = resource != nullptr ? resource->getTransform(frame) : nullptr;
}

int32_t cDemoAnimIterator::getFrame() const
{
    if (current == nullptr)
        return 0;
    // The byte distance gives a running record number, which is split by the node count: with 10
    // nodes, record 23 is frame 2, node 3. getNode takes the remainder of the same division.
    return int32_t(size_t(current - resource->transforms) / resource->recordBytes
                   / size_t(resource->nodeCount));
}

int32_t cDemoAnimIterator::getNode() const
{
    if (current == nullptr)
        return 0;
    return int32_t(size_t(current - resource->transforms) / resource->recordBytes
                   % size_t(resource->nodeCount));
}

void cDemoAnimIterator::step()
{
    if (current != nullptr)
        current = testOverrun(current + resource->recordBytes);
}

const uint8_t* cDemoAnimIterator::testOverrun(const uint8_t* next) const
{
    const size_t index = size_t(next - resource->transforms) / resource->recordBytes;
    const int32_t frame = int32_t(index / size_t(resource->nodeCount));
    const int32_t node = int32_t(index % size_t(resource->nodeCount));
    // Keeps the node and falls back to the last frame. With 5 frames of 10 nodes, the step from
    // record 49 reaches 50, which would be frame 5, node 0, and becomes record 40. Stepping on
    // past the end thus repeats the last frame's nodes.
    return frame < resource->frameCount ? next : recordAt(resource->frameCount - 1, node);
}

const uint8_t* cDemoAnimIterator::testUnderrun(const uint8_t* next) const
{
    if (next < resource->transforms) {
        const size_t back = size_t(resource->transforms - next) / resource->recordBytes;
        const size_t nodes = size_t(resource->nodeCount);
        // Counts back from the end of a frame: with 10 nodes, 3 records before the start is node
        // 7, taken from frame 0. The outer remainder turns a whole number of frames back into node
        // 0 and not node 10.
        return recordAt(0, int32_t((nodes - back % nodes) % nodes));
    }
    return next;
}

void cDemoAnimIterator::createMatrix(_sSerial::_sMatrix34& out) const
{
    if (current == nullptr) {
        out = _sSerial::_sMatrix34::unit;
        return;
    }
    // Room for the longer record; without scale only the first seven are filled and the scale
    // pointer stays null.
    float tq[10];
    const bool scaled = (resource->trackFlags & cDemoAnimResource::kSCALE) != 0;
    floatsAt(current, scaled ? 10 : 7, tq);
    demoTransformMatrix(tq, scaled ? tq + 7 : nullptr, out);
}

void cDemoAnimIterator::getScale(float* out) const
{
    if (current == nullptr || (resource->trackFlags & cDemoAnimResource::kSCALE) == 0) {
        out[0] = out[1] = out[2] = 1.0f;
        return;
    }
    // The scale follows the 28 bytes of translation and quaternion.
    floatsAt(current + 28, 3, out);
}

float cDemoAnimIterator::getScaleX() const
{
    float s[3];
    getScale(s);
    return s[0];
}
float cDemoAnimIterator::getScaleY() const
{
    float s[3];
    getScale(s);
    return s[1];
}
float cDemoAnimIterator::getScaleZ() const
{
    float s[3];
    getScale(s);
    return s[2];
}

void cDemoAnimIterator::getLipnTeethPoint(int32_t frame, float* out) const
{
    // Without lip data the output is not written, so the caller sets its own default first. The
    // frame is given and does not follow the iterator's position.
    if (resource == nullptr || resource->lipPoints == nullptr)
        return;
    floatsAt(resource->lipPoints + 12 * size_t(resource->clampFrame(frame)), 3, out);
}

void cDemoCameraIterator::setFrame(int32_t frame)
{
    // The validity test stands in for a null check on data. The record offset starts at 4, after
    // the count word.
    current = resource != nullptr && resource->isValid()
                  ? resource->data + 4
                        + size_t(clampInto(frame, resource->frameCount))
                              * cDemoCameraResource::kRECORD_BYTES
                  : nullptr;
}

const uint8_t* cDemoCameraIterator::testOverrun(const uint8_t* next) const
{
    // resource is read without a test, so step may be used only once setFrame has found a record.
    const uint8_t* last = resource->data + 4
                          + size_t(resource->frameCount - 1) * cDemoCameraResource::kRECORD_BYTES;
    return next > last ? last : next;
}

void cDemoCameraIterator::get(float* out7) const
{
    // Leaves the output unwritten when there is no record.
    if (current != nullptr)
        floatsAt(current, 7, out7);
}

void cDemoLightIterator::setFrame(int32_t frame)
{
    current = resource != nullptr ? resource->getTransform(frame) : nullptr;
}

const uint8_t* cDemoLightIterator::testOverrun(const uint8_t* next) const
{
    // A constant light has no next record, so a step stays on the only one.
    if (resource->constant)
        return resource->data + 8;
    const uint8_t* last = resource->getTransform(resource->frameCount - 1);
    return next > last ? last : next;
}

void cDemoLightIterator::get(float* out3) const
{
    if (current != nullptr)
        floatsAt(current, 3, out3);
}

void cDemoCarIterator::setFrame(int32_t frame)
{
    // Null also covers a valid track without cars. Otherwise the position becomes the first car of
    // the clamped frame.
    const uint8_t* first = resource != nullptr ? resource->firstTransform() : nullptr;
    current = first != nullptr ? first
                                     + size_t(clampInto(frame, resource->frameCount))
                                           * size_t(resource->carCount)
                                           * cDemoCarResource::kRECORD_BYTES
                               : nullptr;
}

const uint8_t* cDemoCarIterator::testOverrun(const uint8_t* next) const
{
    const uint8_t* first = resource->firstTransform();
    const size_t frameBytes = size_t(resource->carCount) * cDemoCarResource::kRECORD_BYTES;
    const size_t frame = size_t(next - first) / frameBytes;
    return frame < size_t(resource->frameCount)
               ? next
               : first + size_t(resource->frameCount - 1) * frameBytes;
}

int32_t cDemoCarIterator::getFrame() const
{
    if (current == nullptr)
        return 0;
    return int32_t(size_t(current - resource->firstTransform()) / cDemoCarResource::kRECORD_BYTES
                   / size_t(resource->carCount));
}

int32_t cDemoCarIterator::getCar() const
{
    if (current == nullptr)
        return 0;
    return int32_t(size_t(current - resource->firstTransform()) / cDemoCarResource::kRECORD_BYTES
                   % size_t(resource->carCount));
}

uint32_t cDemoCarIterator::getLampFlags() const
{
    // The last word of the 32-byte record, after the 28 bytes that createMatrix reads.
    return current != nullptr ? nuvo::loadLE<uint32_t>(current + 28) : 0;
}

void cDemoCarIterator::createMatrix(_sSerial::_sMatrix34& out) const
{
    if (current == nullptr) {
        out = _sSerial::_sMatrix34::unit;
        return;
    }
    float tq[7];
    floatsAt(current, 7, tq);
    demoTransformMatrix(tq, nullptr, out);
}

void cDemoShapeIterator::initialize(const cDemoShapeResource* r, int32_t startFrame)
{
    resource = r;
    setFrame(startFrame);
}

void cDemoShapeIterator::setFrame(int32_t f)
{
    frame = resource != nullptr ? clampInto(f, resource->frameCount) : 0;
    if (resource == nullptr) {
        header = -1;
        previousKey = 0;
        return;
    }
    // header and previousKey are both worked out from the frame alone, so a jump in either
    // direction gives the right pair. If no header serves the frame, previousKey becomes the
    // default key, and currentKey returns that.
    header = resource->findWeightHeader(frame);
    // The frame before the header's first, in 64 bits: a damaged file may start a header at the
    // lowest frame, before which no header lies.
    const int64_t prior = header >= 0 ? int64_t(resource->headerFirst(header)) - 1 : -1;
    const int32_t before =
        header >= 0 && prior >= INT32_MIN ? resource->findWeightHeader(int32_t(prior)) : -1;
    previousKey = before >= 0 ? resource->headerKey(before) : resource->defaultKey;
}

cDemoShapeIterator& cDemoShapeIterator::operator++()
{
    if (resource == nullptr)
        return *this;
    if (frame + 1 < resource->frameCount)
        ++frame;
    // Without a header there is no end to compare with, and one may begin at the new frame, so the
    // search is run again.
    if (header < 0) {
        setFrame(frame);
        return *this;
    }
    const int32_t last = resource->headerCount - 1;
    while (frame > resource->headerLast(header)) {
        // The key is noted before moving on, so previousKey is that of the header just left.
        // Beyond the last header the iterator stays on it, and previousKey and currentKey become
        // the same.
        previousKey = resource->headerKey(header);
        if (header >= last)
            break;
        ++header;
    }
    return *this;
}

cDemoShapeIterator& cDemoShapeIterator::operator--()
{
    return *this -= 1;
}

cDemoShapeIterator& cDemoShapeIterator::operator+=(int32_t n)
{
    if (resource == nullptr)
        return *this;
    const int32_t next = clampInto(frame + n, resource->frameCount);
    // Inside the present header only the frame changes and previousKey still holds. Leaving it on
    // either side calls for a full search.
    if (header < 0 || next < resource->headerFirst(header) || next > resource->headerLast(header))
        setFrame(next);
    else
        frame = next;
    return *this;
}

cDemoShapeIterator& cDemoShapeIterator::operator-=(int32_t n)
{
    return *this += -n;
}

int32_t cDemoShapeIterator::currentKey() const
{
    return header >= 0 ? resource->headerKey(header) : previousKey;
}

float cDemoShapeIterator::getWeight() const
{
    // No header means that the default key applies in full.
    if (header < 0)
        return 1.0f;
    // In 64 bits: the last header also serves frames past its end, and a file's frames may lie
    // anywhere in 32 bits; the set-up checked that the header holds span + 1 weights.
    const int64_t first = resource->headerFirst(header);
    const int64_t span = int64_t(resource->headerLast(header)) - first;
    int64_t i = int64_t(frame) - first;
    // The index is held within the header's weights: for a header of frames 10 to 12, frame 20
    // gives 10 and is brought down to 2.
    i = i < 0 ? 0 : i > span ? span : i;
    // The file stores the complement: a stored 0.25 is a weight of 0.75.
    return 1.0f - resource->headerWeight(header, int32_t(i));
}

void cDemoMaterialIterator::initialize(const cDemoMaterialResource* r, int32_t material,
                                       int32_t frame)
{
    resource = r;
    // Everything is reset before the checks, so after a refused call the getters give their
    // defaults and not values from an earlier material.
    start = current = nullptr;
    stride = 0;
    opacityIndex = colorIndex = -1;
    if (r == nullptr || !r->isValid() || material < 0 || material >= r->materialCount)
        return;
    start = r->data + r->trackOffset(material);
    const uint32_t trackFlags = nuvo::loadLE<uint32_t>(start);
    // stride counts floats, with opacity ahead of colour. With both present the indices are 0 and
    // 1 and the stride is 4; with colour alone they are -1 and 0 and the stride is 3.
    if ((trackFlags & 1) != 0)
        opacityIndex = stride++;
    if ((trackFlags & 2) != 0) {
        colorIndex = stride;
        stride += 3;
    }
    setFrame(frame);
}

void cDemoMaterialIterator::setFrame(int32_t frame)
{
    // The first 4 bytes are the flags word. With a stride of 4 floats, frame 2 lies 4 + 2 * 4 * 4
    // = 36 bytes from start.
    if (start != nullptr)
        current = start + 4 + size_t(clampInto(frame, resource->frameCount)) * size_t(stride) * 4;
}

float cDemoMaterialIterator::getOpacity() const
{
    // A track without opacity reads as fully opaque; getColor likewise falls back to white.
    return current != nullptr && opacityIndex >= 0 ? f32At(current + 4 * opacityIndex) : 1.0f;
}

void cDemoMaterialIterator::getColor(float* rgb) const
{
    if (current != nullptr && colorIndex >= 0)
        floatsAt(current + 4 * colorIndex, 3, rgb);
    else
        rgb[0] = rgb[1] = rgb[2] = 1.0f;
}

uint8_t cDemoMaterialIterator::float2u8(float v)
{
    const float scaled = 255.0f * v;
    // Written as a negated test so that NaN also gives 0; converting NaN to an integer is
    // undefined. Other values are cut and not rounded: 0.5 gives 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(int32_t(scaled));
}
