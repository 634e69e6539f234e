// The archive cue sheet loaded from cuegen's torv4.qko and its archive: the partition, the
// application's reservations, free players by their kit status, plays by name and number, and
// the loads that leave a sheet playing nothing. The movie player on the same sheet.
#include "core/nuvoset/HostFile.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "media/audio/caPlaySFD.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "tests/media/audio/AudioFixture.h"
#include "tools/cuegen/CueGen.h"
#include "tools/moviegen/MovieGen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

namespace hooks = soundkit::test;

class ArchiveSheet : public audiotest::ManagerTest
{
protected:
    void SetUp() override
    {
        audiotest::ManagerTest::SetUp();
        hooks::setManualPacing(true);
        folder = (std::filesystem::temp_directory_path()
                  / ("archive_sheet_" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        names = cuegen::namedCueNames();
        write("torv4.qko", cuegen::describeArchiveSheet(names, "torv4.afs"));
        write("torv4.afs", cuegen::archiveOf(names));
    }
    void TearDown() override
    {
        hooks::setManualPacing(false);
        std::filesystem::remove_all(folder);
        audiotest::ManagerTest::TearDown();
    }
    void write(const std::string& name, const std::string& bytes)
    {
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(nuvo::HostFile::replace((folder + "/" + name).c_str(), bytes.data(),
                                          bytes.size(), false),
                  nuvo::HostFile::RESULT_OK);
    }
    std::string path(const char* name = "torv4.qko") const { return folder + "/" + name; }
    // Pumps and renders until the player's status leaves playing (bounded).
    int32_t playOut(caPlayADX* player, int blocks)
    {
        for (int i = 0; i < blocks; ++i) {
            hooks::waitForTransfers(5000);
            ADXM_ExecMain();
            if (ADXT_GetStat(static_cast<AdxtHandle>(player->handle)) != ADXT_STAT_PLAYING)
                break;
            hooks::renderBlocks(1);
        }
        return ADXT_GetStat(static_cast<AdxtHandle>(player->handle));
    }

    std::string folder;
    std::vector<std::string> names;
};

TEST_F(ArchiveSheet, LoadsItsPartitionAndReservesTheApplicationsPlayersInOrder)
{
    caCueSheetADX sheet(manager.get());
    EXPECT_EQ(sheet.getsheetmode(), 1);
    EXPECT_EQ(sheet.load(path().c_str(), 5, 0), 5);
    EXPECT_EQ(sheet.partition, 0);
    EXPECT_EQ(manager->partitions[0], &sheet);
    EXPECT_EQ(sheet.archivePath(), folder + "/torv4.afs");
    EXPECT_EQ(ADXF_GetPtNumFiles(0), int32_t(names.size()));
    // Every named cue of the game is there.
    for (const char* cue : {"SE:DECIDE", "SE:REV_PAXS", "SONG:RIVAL_LOSE_05", "SONG:TRACK16"})
        EXPECT_GE(sheet.getCueID(cue), 0) << cue;

    caAppAudio audio;
    EXPECT_EQ(sheet.reserveHandles(1, &audio.voicePlayer), 1);
    EXPECT_EQ(sheet.reserveHandles(2, audio.effectPlayers), 2);
    EXPECT_EQ(sheet.reserveHandles(1, &audio.musicPlayer), 1);
    EXPECT_EQ(sheet.reserveHandles(1, &audio.creditPlayer), 1);
    caPlayADX* const order[] = {audio.voicePlayer, audio.effectPlayers[0],
                                audio.effectPlayers[1], audio.musicPlayer, audio.creditPlayer};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(order[i], sheet.streamPlayers[i]) << i;
    caPlayADX* more[2] = {order[0], order[0]};
    EXPECT_EQ(sheet.reserveHandles(2, more), 0) << "all reserved";
    EXPECT_EQ(more[0], nullptr);
    EXPECT_EQ(more[1], nullptr);
    EXPECT_EQ(sheet.getFreeADXHandle(), nullptr) << "reserved players are never free";
    EXPECT_EQ(sheet.play("SE:DECIDE", false), nullptr);

    // The effect index alternates between the pair.
    EXPECT_EQ(audio.nextEffect(), audio.effectPlayers[0]);
    EXPECT_EQ(audio.nextEffect(), audio.effectPlayers[1]);
    EXPECT_EQ(audio.nextEffect(), audio.effectPlayers[0]);

    EXPECT_EQ(sheet.unreserveHandles(5, sheet.streamPlayers), 5);
    EXPECT_EQ(sheet.unreserveHandles(5, sheet.streamPlayers), 0);
}

TEST_F(ArchiveSheet, FreePlayersAreStoppedOrEndedAndNamedCuesEndWithTheirData)
{
    caCueSheetADX sheet(manager.get());
    ASSERT_EQ(sheet.load(path().c_str(), 3, 0), 3);
    caPlayADX* first = sheet.getFreeADXHandle();
    ASSERT_EQ(first, sheet.streamPlayers[0]) << "status 0";
    // A quarter-second effect: 25 blocks of 10 ms, then status 5 at the next pump.
    EXPECT_EQ(sheet.play(first, "SE:DECIDE", false), first);
    hooks::waitForTransfers(5000);
    ADXM_ExecMain();
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(first->handle)), ADXT_STAT_PLAYING);
    EXPECT_EQ(sheet.getFreeADXHandle(), sheet.streamPlayers[1]) << "a playing one is busy";
    EXPECT_EQ(playOut(first, 40), ADXT_STAT_PLAYEND);
    EXPECT_EQ(hooks::blocksRendered() > 0, true);
    EXPECT_EQ(sheet.getFreeADXHandle(), first) << "status 5 is free again";

    // By name on a free player; an unknown name still hands the free player back unstarted.
    caPlayADX* named = sheet.play("SONG:WIN", true);
    ASSERT_EQ(named, first);
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(named->handle)), ADXT_STAT_PLAYING);
    caPlayADX* unknown = sheet.play("SONG:NO_SUCH_SONG", false);
    ASSERT_EQ(unknown, sheet.streamPlayers[1]);
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(unknown->handle)), ADXT_STAT_STOP);
    // By number; a number past the archive plays nothing.
    EXPECT_EQ(sheet.play(sheet.streamPlayers[2], static_cast<unsigned long>(names.size()), false),
              sheet.streamPlayers[2]);
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(sheet.streamPlayers[2]->handle)),
              ADXT_STAT_STOP);
    // A looping song plays on past its length until stopped.
    EXPECT_EQ(playOut(named, 250), ADXT_STAT_PLAYING) << "2 s song, 2.5 s rendered";
    ADXT_Stop(static_cast<AdxtHandle>(named->handle));
}

// The story ending closes when its song ends: played once, the song lasts its 68 s (at its
// quarter rate) and then ends.
TEST_F(ArchiveSheet, TheEndingSongPlaysOnceForSixtyEightSeconds)
{
    caCueSheetADX sheet(manager.get());
    ASSERT_EQ(sheet.load(path().c_str(), 1, 0), 1);
    EXPECT_GE(sheet.getCueID("SONG:ENDING"), 0);
    caPlayADX* song = sheet.play(sheet.streamPlayers[0], "SONG:ENDING", false);
    ASSERT_EQ(song, sheet.streamPlayers[0]);
    EXPECT_EQ(playOut(song, 6780), ADXT_STAT_PLAYING) << "67.8 s rendered";
    EXPECT_EQ(playOut(song, 40), ADXT_STAT_PLAYEND) << "68.2 s rendered";
}

TEST_F(ArchiveSheet, AFailedLoadGivesThePartitionBackAndPlaysNothing)
{
    write("foreign.qko", cuegen::describeArchiveSheet(names, "../torv4.afs"));
    write("nested.qko", cuegen::describeArchiveSheet(names, "SOUND/torv4.afs"));
    write("missing.qko", cuegen::describeArchiveSheet(names, "missing.afs"));
    write("notarchive.qko", cuegen::describeArchiveSheet(names, "torv4.qko"));
    write("long.qko", cuegen::describeArchiveSheet(names, std::string(4100, 'a')));
    const std::string tooLong = folder + "/" + std::string(4096, 'b');
    const struct
    {
        std::string path;
        bool failLoad;
    } cases[] = {{path("foreign.qko"), false}, {path("nested.qko"), false},
                 {path("missing.qko"), false}, {path("notarchive.qko"), false},
                 {path("long.qko"), false},    {path("absent.qko"), false},
                 {tooLong, false},             {path(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 120));
        hooks::failNextPartitionLoads(c.failLoad ? 1 : 0);
        caCueSheetADX sheet(manager.get());
        EXPECT_EQ(sheet.load(c.path.c_str(), 1, 0), 1) << "the players are taken all the same";
        EXPECT_EQ(sheet.partition, -1);
        EXPECT_EQ(manager->partitions[0], nullptr) << "the slot went back";
        caPlayADX* player = sheet.streamPlayers[0];
        EXPECT_EQ(sheet.play(player, "SE:DECIDE", false), player);
        EXPECT_EQ(sheet.play(player, 0ul, false), player);
        EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(player->handle)), ADXT_STAT_STOP);
        player->owner = nullptr; // back to the pool for the next case
    }
}

// The audio thread pumps every 10 ms and the mixer thread renders while the main thread plays,
// pumps, reads statuses and sets volumes, with no lock of the game's: clean under the thread
// sanitizer, and every effect still ends.
TEST_F(ArchiveSheet, MainAndAudioThreadsPumpTogether)
{
    hooks::setManualPacing(false);
    caCueSheetADX sheet(manager.get());
    ASSERT_EQ(sheet.load(path().c_str(), 4, 0), 4);
    caPlayADX** streams = sheet.streamPlayers;
    const char* cues[] = {"SE:DECIDE", "SE:CANCEL", "SE:CURSOR_MOVE", "SE:START"};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            ADXT_SetOutVol(static_cast<AdxtHandle>(streams[i]->handle), -10 * i);
            sheet.play(streams[i], cues[i], false);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int ended = 0;
        while (ended < 4 && std::chrono::steady_clock::now() < deadline) {
            ADXM_ExecMain();
            ended = 0;
            for (int i = 0; i < 4; ++i)
                ended += ADXT_GetStat(static_cast<AdxtHandle>(streams[i]->handle)) == ADXT_STAT_PLAYEND;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(ended, 4) << "round " << round;
    }
    // A stop from the main thread while both threads run.
    sheet.play(streams[0], "SONG:WIN", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ADXT_Stop(static_cast<AdxtHandle>(streams[0]->handle));
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(streams[0]->handle)), ADXT_STAT_STOP);
}

TEST_F(ArchiveSheet, TheMoviePlayerPlaysFilesAndCuesOfItsSheet)
{
    caPlaySFD movie;
    movie.destroy(); // never created: nothing happens
    EXPECT_FALSE(movie.created);
    MwsfdYccPlane planes;
    EXPECT_EQ(movie.getFrameYUV(planes), -1);

    write("bars.sfd", moviegen::barMovie(64, 32, 3, 29970, 8));
    caCueSheetADX sheet(manager.get());
    ASSERT_EQ(sheet.load(path().c_str(), 1, 0), 1);
    movie.cueSheet = &sheet;
    ASSERT_EQ(movie.create(64, 32), 0);
    EXPECT_EQ(movie.record.one, 1);
    EXPECT_EQ(movie.record.bufferBytes, 16000000);
    EXPECT_EQ(movie.record.two, 2);
    EXPECT_EQ(movie.play("SE:NO_SUCH_MOVIE"), -1);
    EXPECT_EQ(movie.playfile(path("absent.sfd").c_str()), -1);
    ASSERT_EQ(movie.playfile(path("bars.sfd").c_str()), 0);
    // 29.97 pictures a second on a 59.94 display: a picture every second update.
    const std::string first = moviegen::barPlanes(64, 32, 0, 8);
    const std::string second = moviegen::barPlanes(64, 32, 1, 8);
    ASSERT_EQ(movie.getFrameYUV(planes), 0);
    EXPECT_EQ(planes.yWidth, 64);
    EXPECT_EQ(planes.uWidth, 32);
    EXPECT_EQ(std::memcmp(planes.y, first.data(), first.size()), 0);
    ASSERT_EQ(movie.getFrameYUV(planes), 0);
    EXPECT_EQ(std::memcmp(planes.y, first.data(), first.size()), 0);
    ASSERT_EQ(movie.getFrameYUV(planes), 0) << "two calls in one frame advance twice";
    EXPECT_EQ(std::memcmp(planes.y, second.data(), second.size()), 0);
    std::vector<unsigned char> bgra(64 * 32 * 4);
    EXPECT_EQ(movie.getFrame(bgra.data(), 64, 32), 0);
    // White bar: Y 235, no colour.
    EXPECT_EQ(bgra[8 * 4 + 0], 235);
    EXPECT_EQ(bgra[8 * 4 + 2], 235);
    EXPECT_EQ(movie.status(), MWE_PLY_STAT_PLAYING);
    movie.destroy();
    EXPECT_FALSE(movie.created);
    EXPECT_EQ(movie.record.work, nullptr);
}

} // namespace
