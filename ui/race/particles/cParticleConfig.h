#pragma once
// The tunable parameters of the particles the race throws from the cars: six smoke records, three
// wayside (dead-leaf) records and three spark records, with built-in defaults that the optional
// file ./data/EFFECT/ParticleConfig.dat overwrites record by record.
//
// The file is a run of chunks, each a 9-byte header (kind byte: 0 smoke, 1 wayside, 2 spark, any
// other ends the file; element size, u32 little-endian; element count, u32) and its elements,
// runs of little-endian 4-byte words in the order of s_aWordOrder. A chunk whose element size is
// not the kind's is skipped whole; elements beyond a table's size are skipped. An element cut off
// by the end of the file is not taken (each element is committed only whole).
#include <cstddef>
#include <cstdint>

class cParticleConfig
{
public:
    enum CHUNK_ID : uint32_t {
        CHUNK_SMOKE = 0,
        CHUNK_WAYSIDE = 1,
        CHUNK_SPARK = 2,
        CHUNK_KINDS = 3
    };
    enum SMOKE_CONFIG_ID : uint32_t {
        SMOKE_WHEEL_ROAD = 0,
        SMOKE_CLOUD_ROAD,
        SMOKE_WHEEL_DIRT,
        SMOKE_CLOUD_DIRT,
        SMOKE_WHEEL_WET,
        SMOKE_CLOUD_WET,
        SMOKE_CONFIG_NUMBER
    };
    enum WAYSIDE_CONFIG_ID : uint32_t {
        WAYSIDE_DAY = 0,
        WAYSIDE_NIGHT,
        WAYSIDE_GRASS,
        WAYSIDE_CONFIG_NUMBER
    };
    enum SPARK_CONFIG_ID : uint32_t {
        SPARK_WALL = 0,
        SPARK_UNDERSIDE,
        SPARK_CARS,
        SPARK_CONFIG_NUMBER
    };

    struct sSmokeConfig
    {
        bool enabled;
        float alphaScale, fade, growth, inheritance, damping, sizeRange, baseSize, rotationRange,
            spinRange;
        uint32_t litColour, shadedColour;
    };
    struct sWaysideConfig
    {
        float restitution, halfWidthMin, halfWidthMax, halfLengthMin, halfLengthMax;
        uint32_t litColourA, litColourB, shadedColourA, shadedColourB;
    };
    struct sSparkConfig
    {
        float size, restitution, bounceSizeFactor, bounceAlphaFactor, sizeDecay, alphaDecay,
            inheritance, spread;
        uint32_t headColour, tailColour;
    };

    static const uint32_t s_aulElementBytes[CHUNK_KINDS];
    // Largest file read: the real one is a few hundred bytes.
    static constexpr size_t kMAX_FILE_BYTES = 1u << 20;

    cParticleConfig();
    void initialize();
    // False, the tables untouched, when the file cannot be read (missing, not a regular file, or
    // over kMAX_FILE_BYTES).
    bool deserialize(const char* path);
    // The file's bytes; the same reading as deserialize.
    void deserialize(const uint8_t* bytes, size_t size);
    // One 9-byte header at *offset (moved past it); false when it does not fit.
    static bool readChunkHeader(CHUNK_ID& kind, uint32_t& elementSize, uint32_t& count,
                                const uint8_t* bytes, size_t size, size_t* offset);

    const sSmokeConfig& getSmokeConfig(SMOKE_CONFIG_ID id) const
    {
        return smoke[id % SMOKE_CONFIG_NUMBER];
    }
    const sWaysideConfig& getWaysideConfig(WAYSIDE_CONFIG_ID id) const
    {
        return wayside[id % WAYSIDE_CONFIG_NUMBER];
    }
    const sSparkConfig& getSparkConfig(SPARK_CONFIG_ID id) const
    {
        return spark[id % SPARK_CONFIG_NUMBER];
    }
    bool isCheckedUseDirtConfig() const { return false; }
    bool isCheckedEmitDeadLeaf() const { return false; }
    bool isCheckedEmitSpark() const { return false; }
    void destroy() {}

private:
    sSmokeConfig smoke[SMOKE_CONFIG_NUMBER];
    sWaysideConfig wayside[WAYSIDE_CONFIG_NUMBER];
    sSparkConfig spark[SPARK_CONFIG_NUMBER];
};
