// The kit's cue sheets through their descriptions: loading, plays by name and number, free and
// reserved players, a sheet that plays nothing, the saved image.
#include "media/audio/CACueSheet.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/media/audio/AudioFixture.h"
#include "tools/cuegen/CueGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using soundkit::test::CueCallKind;

// Drives cue sheets from a description stream held in memory and judges them by their return
// values, by the players they hold and by the calls the kit recorded. Each test begins with a
// fresh manager and the same three-cue stream. A load takes players from the manager's pool even
// when the sheet itself is refused, and the sheet's destruction gives them back. Each sheet must
// go before the manager does, which holds here because sheets are locals of the test body and the
// manager falls in TearDown.
class CueSheetAudio : public audiotest::ManagerTest
{
protected:
    void SetUp() override
    {
        audiotest::ManagerTest::SetUp();
        // A cue's number is its position in this list: "shot" is 0, "loop" 1 and "SE:DECIDE" 2.
        // The second value goes into the image, where "shot" lasts two kit steps.
        stream = cuegen::describe({{"shot", 2}, {"loop", 0}, {"SE:DECIDE", 1}});
        ASSERT_FALSE(stream.empty());
    }
    std::string stream;
};

TEST_F(CueSheetAudio, LoadsTheImageRoundedAndPlaysByNameAndNumber)
{
    caCueSheetAudio sheet(manager.get());
    EXPECT_EQ(sheet.getsheetmode(), 0);
    // The result is the number of players taken, here three of the pool's eight, and says nothing
    // about whether the image was accepted. That is why playsSomething is asked separately.
    EXPECT_EQ(sheet.loadMemory(stream.data(), unsigned(stream.size()), 3), 3);
    ASSERT_TRUE(sheet.playsSomething());
    EXPECT_EQ(sheet.cueCount(), 3);
    const auto loads = soundkit::test::cueCalls(CueCallKind::SheetLoad, sheet.sheet);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].value, 64.0) << "20 image bytes handed over as one block of 64";
    EXPECT_EQ(sheet.description->_cuesheetbin.getSize(), 0u) << "the description's image is freed";
    caPlayAudio* p = sheet.players[0];
    EXPECT_EQ(sheet.play(p, "SE:DECIDE"), p);
    soundkit::test::CuePlayerView view;
    ASSERT_TRUE(soundkit::test::cuePlayer(p->handle, &view));
    EXPECT_EQ(view.cue, 2);
    EXPECT_EQ(view.status, CRIAUPLY_STATUS_PLAYING);
    // The successful play above is in the record too, so it is cleared to let the empty check
    // below speak for the two refused plays alone.
    soundkit::test::clearCueCalls();
    EXPECT_EQ(sheet.play(p, "ES:DECIDE"), p) << "an unknown name returns the player";
    // The cues are numbered 0 to 2, so 7 lies outside the sheet.
    EXPECT_EQ(sheet.play(p, 7ul), p) << "as does a cue the sheet lacks";
    EXPECT_TRUE(soundkit::test::cueCalls(CueCallKind::PlayCue).empty()) << "neither reaches the kit";
    EXPECT_EQ(sheet.play("nothing"), nullptr) << "an unknown name takes no free player";
    caPlayAudio* free = sheet.play("loop");
    ASSERT_NE(free, nullptr);
    EXPECT_NE(free, p) << "the busy player is skipped";
    EXPECT_EQ(sheet.play(nullptr, "shot"), nullptr);
}

TEST_F(CueSheetAudio, FreePlayersAreIdleOnes_ReservedOnesNeverAreFree)
{
    caCueSheetAudio sheet(manager.get());
    ASSERT_EQ(sheet.loadMemory(stream.data(), unsigned(stream.size()), 3), 3);
    caPlayAudio* reserved[2];
    EXPECT_EQ(sheet.reserveHandles(2, reserved), 2);
    EXPECT_EQ(reserved[0], sheet.players[0]);
    // Reserved and silent: still never handed out.
    caPlayAudio* p = sheet.getFreeHandle();
    EXPECT_EQ(p, sheet.players[2]);
    sheet.play(p, 0ul); // "shot", two steps
    EXPECT_EQ(sheet.getFreeHandle(), nullptr) << "the only free one is busy";
    manager->exec();
    manager->exec();
    // The old handle is kept because the next getFreeHandle call destroys that kit player and puts
    // another in its place. Reading p->handle afterwards would look up the wrong player in the
    // record.
    const CriAuPlayer ended = p->handle;
    EXPECT_EQ(sheet.getFreeHandle(), p) << "its cue has ended";
    EXPECT_NE(p->handle, nullptr);
    EXPECT_EQ(soundkit::test::cueCalls(CueCallKind::PlayerDestroy, ended).size(), 1u)
        << "an ended kit player is replaced by a fresh one";
    // The array starts uninitialised. With only players[2] left, entry 0 is filled and the null
    // checks show that reserveHandles clears the entries it can't fill.
    caPlayAudio* more[4];
    EXPECT_EQ(sheet.reserveHandles(4, more), 1) << "one left to reserve";
    EXPECT_EQ(more[1], nullptr);
    EXPECT_EQ(more[3], nullptr);
    EXPECT_EQ(sheet.unreserveHandles(2, reserved), 2);
    EXPECT_EQ(sheet.unreserveHandles(2, reserved), 0) << "already released";
}

TEST_F(CueSheetAudio, ABadDescriptionOrImageLeavesASheetThatPlaysNothing)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t failLoads;
    };
    // The third image gives its length of 8 explicitly, since a plain literal would end at its
    // first zero byte. Its count is 0x64, or 100 cues. Three cues make a 20-byte image, 8 bytes of
    // header and 4 per cue, so 100 would need 408 bytes and the padded block has 64. The last case
    // has a good stream and fails only in the kit.
    const Case cases[] = {
        {"no stream", std::string("not a stream at all"), 0},
        {"a refused image", cuegen::describeWithImage({{"shot", 2}}, "CUEQ\x01"), 0},
        {"more cues than the padded image holds", cuegen::describeWithImage({{"shot", 2}}, std::string("QCUE\x64\0\0\0", 8)), 0},
        {"an empty image", cuegen::describeWithImage({{"shot", 2}}, std::string()), 0},
        {"a load the kit fails", stream, 1},
    };
    for (const Case& c : cases) {
        soundkit::test::failNextSheetLoads(c.failLoads);
        // The sheet is destroyed at the end of each round, which returns its two players. Five
        // rounds take ten in total, more than the eight in the pool.
        auto sheet = std::make_unique<caCueSheetAudio>(manager.get());
        EXPECT_EQ(sheet->loadMemory(c.bytes.data(), unsigned(c.bytes.size()), 2), 2)
            << c.name << ": the players are still taken";
        EXPECT_FALSE(sheet->playsSomething()) << c.name;
        soundkit::test::clearCueCalls();
        sheet->play(sheet->players[0], "shot");
        sheet->play(sheet->players[1], 0ul);
        EXPECT_TRUE(soundkit::test::cueCalls(CueCallKind::PlayCue).empty()) << c.name;
    }
    // Clears the hook so that the load below can fail only because of its path.
    soundkit::test::failNextSheetLoads(0);
    caCueSheetAudio missing(manager.get());
    EXPECT_EQ(missing.load("./no/such/sheet.qko", 1), 1);
    EXPECT_FALSE(missing.playsSomething());
}

TEST_F(CueSheetAudio, DestructionReturnsPlayersAndDestroysReservedKitPlayers)
{
    auto sheet = std::make_unique<caCueSheetAudio>(manager.get());
    ASSERT_EQ(sheet->loadMemory(stream.data(), unsigned(stream.size()), 2), 2);
    caPlayAudio* reserved[1];
    sheet->reserveHandles(1, reserved);
    sheet->play(reserved[0], 1ul);
    caPlayAudio* other = sheet->getFreeHandle();
    ASSERT_NE(other, nullptr);
    // Taken before the sheet goes, because its destruction sets this handle to null. The player
    // objects belong to the manager, so reserved[0] and other can still be read afterwards.
    const CriAuPlayer reservedHandle = reserved[0]->handle;
    sheet.reset();
    EXPECT_EQ(soundkit::test::cueCalls(CueCallKind::PlayerDestroy, reservedHandle).size(), 1u);
    EXPECT_EQ(reserved[0]->handle, nullptr);
    EXPECT_EQ(reserved[0]->reserved, 0);
    EXPECT_EQ(reserved[0]->owner, nullptr);
    EXPECT_NE(other->handle, nullptr) << "a free player's kit player stays with the pool";
    EXPECT_EQ(manager->allocHandle(nullptr), &manager->cuePlayers[0]) << "back in the pool";
}

TEST_F(CueSheetAudio, SaveWritesTheImageAndCompareReadsItBack)
{
    caCueSheetAudio sheet(manager.get());
    EXPECT_EQ(sheet.save("/tmp/never.img"), 0) << "nothing loaded";
    // Loading with no players returns 0 and still keeps the image, which is all that save and
    // compare need.
    ASSERT_EQ(sheet.loadMemory(stream.data(), unsigned(stream.size()), 0), 0);
    const std::string path = ::testing::TempDir() + "cue_image.bin";
    ASSERT_EQ(sheet.save(path.c_str()), 1);
    EXPECT_EQ(sheet.compare(path.c_str()), 1);
    // The file is a 4-byte length and then the 20 image bytes without the padding given to the
    // kit.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + 20u);
    {
        // Opening for both reading and writing keeps the existing contents. The block closes the
        // stream, so the changed byte is in the file before compare opens it.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 10 is byte 6 of the image, past the length field, so the length still agrees and
        // only the contents differ.
        f.seekp(10);
        f.put('\x7F');
    }
    EXPECT_EQ(sheet.compare(path.c_str()), 0) << "a changed byte";
    // Twelve bytes leave the length, still saying 20, and 8 bytes of image.
    std::filesystem::resize_file(path, 12);
    EXPECT_EQ(sheet.compare(path.c_str()), 0) << "a file ending before its length";
    EXPECT_EQ(sheet.compare("/no/such/file"), 0);
    std::filesystem::remove(path);
}

} // namespace
