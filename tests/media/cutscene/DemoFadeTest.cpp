/*
 * Checks the playing of screen fades and shakes from a balloon file, and the replacing of one
 * balloon record while the file is loaded. The tests build file bytes in memory, hand them to
 * create, then move time on with play, which starts a fade or shake when its start frame comes up.
 * The update tests overwrite the fixed part of a record inside the loaded bytes and look at which
 * balloons are laid out anew. Create must have succeeded before update can do anything, and
 * balloons and recordIndex have to stay in step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "media/cutscene/cDemoFade.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using demogen::BalloonChar;
using demogen::DemoBytes;
using demogen::FadeRecord;

// No balloons; the given shakes and fades.
std::vector<uint8_t> balloonFile(const std::vector<std::pair<int32_t, int32_t>>& shakes,
                                 const std::vector<FadeRecord>& fades)
{
    return demogen::balloonFileOf(shakes, fades).b;
}

// Opacity after step k of an n-step fade out is k * 255 / n in whole numbers: for 20 steps that
// gives 12 after the first, 127 after the tenth and 255 after the last. Two steps more than the
// length are taken to show that the end value holds.
TEST(DemoFadeTest, FadeOutReachesOpaqueOnItsLastStepAndStays)
{
    cDemoFadeState fade;
    EXPECT_EQ(fade.getFadeRate(), 255) << "no fade running";
    fade.startOut(20);
    std::vector<int> alphas;
    for (int i = 0; i < 22; ++i) {
        fade.step();
        alphas.push_back(fade.opacity());
    }
    EXPECT_EQ(alphas[0], 255 / 20);
    EXPECT_EQ(alphas[9], 10 * 255 / 20);
    EXPECT_EQ(alphas[19], 255);
    EXPECT_EQ(alphas[21], 255);
    // A length of zero means that no fade is running, while the opacity keeps the value the fade
    // ended on.
    EXPECT_EQ(fade.length, 0);

    // A fade in counts the same fraction down: three quarters of 255 is 191, then 127, 63 and 0,
    // each rounded down.
    fade.startIn(4);
    std::vector<int> in;
    for (int i = 0; i < 4; ++i) {
        fade.step();
        in.push_back(fade.opacity());
    }
    EXPECT_EQ(in, (std::vector<int>{191, 127, 63, 0}));
}

// Both ends of a fade record count, so frames 10 to 29 make 20 steps. The play call that starts
// the fade also takes its first step, which is why the counter already reads 19.
TEST(DemoFadeTest, FadesStartOnTheirStartFrameOnce)
{
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(balloonFile({}, {{10, 29, cDemoFade::kOUT}, {50, 53, cDemoFade::kIN}})));
    bln.play(9);
    EXPECT_EQ(bln.fade.length, 0);
    bln.play(10);
    EXPECT_EQ(bln.fade.length, 20);
    EXPECT_EQ(bln.fade.counter, 19);
    bln.play(10);
    EXPECT_EQ(bln.fade.counter, 18) << "the same frame again starts nothing";
    bln.play(49);
    bln.play(51); // its start frame skipped: the fade in never starts
    // A running fade in has a negative length, so -4 is what frames 50 to 53 would have set.
    EXPECT_NE(bln.fade.length, -4);
}

TEST(DemoFadeTest, ScreenShakesOfTheFile)
{
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(balloonFile({{100, 110}}, {})));
    // The size has to be asserted rather than expected, because the shake is indexed further down.
    ASSERT_EQ(bln.vibrations.size(), 1u);
    bln.play(100);
    bln.play(101);
    EXPECT_FLOAT_EQ(bln.vibrations[0].amplitude, 30.4f);
}

TEST(DemoFadeTest, DamagedFilesHoldNothing)
{
    // One byte short is enough to refuse the whole file, and neither the fade nor the shake that
    // came before the cut is kept.
    std::vector<uint8_t> bad = balloonFile({{1, 2}}, {{1, 2, 1}});
    bad.resize(bad.size() - 1);
    cDemoBalloonFile bln;
    EXPECT_FALSE(bln.create(bad));
    EXPECT_TRUE(bln.fades.empty());
    EXPECT_TRUE(bln.vibrations.empty());
    std::vector<uint8_t> offsets = balloonFile({}, {});
    // Byte 8 is the low byte of the balloon count. With no shakes, fades or balloons the file is
    // just its 12-byte header, so 200 offsets would need 800 bytes that are not there.
    offsets[8] = 200; // 200 balloon offsets in a 12-byte file
    EXPECT_FALSE(bln.create(offsets));
}

// Balloon 0: frames 0-10 at (10, 20), two characters; balloon 1: frames 5-30 at (50, 60), one
// character and a shake of frames 6-8.
std::vector<DemoBytes> twoBalloons()
{
    return {demogen::balloonRecordOf(0, 10, "BLN_A", 10.0f, 20.0f, {{0, 0x3042}, {2, 0x3044}}),
            demogen::balloonRecordOf(5, 30, "BLN_B", 50.0f, 60.0f, {{5, 0x3046}}, 0.0f, 0.0f,
                                     {{6, 8}})};
}

// The fixed part of a record (what an update carries).
std::vector<uint8_t> fixedPart(const DemoBytes& record)
{
    return std::vector<uint8_t>(record.b.begin(), record.b.begin() + cDemoBalloon::kFIXED_BYTES);
}

uint32_t recordAt(const std::vector<uint8_t>& file, uint32_t index)
{
    // The balloon offsets follow the 12-byte header, four bytes each, so entry 1 is at byte 16.
    // Widening the index first keeps the sum from wrapping for large values.
    return nuvo::loadLE<uint32_t>(file.data() + 12 + 4 * size_t(index));
}

TEST(DemoBalloonUpdateTest, TheNewFixedPartIsLaidOutAndTheOthersKeepTheirState)
{
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(demogen::balloonFileOf({}, {}, twoBalloons()).b));
    ASSERT_EQ(bln.balloons.size(), 2u);
    // The address is kept to prove later that this very object survives the update, not an equal
    // one built in its place.
    cDemoBalloon* first = bln.balloons[0].get();
    // Moves the first balloon off frame 0, so that a kept balloon (frame 3) can be told from a new
    // one (frame 0).
    bln.play(3);
    // Frames 40-80 at (300, 400), popping in, picture "BLN_C"; the same character and shake
    // counts, so the characters and the shake after the fixed part are read again.
    const std::vector<uint8_t> moved = fixedPart(demogen::balloonRecordOf(
        40, 80, "BLN_C", 300.0f, 400.0f, {{0, 0}}, 0.0f, 0.0f, {{0, 0}}, 1));
    ASSERT_TRUE(bln.update(1, moved.data()));
    // The offset is read from the loaded bytes, not from the ones the test built, since update
    // writes into the file's own buffer.
    const uint32_t at = recordAt(bln.file, 1);
    EXPECT_EQ(std::memcmp(bln.file.data() + at, moved.data(), moved.size()), 0)
        << "the 172 bytes are written over the record";
    ASSERT_EQ(bln.balloons.size(), 2u);
    EXPECT_EQ(bln.balloons[0].get(), first);
    EXPECT_EQ(first->frame, 3) << "the other balloon is not laid out again";
    cDemoBalloon& b = *bln.balloons[1];
    EXPECT_EQ(b.frame, 0) << "laid out anew";
    EXPECT_EQ(b.getStartFrame(), 40);
    EXPECT_EQ(b.getEndFrame(), 80);
    EXPECT_STREQ(b.pictureName(), "BLN_C");
    ASSERT_EQ(b.chars.size(), 1u);
    EXPECT_EQ(b.charCode(0), 0x3046) << "the characters after the fixed part stay";
    ASSERT_EQ(b.vibrations.size(), 1u);
    EXPECT_EQ(b.vibrations[0].getStartFrame(), 6);
    // A placement is asked for only after the balloon has been run to a frame it covers, here the
    // first of its new range 40 to 80.
    b.execute(40);
    cDemoBalloon::PLACEMENT where{};
    ASSERT_TRUE(b.place(&where));
    EXPECT_FLOAT_EQ(where.x, 300.0f);
    EXPECT_FLOAT_EQ(where.y, 400.0f);
    EXPECT_FLOAT_EQ(where.alpha, 0.6f) << "the first frame of a pop-in";
}

TEST(DemoBalloonUpdateTest, RecordsOutsideTheFileAreRefusedUntouched)
{
    // Record 1's offset is moved to 100 bytes before the end: too short for a fixed part.
    DemoBytes file = demogen::balloonFileOf({}, {}, twoBalloons());
    // Byte 16 is the offset entry of record 1 (12 + 4 * 1). The fixed part takes 172 bytes, so
    // create leaves that balloon out and still accepts the file.
    file.patch(16, file.here() - 100);
    const std::vector<uint8_t> update = fixedPart(twoBalloons()[0]);
    const struct
    {
        const char* name;
        uint32_t index;
    } refused[] = {{"an index past the records", 2},
                   {"a record too near the end", 1},
                   {"an index far past the records", 0xFFFFFFFFu}};
    // A fresh file for each row keeps one refusal from hiding the effects of another. The largest
    // index matters because 12 + 4 * 0xFFFFFFFF comes to 8 in 32 bits, which would land inside the
    // header.
    for (const auto& r : refused) {
        cDemoBalloonFile bln;
        ASSERT_TRUE(bln.create(file.b));
        ASSERT_EQ(bln.balloons.size(), 1u) << r.name;
        EXPECT_FALSE(bln.update(r.index, update.data())) << r.name;
        EXPECT_EQ(bln.file, file.b) << r.name << ": nothing written";
        EXPECT_EQ(bln.balloons.size(), 1u) << r.name;
    }
    cDemoBalloonFile empty;
    EXPECT_FALSE(empty.update(0, update.data())) << "no file";
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(file.b));
    EXPECT_FALSE(bln.update(0, nullptr));
}

TEST(DemoBalloonUpdateTest, ADamagingUpdateLeavesTheBalloonOutAndAMendingOneBringsItBack)
{
    const std::vector<DemoBytes> records = twoBalloons();
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(demogen::balloonFileOf({}, {}, records).b));
    // 1000 characters cannot follow record 0 in the file.
    std::vector<uint8_t> damaging = fixedPart(records[0]);
    // Bytes 8 and 9 are the low half of the character count, low byte first: 0x03E8 is 1000.
    damaging[8] = 0xE8;
    damaging[9] = 0x03;
    // Update still reports success: the bytes were written, and only the balloon made from them is
    // dropped.
    ASSERT_TRUE(bln.update(0, damaging.data()));
    ASSERT_EQ(bln.balloons.size(), 1u);
    // Entry i of recordIndex names the record that balloon i came from. With record 0 out, balloon
    // 0 now belongs to record 1, so a balloon's position must not be taken for its record number.
    EXPECT_EQ(bln.recordIndex, (std::vector<uint32_t>{1}));
    EXPECT_EQ(bln.balloons[0]->getStartFrame(), 5);
    // Whole again, it goes back before balloon 1, in record order.
    const std::vector<uint8_t> mending =
        fixedPart(demogen::balloonRecordOf(2, 12, "BLN_A", 10.0f, 20.0f, {{0, 0}, {0, 0}}));
    ASSERT_TRUE(bln.update(0, mending.data()));
    ASSERT_EQ(bln.balloons.size(), 2u);
    EXPECT_EQ(bln.recordIndex, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(bln.balloons[0]->getStartFrame(), 2);
    EXPECT_EQ(bln.balloons[0]->chars.size(), 2u);
    EXPECT_EQ(bln.balloons[1]->getStartFrame(), 5);
}

TEST(DemoBalloonUpdateTest, BalloonsSharingTheRecordAreAllLaidOutAgain)
{
    // Records 0 and 1 at the same offset, without characters; the bytes after it are the
    // original record 1's.
    DemoBytes file = demogen::balloonFileOf(
        {}, {}, {demogen::balloonRecordOf(0, 10, "BLN_A", 10.0f, 20.0f), twoBalloons()[1]});
    // Entry 1 now points at record 0, so two balloons share one set of bytes and an update through
    // either index changes both.
    file.patch(16, recordAt(file.b, 0));
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(file.b));
    ASSERT_EQ(bln.balloons.size(), 2u);
    // Two characters now: a balloon still laid out for none would read them at its next draw.
    const std::vector<uint8_t> update =
        fixedPart(demogen::balloonRecordOf(0, 10, "BLN_A", 10.0f, 20.0f, {{0, 0}, {0, 0}}));
    // Both balloons find room for two characters because the old record 1 still lies behind the
    // shared one.
    ASSERT_TRUE(bln.update(1, update.data()));
    ASSERT_EQ(bln.balloons.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(bln.balloons[i]->chars.size(), 2u) << "balloon " << i;
}

} // namespace
