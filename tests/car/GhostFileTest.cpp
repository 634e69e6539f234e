// The ghost file: fixtures of every header version written field by field, their conversion on
// loading, the refusals, the default name, save-load-save and the pinned header bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "car/GhostFile.h"
#include "car/cGhostResource.h"
#include "core/nuvoset/ByteOrder.h"
#include "tests/CorpusCheck.h"
#include "tests/car/GhostFixtures.h"

namespace ghost_file_test {

using ghostfixture::Bytes;
using ghostfixture::Writer;

// Reads raw bytes through the stream buffer, so whitespace and line ends come through unchanged. A
// path that cannot be opened gives an empty vector and no error, so in the tests a missing file
// appears as a size or content mismatch.
std::vector<uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own folder, so file names such as "in.gst" can recur between tests without
// clashing. Within one test, reusing a name replaces the earlier file.
struct GhostFileTest : ::testing::Test
{
    std::filesystem::path dir;

    void SetUp() override
    {
        // This must be a writable array, because mkdtemp replaces the six X characters in place
        // with the unique suffix.
        char name[] = "/tmp/ghost_file_test_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the bytes as they are, replacing an earlier file of that name. The stream is closed
    // when the function returns, so a load of the returned path sees the complete file. The path
    // comes back as a string, which as a temporary lives until the end of the caller's whole
    // expression, so put(...).c_str() can go straight into load.
    std::string put(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = dir / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
};

// ---------------------------------------------------------------------------------------------
// Versions

struct VersionCase
{
    const char* name;
    uint32_t version;
    // Bytes before the first record. They always cover both car slots: 16 + 2 * 96 = 208 with car
    // set-ups only, + 2 * 172 = 552 with driver information, + 2 * 156 = 864 with stickers. The
    // oldest layout is 216.
    size_t headerSize;
    // Marks the layout whose loaded set-up differs from the stored one: tuning is masked, and
    // raceCounter and value become 0.
    bool oldSpec;
    bool hasPlayer;
    bool hasSticker;
    uint32_t loadedVersion; // an older layout is converted to the current version
};

// The rows sit on both sides of each layout boundary, for example 0x00010100 with 208 bytes and
// 0x00010101 with 552, so a comparison that is off by one picks a wrong size. Versions that
// already use the 864-byte layout keep their own version word on loading; shorter layouts become
// 0x00010300.
const VersionCase kVERSIONS[] = {
    {"oldest", 0x00010000, 216, true, false, false, 0x00010300},
    {"first_96_byte_spec", 0x00010001, 208, false, false, false, 0x00010300},
    {"last_without_driver", 0x00010100, 208, false, false, false, 0x00010300},
    {"first_with_driver", 0x00010101, 552, false, true, false, 0x00010300},
    {"last_without_sticker", 0x00010200, 552, false, true, false, 0x00010300},
    {"first_with_sticker", 0x00010201, 864, false, true, true, 0x00010201},
    {"current", 0x00010300, 864, false, true, true, 0x00010300},
    {"newer_read_as_current", 0x00020000, 864, false, true, true, 0x00020000},
};

TEST_F(GhostFileTest, EveryVersionWordPicksItsLayoutAndConverts)
{
    for (const VersionCase& c : kVERSIONS) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ghostfile::headerSize(c.version), c.headerSize);
        const ghostfixture::Ghost g = ghostfixture::sample(c.version, 2, 3);
        const Bytes bytes = ghostfixture::file(g);
        // Three frames of two cars at 44 bytes a record make 264 bytes, so the current layout
        // gives 864 + 264 = 1128. Checking this first separates a fault in the fixture from one in
        // the loader.
        ASSERT_EQ(bytes.size(), c.headerSize + 3 * 2 * 44);

        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put(std::string(c.name) + ".gst", bytes).c_str()));
        EXPECT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);
        EXPECT_EQ(ghost.header.version, c.loadedVersion);
        EXPECT_EQ(ghost.header.courseCode, g.courseCode);
        EXPECT_EQ(ghost.frameCount, 3);
        EXPECT_EQ(ghost.carsPerFrame, 2);
        // This is the index of the last frame, one less than frameCount.
        EXPECT_EQ(ghost.highestFrame, 2);

        for (int slot = 0; slot < 2; ++slot) {
            SCOPED_TRACE(slot);
            const cCarSpec& s = ghost.header.spec[slot];
            EXPECT_EQ(s.carId, g.cars[slot].carId);
            EXPECT_EQ(s.bodyColor, g.cars[slot].bodyColor);
            // The old option word loses bits 2, 5, 8, 11 and 14.
            EXPECT_EQ(s.tuning, c.oldSpec ? uint16_t(g.cars[slot].tuning & 0xB6DB) : g.cars[slot].tuning);
            EXPECT_EQ(s.optionFlag, g.cars[slot].optionFlag);
            EXPECT_EQ(s.carFlag, g.cars[slot].carFlag);
            // The oldest layout yields 0 here even though the sample was given a counter, so the
            // expected value depends on the layout and not on the fixture alone.
            EXPECT_EQ(s.raceCounter, c.oldSpec ? 0u : g.cars[slot].raceCounter);
            EXPECT_EQ(s.vsCount, g.cars[slot].vsCount);
            EXPECT_EQ(s.vsWin, g.cars[slot].vsWin);
            EXPECT_EQ(s.value, c.oldSpec ? 0u : g.cars[slot].value);
            EXPECT_EQ(s.plate.area, g.cars[slot].plate.area);
            EXPECT_EQ(s.plate.kana, g.cars[slot].plate.kana);
            EXPECT_EQ(s.plate.classNumber, g.cars[slot].plate.classNumber);
            EXPECT_EQ(s.plate.serial, g.cars[slot].plate.serial);
            EXPECT_EQ(std::memcmp(s.parts, g.cars[slot].parts, sizeof s.parts), 0);

            const PLAYERINFO& p = ghost.header.info[slot];
            // Holds for both kinds of file: driver information filled with defaults carries the
            // same version as information read from the file.
            EXPECT_EQ(p.version, PLAYERINFO::kVERSION);
            if (c.hasPlayer) {
                EXPECT_EQ(p.winCount, g.info[slot].winCount);
                EXPECT_EQ(p.flags, g.info[slot].flags);
                EXPECT_STREQ(p.driverName, g.info[slot].driverName);
                EXPECT_STREQ(p.storeName, g.info[slot].storeName);
                EXPECT_STREQ(p.className, g.info[slot].className);
            } else {
                EXPECT_EQ(p.winCount, 0);
                EXPECT_EQ(p.flags, 0u);
                for (const char* text : {p.homeArea, p.storeName, p.driverName, p.teamName, p.battleComment})
                    EXPECT_STREQ(text, "\x81\x48\x81\x48") << "two full-width question marks";
                EXPECT_STREQ(p.className, "");
            }

            const cUserTeamStickerData& st = ghost.header.sticker[slot];
            // Without stickers in the file the slot must read as zero and empty, not as leftover
            // memory, hence the fixed 0 and "" as expected values.
            EXPECT_EQ(st.layout, c.hasSticker ? g.stickers[slot].layout : 0);
            EXPECT_EQ(st.colors[1], c.hasSticker ? g.stickers[slot].colors[1] : 0u);
            EXPECT_STREQ(st.items[2].text, c.hasSticker ? g.stickers[slot].items[2].text : "");
            EXPECT_EQ(st.texture, nullptr);
            // The ghost holds the sticker a second time outside the header, and loading has to
            // fill both places alike.
            EXPECT_EQ(ghost.teamSticker[slot].layout, st.layout);

            for (int f = 0; f < 3; ++f) {
                const RECORD* r = ghost.record(f, slot);
                ASSERT_NE(r, nullptr);
                // Records lie frame by frame with the cars of a frame side by side, so frame 2,
                // slot 1 is record 2 * 2 + 1 = 5.
                const RECORD& want = g.records[size_t(f) * 2 + size_t(slot)];
                EXPECT_EQ(r->time, want.time);
                // Comparing whole records bit for bit also requires that the sample rotations pass
                // the unit-length step of loading untouched.
                EXPECT_EQ(std::memcmp(r, &want, sizeof want), 0) << "frame " << f;
            }
        }
        // The first index past each end, frame 3 of 3 and slot 2 of 2, gives null and not a
        // neighbouring record.
        EXPECT_EQ(ghost.record(3, 0), nullptr);
        EXPECT_EQ(ghost.record(0, 2), nullptr);
    }
}

// In the oldest layout only 0xFF00 ends a part list. Ids before it are kept, and the marker and
// everything after it load as 0xFF00: 0x0101, 0x0202, 0xFF00, 0x1234... becomes 0x0101, 0x0202 and
// thirty times 0xFF00.
TEST_F(GhostFileTest, OldestPartListsCopyUpToTheFirstEndMarker)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> stored; // 32 ids
        std::vector<uint16_t> kept;   // the loaded list
    };
    // Every id is different, so a dropped or shifted entry shows in the comparison.
    std::vector<uint16_t> full(32);
    for (size_t i = 0; i < 32; ++i)
        full[i] = uint16_t(0x0100 + i);
    // The filler 0x1234 behind the marker must not survive loading; if it did, the copy ran past
    // the end marker.
    std::vector<uint16_t> third(32, 0x1234);
    third[0] = 0x0101;
    third[1] = 0x0202;
    third[2] = 0xFF00;
    std::vector<uint16_t> thirdKept(32, 0xFF00);
    thirdKept[0] = 0x0101;
    thirdKept[1] = 0x0202;
    std::vector<uint16_t> other(32, 0x0303);
    other[4] = 0xFFFF; // another terminator is no end marker of the old list
    const Case cases[] = {
        {"no_marker_copies_all_32", full, full},
        {"marker_third_keeps_two", third, thirdKept},
        {"only_0xff00_ends", other, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ghostfixture::Ghost g = ghostfixture::sample(0x00010000, 1, 2);
        // Copies 64 bytes, which are 32 ids of two bytes, so each stored list must have exactly 32
        // entries.
        std::memcpy(g.cars[0].parts, c.stored.data(), 64);
        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put("parts.gst", ghostfixture::file(g)).c_str()));
        EXPECT_EQ(std::vector<uint16_t>(ghost.header.spec[0].parts, ghost.header.spec[0].parts + 32), c.kept);
    }
}

TEST_F(GhostFileTest, OneCarGhostKeepsSlotOneDefault)
{
    for (uint32_t version : {0x00010000u, 0x00010300u}) {
        SCOPED_TRACE(version);
        const ghostfixture::Ghost g = ghostfixture::sample(version, 1, 4);
        const Bytes bytes = ghostfixture::file(g);
        // Only the records shrink with one car; the header keeps its room for two. The current
        // version gives 864 + 4 * 44 = 1040 bytes.
        EXPECT_EQ(bytes.size(), ghostfile::headerSize(version) + 4 * 44) << "one record per frame";
        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put("one.gst", bytes).c_str()));
        EXPECT_EQ(ghost.carsPerFrame, 1);
        // With one car per frame the record index equals the frame number.
        EXPECT_EQ(ghost.record(3, 0)->time, g.records[3].time);
        EXPECT_EQ(ghost.record(0, 1), nullptr);
        cCarSpec fresh;
        fresh.init();
        if (version == 0x00010000) {
            EXPECT_EQ(std::memcmp(&ghost.header.spec[1], &fresh, sizeof fresh), 0);
        }
    }
    // A one-car save leaves slot 1's car set-up at its default and its driver and sticker zero.
    const ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 1, 4);
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("one.gst", ghostfixture::file(g)).c_str()));
    const std::string out = (dir / "saved.gst").string();
    // A set-up for slot 1 is passed on purpose. The ghost has one car per frame, and that count,
    // not the pointer, decides whether the slot is written from the argument or from the default.
    ASSERT_TRUE(ghost.save(out.c_str(), 7, &g.cars[0], &g.cars[1], nullptr));
    const Bytes saved = readAll(out);
    ASSERT_EQ(saved.size(), 864u + 4 * 44);
    uint8_t defaultSpec[96];
    cCarSpec fresh;
    fresh.init();
    ghostfile::encodeCarSpec(fresh, defaultSpec);
    // Slot 1's set-up starts at 16 + 96 = 112. The default is encoded first because the file holds
    // the 96-byte encoded form, not the struct as it lies in memory.
    EXPECT_EQ(std::memcmp(saved.data() + 112, defaultSpec, 96), 0);
    // The range from 208 to 864 holds the driver information and stickers of both slots, so slot 0
    // is checked for zeros too: save does not carry these over, while rewrite does.
    for (size_t at = 208; at < 864; ++at)
        ASSERT_EQ(saved[at], 0) << "offset " << at;
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST_F(GhostFileTest, RefusedFilesEmptyTheGhost)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Bytes bytes;
        ghostfile::Load expected;
    };
    // The change is applied after the sample has built its records, so the header can claim counts
    // that the stored records do not match, and single values in a record can be spoiled.
    auto with = [](uint32_t version, int cars, int frames, auto&& change) {
        ghostfixture::Ghost g = ghostfixture::sample(version, cars, frames);
        change(g);
        return ghostfixture::file(g);
    };
    auto none = [](ghostfixture::Ghost&) {};
    // The base for the cut and lengthened cases: 864 + 3 * 2 * 44 = 1128 bytes.
    Bytes current = with(0x00010300, 2, 3, none);
    // The expected reasons also fix the order of the checks. The file claiming 21601 frames holds
    // a single record, yet the answer is BAD_FRAME_COUNT and not BAD_SIZE, so counts are judged
    // before they are multiplied into a size. The size must match exactly: one byte less or more
    // is refused. The 215 zero bytes carry version word 0, which therefore asks for a header
    // longer than 215 bytes.
    std::vector<Case> cases = {
        {"empty", {}, ghostfile::Load::SHORT_HEADER},
        {"three_bytes", Bytes(current.begin(), current.begin() + 3), ghostfile::Load::SHORT_HEADER},
        {"current_header_cut", Bytes(current.begin(), current.begin() + 863), ghostfile::Load::SHORT_HEADER},
        {"oldest_header_cut", Bytes(215, 0), ghostfile::Load::SHORT_HEADER},
        {"frames_0", with(0x00010300, 2, 0, none), ghostfile::Load::BAD_FRAME_COUNT},
        {"frames_negative", with(0x00010300, 2, 1, [](auto& g) { g.frameCount = -1; }), ghostfile::Load::BAD_FRAME_COUNT},
        {"frames_21601", with(0x00010300, 1, 1, [](auto& g) { g.frameCount = 21601; }), ghostfile::Load::BAD_FRAME_COUNT},
        {"cars_0", with(0x00010300, 1, 2, [](auto& g) { g.carsPerFrame = 0; }), ghostfile::Load::BAD_CARS},
        {"cars_3", with(0x00010300, 2, 2, [](auto& g) { g.carsPerFrame = 3; }), ghostfile::Load::BAD_CARS},
        {"cars_huge", with(0x00010101, 2, 2, [](auto& g) { g.carsPerFrame = 0x7FFFFFFF; }), ghostfile::Load::BAD_CARS},
        {"one_byte_short", Bytes(current.begin(), current.end() - 1), ghostfile::Load::BAD_SIZE},
        {"one_record_short", Bytes(current.begin(), current.end() - 44), ghostfile::Load::BAD_SIZE},
        {"one_byte_long", [&] { Bytes b = current; b.push_back(0); return b; }(), ghostfile::Load::BAD_SIZE},
        {"counts_above_old_header", with(0x00010000, 2, 3, [](auto& g) { g.frameCount = 4; }), ghostfile::Load::BAD_SIZE},
        {"nan_position", with(0x00010300, 2, 3, [&](auto& g) { g.records[5].pos[1] = nan; }), ghostfile::Load::NOT_FINITE},
        {"inf_rotation", with(0x00010100, 2, 3, [&](auto& g) { g.records[0].rot[3] = inf; }), ghostfile::Load::NOT_FINITE},
        {"nan_steer", with(0x00010000, 1, 3, [&](auto& g) { g.records[2].steer = nan; }), ghostfile::Load::NOT_FINITE},
        {"inf_brake", with(0x00010200, 2, 3, [&](auto& g) { g.records[1].brake = -inf; }), ghostfile::Load::NOT_FINITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sGhostHeader h;
        std::vector<RECORD> records;
        // Calls decode directly because load only answers true or false, and the reason would be
        // lost. The records must stay empty even for NOT_FINITE, where the bad value can sit in
        // the very last record, as in "nan_position" with record 5 of 0 to 5.
        EXPECT_EQ(ghostfile::decode(c.bytes.data(), c.bytes.size(), &h, &records), c.expected);
        EXPECT_TRUE(records.empty());

        // A complete ghost first, so that the refusal shows it is emptied.
        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put("good.gst", current).c_str()));
        // Set by hand to a non-zero position, since otherwise a refusal that forgot to reset it
        // would go unnoticed.
        ghost.previousPos[1] = _sSerial::_sVector3d(1.0f, 2.0f, 3.0f);
        EXPECT_FALSE(ghost.load(put("bad.gst", c.bytes).c_str()));
        EXPECT_EQ(ghost.state, cGhostResource::STATE_EMPTY);
        EXPECT_TRUE(ghost.frames.empty());
        EXPECT_EQ(ghost.frameCount, 0);
        EXPECT_EQ(ghost.carsPerFrame, 0);
        EXPECT_EQ(ghost.previousPos[1].x, 0.0f);
        EXPECT_EQ(ghost.record(0, 0), nullptr);
    }
}

// The two paths can fail at different steps: an absent file cannot be opened, while Linux lets a
// folder be opened for reading and fails the read itself. Both must leave a previously complete
// ghost empty.
TEST_F(GhostFileTest, MissingOrUnreadableFilesFailLikeARefusal)
{
    std::filesystem::create_directories(dir / "folder.gst");
    for (const std::string& path : {(dir / "absent.gst").string(), (dir / "folder.gst").string()}) {
        SCOPED_TRACE(path);
        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put("good.gst", ghostfixture::file(ghostfixture::sample(0x00010300, 1, 2))).c_str()));
        EXPECT_FALSE(ghost.load(path.c_str()));
        EXPECT_EQ(ghost.state, cGhostResource::STATE_EMPTY);
        EXPECT_TRUE(ghost.frames.empty());
    }
    cGhostResource ghost;
    // A null path is answered with false and must not be dereferenced.
    EXPECT_FALSE(ghost.load(nullptr));
}

TEST_F(GhostFileTest, TextsEndWithinTheirFields)
{
    ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 2, 1);
    // Fills the field to its last byte, leaving no terminator in the file. Loading has to end the
    // text itself: 62 characters stay, and the byte at index 63 is zero.
    std::memset(g.info[0].storeName, 'S', sizeof g.info[0].storeName);
    std::memset(g.info[0].homeArea, 0x81, sizeof g.info[0].homeArea); // lead bytes to the end
    std::memset(g.info[1].battleComment, 'C', sizeof g.info[1].battleComment);
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("texts.gst", ghostfixture::file(g)).c_str()));
    EXPECT_EQ(std::strlen(ghost.header.info[0].storeName), 62u);
    EXPECT_EQ(ghost.header.info[0].storeName[63], 0);
    // 0x81 is a Shift-JIS lead byte that takes the following byte with it. Six bytes are three
    // whole characters, so no lone lead byte is left to swallow the terminator.
    EXPECT_EQ(std::strlen(ghost.header.info[0].homeArea), 6u);
    EXPECT_EQ(std::strlen(ghost.header.info[1].battleComment), 30u);
    EXPECT_STREQ(ghost.header.info[0].driverName, g.info[0].driverName) << "short texts as stored";
}

// Loading scales a rotation to length 1, treats the zero quaternion as identity, and leaves one
// that is already unit within rounding exactly as stored.
TEST_F(GhostFileTest, RotationsAreMadeUnit)
{
    struct Case
    {
        const char* name;
        float stored[4];
        float loaded[4];
    };
    // About 0.7071, so that two equal components give length 1: 0.5 + 0.5.
    const float h = std::sqrt(0.5f);
    // The tiny and huge rows break a plain float sum of squares: 1e-30 squared underflows to 0 and
    // would look like the zero quaternion, while 3e38 squared overflows to infinity although the
    // stored value is finite.
    const Case cases[] = {
        {"zero_is_identity", {0, 0, 0, 0}, {0, 0, 0, 1}},
        {"long_is_shortened", {0, 0, 0, 2}, {0, 0, 0, 1}},
        {"short_is_lengthened", {0, 0.5f, 0, 0}, {0, 1, 0, 0}},
        {"tiny_is_lengthened", {1e-30f, 0, 0, 0}, {1, 0, 0, 0}},
        {"huge_is_shortened", {3e38f, 3e38f, 0, 0}, {h, h, 0, 0}},
        {"unit_is_kept", {h, 0, 0, h}, {h, 0, 0, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 1, 2);
        // Record 1 is frame 1, since the sample has one car per frame.
        std::memcpy(g.records[1].rot, c.stored, sizeof c.stored);
        cGhostResource ghost;
        ASSERT_TRUE(ghost.load(put("rot.gst", ghostfixture::file(g)).c_str()));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(ghost.record(1, 0)->rot[i], c.loaded[i], 1e-6) << i;
    }
    // A recorded unit quaternion keeps its bits, so that saving again changes nothing.
    ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 1, 2);
    // The first three squares add up to 0.01 + 0.04 + 0.09 = 0.14, so the last component completes
    // the length to 1. The extra 1e-7 moves it slightly off, which must still count as unit.
    const float nearUnit[4] = {0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f) + 1e-7f};
    std::memcpy(g.records[0].rot, nearUnit, sizeof nearUnit);
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("unit.gst", ghostfixture::file(g)).c_str()));
    // Compares bits, not nearness: a needless division by a length close to 1 could change the
    // last digit, and each load and save would then alter the file.
    EXPECT_EQ(std::memcmp(ghost.record(0, 0)->rot, nearUnit, sizeof nearUnit), 0);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(GhostFileName, CarriesTheCourseDirectionWeatherAndTime)
{
    struct Case
    {
        const char* name;
        const char* course;
        uint32_t code;
        const char* letters;
    };
    // Each letter hangs on its own part of the code: 0x10000000 turns F into B, 0x01000000 turns D
    // into W, and 0x00100000 turns D into N, so 0x11100003 gives BWN and the low digits have no
    // influence. In the course name each replaced byte yields one underscore: "../x/y z.\q"
    // becomes "___x_y_z__q", and two-byte characters give two each.
    const Case cases[] = {
        {"forward_dry_day", "HARBOUR", 0x00000003, "HARBOUR_FDD_"},
        {"reverse_wet_night", "HARBOUR", 0x11100003, "HARBOUR_BWN_"},
        {"reverse_only", "HARBOUR", 0x10000000, "HARBOUR_BDD_"},
        {"wet_only", "HARBOUR", 0x01000000, "HARBOUR_FWD_"},
        {"night_only", "HARBOUR", 0x00100000, "HARBOUR_FDN_"},
        {"other_direction_values_count_by_bit_28", "HARBOUR", 0x20000000, "HARBOUR_FDD_"},
        {"path_bytes_become_underscores", "../x/y z.\\q", 0, "___x_y_z__q_FDD_"},
        {"shift_jis_bytes_become_underscores", "\x93\x8c\x8b\x9e_1", 0, "_____1_FDD_"},
        {"no_course_name", "", 0, "_FDD_"},
    };
    // 2026-03-04 05:06:07 local time.
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026.
    local.tm_year = 126;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    // A negative value lets mktime work out whether daylight saving time applies, so the result
    // maps back to the same clock time in the machine's own time zone.
    local.tm_isdst = -1;
    const int64_t when = int64_t(std::mktime(&local));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ghostfile::defaultName(c.course, c.code, when),
                  std::string("./data/GHOST/") + c.letters + "260304_050607.gst");
    }
}

// Once a ghost has been converted, another load and save must change nothing. This is run for
// every layout with one and two cars, through both save and rewrite.
TEST_F(GhostFileTest, SaveLoadSaveIsByteIdentical)
{
    for (const VersionCase& c : kVERSIONS) {
        SCOPED_TRACE(c.name);
        for (int cars : {1, 2}) {
            SCOPED_TRACE(cars);
            const ghostfixture::Ghost g = ghostfixture::sample(c.version, cars, 5);
            cGhostResource first;
            ASSERT_TRUE(first.load(put("in.gst", ghostfixture::file(g)).c_str()));
            const std::string a = (dir / "a.gst").string(), b = (dir / "b.gst").string();
            // The course code and set-ups come from the arguments, so the ghost's own values are
            // passed back in to make the round trip complete.
            ASSERT_TRUE(first.save(a.c_str(), g.courseCode, &first.header.spec[0], &first.header.spec[1], nullptr));
            cGhostResource second;
            ASSERT_TRUE(second.load(a.c_str()));
            ASSERT_TRUE(second.save(b.c_str(), second.header.courseCode, &second.header.spec[0],
                                    &second.header.spec[1], nullptr));
            const Bytes bytesA = readAll(a);
            // Files read from a shorter layout also come out with the full header: one car over 5
            // frames gives 864 + 220 = 1084 bytes, whatever the input size was.
            EXPECT_EQ(bytesA.size(), 864u + 5 * size_t(cars) * 44);
            EXPECT_EQ(bytesA, readAll(b));

            // Rewriting keeps the driver information and stickers as well.
            const std::string r1 = (dir / "r1.gst").string(), r2 = (dir / "r2.gst").string();
            ASSERT_TRUE(first.rewrite(r1.c_str()));
            cGhostResource third;
            ASSERT_TRUE(third.load(r1.c_str()));
            ASSERT_TRUE(third.rewrite(r2.c_str()));
            EXPECT_EQ(readAll(r1), readAll(r2));
            // Uses the last slot in play, so slot 1 is looked at when there are two cars.
            EXPECT_STREQ(third.header.info[cars - 1].storeName, first.header.info[cars - 1].storeName);
            // Only inputs with an 864-byte header can come back byte for byte. This includes
            // 0x00010201 and 0x00020000, so rewrite keeps the loaded version word, unlike save,
            // which writes the current one.
            if (c.headerSize == ghostfile::kHEADER_SIZE) {
                EXPECT_EQ(readAll(r1), ghostfixture::file(g)) << "a current-layout file is rewritten as it was";
            }
            EXPECT_EQ(nuvo::loadLE<uint32_t>(bytesA.data()), ghostfile::kVERSION) << "saving writes the current version";
        }
    }
}

TEST_F(GhostFileTest, SaveReplacesTheFileWholeOrLeavesIt)
{
    // The sizes differ, 864 + 88 = 952 against 864 + 528 = 1392, so the length of the target alone
    // tells which ghost it holds.
    const ghostfixture::Ghost small = ghostfixture::sample(0x00010300, 1, 2);
    const ghostfixture::Ghost large = ghostfixture::sample(0x00010300, 2, 6);
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("in.gst", ghostfixture::file(large)).c_str()));
    const std::string target = put("target.gst", ghostfixture::file(small));

    // A folder that does not exist: nothing written, the name still handed back.
    const std::string nowhere = (dir / "no_such_folder" / "x.gst").string();
    std::string used;
    // The name is handed back even though the save fails, so a caller can report which file could
    // not be written.
    EXPECT_FALSE(ghost.save(nowhere.c_str(), 1, &large.cars[0], nullptr, &used));
    EXPECT_EQ(used, nowhere);
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    ASSERT_TRUE(ghost.save(target.c_str(), 1, &large.cars[0], &large.cars[1], &used));
    EXPECT_EQ(used, target);
    EXPECT_EQ(readAll(target).size(), 864u + 6 * 2 * 44);
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp")) << "the temporary file was renamed";

    // An empty ghost writes nothing over an existing file.
    cGhostResource empty;
    const Bytes before = readAll(target);
    // The same ghost type with no frames must refuse before it touches the target, and the
    // argument for the used name may be null.
    EXPECT_FALSE(empty.save(target.c_str(), 1, &large.cars[0], nullptr, nullptr));
    EXPECT_FALSE(empty.rewrite(target.c_str()));
    EXPECT_EQ(readAll(target), before);
}

TEST_F(GhostFileTest, DefaultNameIsHandedBackWhenNothingCanBeWritten)
{
    // The working folder of the test has no ./data/GHOST, so the default name cannot be created.
    const std::filesystem::path here = std::filesystem::current_path();
    // The default name is relative to the working folder, so the test moves into its own folder to
    // keep the real one out of play. The earlier folder is restored before the results are
    // checked.
    std::filesystem::current_path(dir);
    cGhostResource ghost;
    const ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 1, 2);
    const std::string in = put("in.gst", ghostfixture::file(g));
    ASSERT_TRUE(ghost.load(in.c_str()));
    std::string used;
    const bool saved = ghost.save(nullptr, 0x11100000, &g.cars[0], nullptr, &used);
    // Saving does not create the folder itself: the same call fails before this line and succeeds
    // after it.
    std::filesystem::create_directories("data/GHOST");
    std::string second;
    const bool savedInFolder = ghost.save(nullptr, 0x00000000, &g.cars[0], nullptr, &second);
    std::filesystem::current_path(here);
    EXPECT_FALSE(saved);
    // rfind with position 0 tests only the start of the string. The name contains the current
    // time, so the checks cover its fixed parts and not the whole.
    EXPECT_EQ(used.rfind("./data/GHOST/", 0), 0u) << used;
    EXPECT_NE(used.find("_BWN_"), std::string::npos) << used;
    EXPECT_EQ(used.substr(used.size() - 4), ".gst");
    EXPECT_TRUE(savedInFolder);
    EXPECT_NE(second.find("_FDD_"), std::string::npos) << second;
    // Drops the leading "./" and joins the rest to the test folder, because the working folder has
    // been switched back by now.
    EXPECT_EQ(readAll(dir / second.substr(2)).size(), 864u + 2 * 44);
}

TEST_F(GhostFileTest, StickerTailIsIgnoredAndWrittenZero)
{
    ghostfixture::Ghost g = ghostfixture::sample(0x00010300, 2, 2);
    // A non-zero tail in the file must not reach the loaded texture pointer, which stays null.
    g.stickerTail = 0xDEADBEEF;
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("tail.gst", ghostfixture::file(g)).c_str()));
    EXPECT_EQ(ghost.header.sticker[1].layout, g.stickers[1].layout);
    EXPECT_EQ(ghost.header.sticker[0].texture, nullptr);
    const std::string out = (dir / "out.gst").string();
    ASSERT_TRUE(ghost.rewrite(out.c_str()));
    // With the tail cleared the fixture describes the expected output, so the comparison proves
    // that the tail is the only thing that changed.
    g.stickerTail = 0;
    EXPECT_EQ(readAll(out), ghostfixture::file(g));
}

TEST_F(GhostFileTest, HeaderBytesMatchTheCheckedGoldenFile)
{
    // tests/car/data/ghost_header.bin, checked by hand against the layout: version 00 03 01 00,
    // course code 0x11100003, 2 frames, 2 cars, car ids 0x0102 and 0x0305, driver names "ALICE"
    // and "BOB" at 292 and 464, sticker layouts 2 and 5 at 556 and 712.
    const std::string here = __FILE__;
    // The golden file is found relative to the source path given at compile time, so the test
    // needs the source tree in place when it runs.
    const std::filesystem::path golden = here.substr(0, here.find_last_of('/') + 1) + "data/ghost_header.bin";
    const ghostfixture::Ghost g = ghostfixture::golden();
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(put("golden.gst", ghostfixture::file(g)).c_str()));
    const std::string out = (dir / "out.gst").string();
    ASSERT_TRUE(ghost.rewrite(out.c_str()));
    const Bytes saved = readAll(out);
    ASSERT_EQ(saved.size(), 864u + 2 * 2 * 44);
    // Only the header is pinned; the 2 * 2 * 44 = 176 bytes of records are left out.
    const Bytes header(saved.begin(), saved.begin() + 864);
    // With the variable set, the golden file is first overwritten by the present output, so the
    // comparison below no longer tests anything in that run. Set it only for an intended layout
    // change and check the new bytes by hand.
    if (std::getenv("RC_WRITE_GHOST_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 864);
    }
    EXPECT_EQ(readAll(golden), header);
}

TEST(GhostFileCorpus, SeedsAreTheCheckedInCorpus)
{
    const std::vector<ghostfixture::Seed> seeds = ghostfixture::seeds();
    // Keeps each seed small; 4096 bytes still hold a full 864-byte header and 73 records.
    for (const ghostfixture::Seed& s : seeds)
        EXPECT_LE(s.bytes.size(), 4096u) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("ghost_file"), seeds,
                             {.rewriteVariable = "RC_WRITE_GHOST_FILE_CORPUS", .othersAllowed = true});
}

} // namespace ghost_file_test
