// The particle configuration: defaults, chunks read in place, skipped, cut off or ending the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/race/particles/cParticleConfig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the word low byte first, so 44 becomes 2C 00 00 00; the files built here have this byte
// order whatever the host's.
void put32(Bytes& b, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(w >> (8 * i)));
}
// Copies the float's bits rather than converting its value, so the loaded field can be compared
// exactly with what was put in.
void putF(Bytes& b, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    put32(b, w);
}
// A chunk header is nine packed bytes: the kind, the size of one element in bytes, then the
// element count. The elements follow at once, without padding.
void header(Bytes& b, uint8_t kind, uint32_t size, uint32_t count)
{
    b.push_back(kind);
    put32(b, size);
    put32(b, count);
}
// A smoke element whose words are base + their index (colours base + 9 and + 10 as integers).
void smokeElement(Bytes& b, float base)
{
    for (int w = 0; w < 9; ++w)
        putF(b, base + float(w));
    put32(b, uint32_t(base) + 9);
    put32(b, uint32_t(base) + 10);
}
// Eight floats and two colours make the 40 bytes that the spark headers announce. The top byte
// tells the colours apart: base 320 gives 0xAA000140 and 0xBB000140.
void sparkElement(Bytes& b, float base)
{
    for (int w = 0; w < 8; ++w)
        putF(b, base + float(w));
    put32(b, 0xAA000000u + uint32_t(base));
    put32(b, 0xBB000000u + uint32_t(base));
}
// Five floats and four colours, 36 bytes. The colours hold only their word index, not the base, so
// two elements differ in their floats alone.
void waysideElement(Bytes& b, float base)
{
    for (int w = 0; w < 5; ++w)
        putF(b, base + float(w));
    for (uint32_t w = 5; w < 9; ++w)
        put32(b, 0xCC000000u + w);
}

// The defaults go in first, so a record the bytes never reach keeps its default value; the cases
// below tell "not read" from "read" by that. The result of deserialize is not checked here.
cParticleConfig loaded(const Bytes& b)
{
    cParticleConfig c;
    c.initialize();
    c.deserialize(b.data(), b.size());
    return c;
}

TEST(ParticleConfig, DefaultsAreThePartsValuesAndTheCarsSparksTakeTheWallsOnes)
{
    cParticleConfig c;
    // Read before initialize, when the defaults are not yet in the table.
    EXPECT_EQ(c.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD).fade, 0.0f)
        << "the constructor clears";
    c.initialize();
    const cParticleConfig::sSmokeConfig& s0 = c.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD);
    EXPECT_TRUE(s0.enabled);
    EXPECT_FLOAT_EQ(s0.alphaScale, 0.929204f);
    EXPECT_FLOAT_EQ(s0.fade, 0.977898f);
    EXPECT_EQ(s0.litColour, 0xFFFBFFFFu);
    EXPECT_EQ(s0.shadedColour, 0xFF111B2Au);
    EXPECT_FLOAT_EQ(c.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_ROAD).sizeRange, 26.769913f);
    EXPECT_FLOAT_EQ(c.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_DIRT).alphaScale, 5.50885f);
    // Records 3 to 5 share these two defaults, so one loop covers them.
    for (uint32_t i = 3; i < 6; ++i) {
        EXPECT_FLOAT_EQ(c.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)).baseSize, 29.867256f);
        EXPECT_EQ(c.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)).litColour, 0xFF6B6352u);
    }
    EXPECT_EQ(c.getWaysideConfig(cParticleConfig::WAYSIDE_DAY).litColourA, 0xFFCCC66Cu);
    EXPECT_EQ(c.getWaysideConfig(cParticleConfig::WAYSIDE_GRASS).shadedColourB, 0xFFC9C48Du);
    EXPECT_FLOAT_EQ(c.getWaysideConfig(cParticleConfig::WAYSIDE_NIGHT).restitution, 0.65f);
    const cParticleConfig::sSparkConfig& k = c.getSparkConfig(cParticleConfig::SPARK_WALL);
    EXPECT_FLOAT_EQ(k.size, 5.026549f);
    EXPECT_FLOAT_EQ(k.spread, 0.000796f);
    EXPECT_EQ(k.headColour, 0xFFFFFF7Eu);
    EXPECT_EQ(k.tailColour, 0xFFDB0000u);
    EXPECT_FLOAT_EQ(c.getSparkConfig(cParticleConfig::SPARK_CARS).size, 5.026549f);
    // Ids wrap by the table size.
    EXPECT_EQ(&c.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(7)),
              &c.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_ROAD));
}

TEST(ParticleConfig, ElementsAreReadInTheFilesWordOrder)
{
    // Three chunks, one of each kind, lie back to back. The bases 100, 200 and 300 keep the values
    // apart, so a word read into the wrong field or table shows by its number.
    Bytes b;
    header(b, 0, 44, 1);
    smokeElement(b, 100.0f);
    header(b, 1, 36, 1);
    waysideElement(b, 200.0f);
    header(b, 2, 40, 3);
    sparkElement(b, 300.0f);
    sparkElement(b, 310.0f);
    sparkElement(b, 320.0f);
    const cParticleConfig c = loaded(b);
    const cParticleConfig::sSmokeConfig& s = c.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD);
    EXPECT_EQ(s.fade, 100.0f);
    EXPECT_EQ(s.alphaScale, 101.0f);
    EXPECT_EQ(s.growth, 102.0f);
    EXPECT_EQ(s.baseSize, 103.0f);
    EXPECT_EQ(s.sizeRange, 104.0f);
    EXPECT_EQ(s.rotationRange, 105.0f);
    EXPECT_EQ(s.spinRange, 106.0f);
    EXPECT_EQ(s.damping, 107.0f);
    EXPECT_EQ(s.inheritance, 108.0f);
    // The last two words were written as integers, 100 + 9 and 100 + 10, and must arrive without a
    // float conversion.
    EXPECT_EQ(s.litColour, 109u);
    EXPECT_EQ(s.shadedColour, 110u);
    EXPECT_TRUE(s.enabled) << "not in the file";
    const cParticleConfig::sWaysideConfig& w = c.getWaysideConfig(cParticleConfig::WAYSIDE_DAY);
    EXPECT_EQ(w.restitution, 200.0f);
    EXPECT_EQ(w.halfLengthMin, 201.0f);
    EXPECT_EQ(w.halfWidthMin, 202.0f);
    EXPECT_EQ(w.halfLengthMax, 203.0f);
    EXPECT_EQ(w.halfWidthMax, 204.0f);
    EXPECT_EQ(w.litColourA, 0xCC000005u);
    EXPECT_EQ(w.shadedColourA, 0xCC000006u);
    EXPECT_EQ(w.litColourB, 0xCC000007u);
    EXPECT_EQ(w.shadedColourB, 0xCC000008u);
    // The third spark element, base 320, lands here; its eighth float is 320 + 7 = 327.
    const cParticleConfig::sSparkConfig& k = c.getSparkConfig(cParticleConfig::SPARK_CARS);
    EXPECT_EQ(k.size, 320.0f);
    EXPECT_EQ(k.spread, 327.0f);
    EXPECT_EQ(k.headColour, 0xAA000000u + 320);
    EXPECT_EQ(k.tailColour, 0xBB000000u + 320);
}

TEST(ParticleConfig, ChunksAreCappedSkippedOrEndTheFile)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // The cases are filled by position, and record 5 stands before record 1 here; keep that
        // order when adding a case.
        float smoke0Fade, smoke5Fade, smoke1Fade;
        float spark0Size;
        float wayside0Restitution, wayside1Restitution;
    };
    // The defaults that must survive where a case does not overwrite them: fade of smoke records
    // 0, 1 and 5, spark size, wayside restitution.
    const float D0 = 0.977898f, D1 = 0.971268f, D5 = 0.931485f, DK = 5.026549f, DW = 0.65f;
    std::vector<Case> cases;
    cases.push_back({"an empty file", {}, D0, D5, D1, DK, DW, DW});
    {
        Bytes b;
        // Elements 6 and 7 have no record but their 88 bytes must still be passed over, or the
        // spark header would be looked for inside them. Element 5 has base 50, hence the expected
        // fade.
        header(b, 0, 44, 8);
        for (int i = 0; i < 8; ++i)
            smokeElement(b, float(10 * i));
        header(b, 2, 40, 1);
        sparkElement(b, 77.0f);
        cases.push_back({"8 smoke elements fill 0-5, the next chunk reads", b, 0.0f, 50.0f, 10.0f,
                         77.0f, DW, DW});
    }
    {
        Bytes b;
        // The filler is 2 x 48 = 96 bytes. A skip of 2 x 44 would stop eight bytes short and take
        // 0x41 for a chunk kind, leaving the spark size at its default instead of 5.
        header(b, 0, 48, 2);
        b.insert(b.end(), 96, 0x41);
        header(b, 2, 40, 1);
        sparkElement(b, 5.0f);
        cases.push_back({"48-byte smoke elements are skipped whole", b, D0, D5, D1, 5.0f, DW, DW});
    }
    {
        Bytes b;
        // The spark chunk before the unknown kind stays loaded, while the well-formed smoke
        // element behind it must leave fade at its default, not 1.
        header(b, 2, 40, 1);
        sparkElement(b, 9.0f);
        header(b, 7, 44, 1);
        smokeElement(b, 1.0f);
        cases.push_back({"kind 7 ends the file", b, D0, D5, D1, 9.0f, DW, DW});
    }
    {
        Bytes b;
        // Each chunk starts again at record 0, so the second one replaces 3 with 4 and record 1
        // keeps its default.
        header(b, 1, 36, 1);
        waysideElement(b, 3.0f);
        header(b, 1, 36, 1);
        waysideElement(b, 4.0f);
        cases.push_back(
            {"a second wayside chunk overwrites record 0 again", b, D0, D5, D1, DK, 4.0f, DW});
    }
    {
        Bytes b;
        // Dropping three bytes leaves 41 of the second element's 44. Record 1 then keeps its whole
        // default rather than a partly filled element, and record 0 keeps 20.
        header(b, 0, 44, 2);
        smokeElement(b, 20.0f);
        smokeElement(b, 30.0f);
        b.resize(b.size() - 3);
        cases.push_back({"an element cut off is not taken", b, 20.0f, D5, D1, DK, DW, DW});
    }
    {
        Bytes b;
        header(b, 0, 44, 1);
        smokeElement(b, 20.0f);
        // Two bytes of a nine-byte header: the kind and the first byte of the size.
        b.push_back(2);
        b.push_back(40);
        cases.push_back({"a header cut off ends the file", b, 20.0f, D5, D1, DK, DW, DW});
    }
    {
        Bytes b;
        // Size times count needs 64 bits; cut to 32 bits the product would be 1, and reading would
        // go on one byte into the element.
        header(b, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
        smokeElement(b, 20.0f);
        cases.push_back({"a skip past the end ends the file", b, D0, D5, D1, DK, DW, DW});
    }
    {
        Bytes b;
        // The three elements present fill the table, and the skip over the rest of the count runs
        // past the end of the data. Record 0 holds the first element's 1.
        header(b, 2, 40, 0xFFFFFFFFu);
        sparkElement(b, 1.0f);
        sparkElement(b, 2.0f);
        sparkElement(b, 3.0f);
        cases.push_back(
            {"a huge count reads three and stops at the end", b, D0, D5, D1, 1.0f, DW, DW});
    }
    for (const Case& c : cases) {
        const cParticleConfig p = loaded(c.bytes);
        EXPECT_FLOAT_EQ(p.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD).fade, c.smoke0Fade)
            << c.name;
        EXPECT_FLOAT_EQ(p.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_ROAD).fade, c.smoke1Fade)
            << c.name;
        EXPECT_FLOAT_EQ(p.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_WET).fade, c.smoke5Fade)
            << c.name;
        EXPECT_FLOAT_EQ(p.getSparkConfig(cParticleConfig::SPARK_WALL).size, c.spark0Size) << c.name;
        EXPECT_FLOAT_EQ(p.getWaysideConfig(cParticleConfig::WAYSIDE_DAY).restitution,
                        c.wayside0Restitution)
            << c.name;
        EXPECT_FLOAT_EQ(p.getWaysideConfig(cParticleConfig::WAYSIDE_NIGHT).restitution,
                        c.wayside1Restitution)
            << c.name;
        // The flag has no word in the file, so no chunk, whole or broken, may clear it.
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_TRUE(p.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)).enabled) << c.name;
    }
}

TEST(ParticleConfig, TheFileIsReadWholeOrNotAtAll)
{
    cParticleConfig c;
    c.initialize();
    EXPECT_FALSE(c.deserialize("/nonexistent/ParticleConfig.dat"));
    // On Linux a folder can be opened for reading but not read, so this reaches a different
    // failure from the missing path above.
    EXPECT_FALSE(c.deserialize("/tmp")) << "a folder";
    // Both failed loads must leave the defaults in place.
    EXPECT_FLOAT_EQ(c.getSparkConfig(cParticleConfig::SPARK_WALL).size, 5.026549f);
    // A writable array, because mkstemp puts the chosen name over the X's.
    char path[] = "/tmp/particle_config_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    Bytes b;
    header(b, 2, 40, 1);
    sparkElement(b, 42.0f);
    ASSERT_EQ(write(fd, b.data(), b.size()), ssize_t(b.size()));
    // Closed before loading, since deserialize opens the file again by its path.
    close(fd);
    EXPECT_TRUE(c.deserialize(path));
    EXPECT_FLOAT_EQ(c.getSparkConfig(cParticleConfig::SPARK_WALL).size, 42.0f);
    std::remove(path);
}

} // namespace
