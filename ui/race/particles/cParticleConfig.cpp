/*
 * Holds the tuning values of smoke, wayside and spark particles, with built-in defaults that a
 * binary file can override. The file is a run of chunks, each a 9-byte header followed by equally
 * sized elements, which deserialize() walks with readChunkHeader() and decodes field by field.
 * Elements the file does not supply keep what they had, so initialize() belongs before
 * deserialize(); called afterwards it would overwrite the loaded values.
 */
#include "ui/race/particles/cParticleConfig.h"

#include <cstring>
#include <string>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"

// Indexed by chunk kind: 11, 9 and 10 words of 4 bytes. Each size must match the words its read
// function takes, since that function does no bounds check of its own.
const uint32_t cParticleConfig::s_aulElementBytes[CHUNK_KINDS] = {44, 36, 40};

namespace {

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 2C 00
// 00 00 gives 44.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float f32(const uint8_t* p)
{
    const uint32_t w = le32(p);
    float f;
    // Copies the bits rather than casting the pointer, which would break the aliasing rules;
    // 0x3F800000 becomes 1.0.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// Words of one element, in file order.
void readSmoke(const uint8_t* w, cParticleConfig::sSmokeConfig& c)
{
    // Assignment by name keeps the file's word order independent of the struct's layout; a new
    // word needs its offset here and a larger entry in s_aulElementBytes.
    c.fade = f32(w + 0);
    c.alphaScale = f32(w + 4);
    c.growth = f32(w + 8);
    c.baseSize = f32(w + 12);
    c.sizeRange = f32(w + 16);
    c.rotationRange = f32(w + 20);
    c.spinRange = f32(w + 24);
    c.damping = f32(w + 28);
    c.inheritance = f32(w + 32);
    c.litColour = le32(w + 36);
    c.shadedColour = le32(w + 40);
}

void readWayside(const uint8_t* w, cParticleConfig::sWaysideConfig& c)
{
    c.restitution = f32(w + 0);
    c.halfLengthMin = f32(w + 4);
    c.halfWidthMin = f32(w + 8);
    c.halfLengthMax = f32(w + 12);
    c.halfWidthMax = f32(w + 16);
    c.litColourA = le32(w + 20);
    c.shadedColourA = le32(w + 24);
    c.litColourB = le32(w + 28);
    c.shadedColourB = le32(w + 32);
}

void readSpark(const uint8_t* w, cParticleConfig::sSparkConfig& c)
{
    c.size = f32(w + 0);
    c.restitution = f32(w + 4);
    c.bounceSizeFactor = f32(w + 8);
    c.bounceAlphaFactor = f32(w + 12);
    c.sizeDecay = f32(w + 16);
    c.alphaDecay = f32(w + 20);
    c.inheritance = f32(w + 24);
    c.spread = f32(w + 28);
    c.headColour = le32(w + 32);
    c.tailColour = le32(w + 36);
}

} // namespace

cParticleConfig::cParticleConfig()
{
    // Clearing raw bytes is valid only while these structs stay plain data, without members that
    // need construction.
    std::memset(smoke, 0, sizeof smoke);
    std::memset(wayside, 0, sizeof wayside);
    std::memset(spark, 0, sizeof spark);
}

void cParticleConfig::initialize()
{
    //                 on    alphaScale fade      growth    inherit   damping   sizeRange  baseSize   rotation  spin      lit         shaded
    smoke[0] = {true,      0.929204f, 0.977898f, 2.123894f, 0.524336f,   0.949115f,
                1.769912f, 1.106195f, 0.01f,     0.0001f,   0xFFFBFFFFu, 0xFF111B2Au};
    smoke[1] = {true,       0.809734f,  0.971268f, 4.115044f, 0.769911f,   0.900442f,
                26.769913f, 19.690266f, 0.011504f, 0.000159f, 0xFFFFFFFFu, 0xFF15202Eu};
    smoke[2] = {true,      5.50885f,  0.942535f, 2.300884f, 0.617257f,   0.909292f,
                2.212389f, 1.106195f, 0.01f,     0.0001f,   0xFF4B4A40u, 0xFF15140Bu};
    for (int i = 3; i < 6; ++i)
        smoke[i] = {true,       3.809735f,  0.931485f, 6.106194f, 0.577434f,   0.89823f,
                    36.946903f, 29.867256f, 0.011504f, 0.000159f, 0xFF6B6352u, 0xFF15140Bu};
    wayside[0] = {0.65f,       0.05f,       0.05f,       0.05f,      0.05f,
                  0xFFCCC66Cu, 0xFFCCC66Cu, 0xFF1C0704u, 0xFF1C0704u};
    wayside[1] = {0.65f,       0.05f,       0.05f,       0.05f,      0.05f,
                  0xFFE5FFD5u, 0xFFE5FFD5u, 0xFFC9C48Du, 0xFFC9C48Du};
    wayside[2] = wayside[1];
    spark[0] = {5.026549f, 0.550885f, 0.977876f, 0.929204f,   0.986726f,
                0.957965f, 0.526549f, 0.000796f, 0xFFFFFF7Eu, 0xFFDB0000u};
    spark[1] = spark[0];
    // Sparks between touching cars have no values of their own: without the file they would
    // start with size 0 and never show.
    spark[2] = spark[0];
}

// Reads one byte of kind, then element size and count as 32-bit words. The offset moves only on
// success; fewer than 9 bytes left simply ends the walk.
bool cParticleConfig::readChunkHeader(CHUNK_ID& kind, uint32_t& elementSize, uint32_t& count,
                                      const uint8_t* bytes, size_t size, size_t* offset)
{
    // The first test keeps the unsigned subtraction from wrapping to a huge remainder.
    if (*offset > size || size - *offset < 9)
        return false;
    const uint8_t* p = bytes + *offset;
    kind = CHUNK_ID(p[0]);
    elementSize = le32(p + 1);
    count = le32(p + 5);
    *offset += 9;
    return true;
}

// Returns true once the file has been read, even if the parser then stops early on its contents.
bool cParticleConfig::deserialize(const char* path)
{
    std::string bytes;
    const cFileUtil::ReadResult r = cFileUtil::readFile(path, kMAX_FILE_BYTES, &bytes);
    if (r != cFileUtil::READ_OK) {
        // A file that can't be opened is passed over silently, leaving the current values; other
        // read failures are logged.
        if (r != cFileUtil::READ_CANNOT_OPEN)
            nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "cParticleConfig: %s: %s\n", path,
                                      cFileUtil::describe(r));
        return false;
    }
    deserialize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

// Keeps offset at or below size throughout, so size - offset can't wrap. Malformed input ends the
// walk, but elements already stored remain, and a later chunk of the same kind overwrites an
// earlier one.
void cParticleConfig::deserialize(const uint8_t* bytes, size_t size)
{
    size_t offset = 0;
    CHUNK_ID kind;
    uint32_t elementSize = 0, count = 0;
    while (readChunkHeader(kind, elementSize, count, bytes, size, &offset)) {
        // Checked before kind is used as an index into the size table.
        if (kind >= CHUNK_KINDS)
            return;
        // Multiplied in 64 bits, as 65536 elements of 65536 bytes would come out as 0 in 32.
        const uint64_t whole = uint64_t(elementSize) * count;
        // An element of another size has a layout the readers don't know, so the chunk is skipped
        // whole: 2 elements of 48 bytes advance the offset by 96.
        if (elementSize != s_aulElementBytes[kind]) {
            if (whole > size - offset)
                return;
            offset += size_t(whole);
            continue;
        }
        static const uint32_t kCaps[CHUNK_KINDS] = {SMOKE_CONFIG_NUMBER, WAYSIDE_CONFIG_NUMBER,
                                                    SPARK_CONFIG_NUMBER};
        // Elements beyond the array's capacity are not decoded; their bytes are stepped over after
        // the loop so that the next header is found.
        const uint32_t n = count < kCaps[kind] ? count : kCaps[kind];
        for (uint32_t i = 0; i < n; ++i) {
            if (size - offset < elementSize)
                return;
            const uint8_t* w = bytes + offset;
            // Read into a copy, committed whole.
            if (kind == CHUNK_SMOKE) {
                // Starting from the current entry keeps its leading flag, which the file has no
                // word for and readSmoke() does not set.
                sSmokeConfig c = smoke[i];
                readSmoke(w, c);
                smoke[i] = c;
            } else if (kind == CHUNK_WAYSIDE) {
                sWaysideConfig c = wayside[i];
                readWayside(w, c);
                wayside[i] = c;
            } else {
                sSparkConfig c = spark[i];
                readSpark(w, c);
                spark[i] = c;
            }
            offset += elementSize;
        }
        const uint64_t rest = uint64_t(count - n) * elementSize;
        if (rest > size - offset)
            return;
        offset += size_t(rest);
    }
}
