// The sound kit's players started on file-system paths: host files by name, archive entries as
// the sector range of the file that holds them, and the looping starts that hand over the
// caller's own buffer.
#include "FileSystemFixture.h"

#include <cstring>

#include "platform/soundkit/MoviePlayer.h"
#include "platform/soundkit/adx_talk.h"

namespace ostrel_test {
namespace {

using soundkit::test::Player;
using soundkit::test::StartCall;

class SoundKitPlaybackTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        image = buildImage(xafgen::standardSpec(xafgen::ByteOrder::Little));
        archivePath = folder.writeArchive("DEMO.xaf", image);
        soundkit::test::clearStartCalls();
    }

    StartCall lastCall() const
    {
        const std::vector<StartCall> calls = soundkit::test::startCalls();
        return calls.empty() ? StartCall{} : calls.back();
    }

    xafgen::Image image;
    std::string archivePath;
};

TEST_F(SoundKitPlaybackTest, ArchiveEntryPlaysItsSectorRange)
{
    mount(archivePath, "DEMO");
    _adx_talk talk;
    ASSERT_TRUE(manager->ADXT_StartFname(&talk, "DEMO:DEMO/intro/clip.adx"));
    StartCall call = lastCall();
    EXPECT_EQ(call.player, Player::Stream);
    EXPECT_TRUE(call.range);
    EXPECT_FALSE(call.loop);
    EXPECT_EQ(call.path, archivePath);
    EXPECT_EQ(call.firstSector,
              static_cast<int32_t>(image.find("DEMO/intro/clip.adx")->firstSector));
    EXPECT_EQ(call.sectorCount, 3) << "5000 bytes in whole sectors";
    EXPECT_TRUE(call.accepted);

    // An entry of sub-volume "c" plays from that file.
    soundkit::MoviePlayer movie;
    ASSERT_TRUE(manager->mwPlyStartFname(&movie, "DEMO:COURSE/c01/path.dat"));
    call = lastCall();
    EXPECT_EQ(call.player, Player::Movie);
    EXPECT_EQ(call.path, folder.at("DEMOc.xaf"));
    EXPECT_EQ(call.sectorCount, 2);
    EXPECT_EQ(movie.starts, 1u);

    char looping[64] = "DEMO:DEMO/intro/clip.adx";
    ASSERT_TRUE(manager->mwPlyStartFnameLp(&movie, looping));
    call = lastCall();
    EXPECT_TRUE(call.loop);
    EXPECT_TRUE(call.range);
}

TEST_F(SoundKitPlaybackTest, FailsWithoutTheVolumeOrTheEntry)
{
    _adx_talk talk;
    EXPECT_FALSE(manager->ADXT_StartFname(&talk, "DEMO:DEMO/intro/clip.adx")) << "no volume DEMO";
    mount(archivePath, "DEMO");
    EXPECT_FALSE(manager->ADXT_StartFname(&talk, "DEMO:DEMO/intro/missing.adx"));
    EXPECT_FALSE(manager->ADXT_StartFname(&talk, "MFS:x"));
    // Compressed data would reach the player as it is stored.
    EXPECT_FALSE(manager->ADXT_StartFname(&talk, "DEMO:DEMO/intro/voice.lzw"));
    EXPECT_TRUE(soundkit::test::startCalls().empty());
}

TEST_F(SoundKitPlaybackTest, HostFilesPlayByName)
{
    std::string const host = folder.write("music.adx", pattern(100));
    _adx_talk talk;
    ASSERT_TRUE(manager->ADXT_StartFname(&talk, ("ISO:" + host).c_str()));
    StartCall call = lastCall();
    EXPECT_FALSE(call.range);
    EXPECT_EQ(call.path, host);
    EXPECT_EQ(talk.starts, 1u);
}

TEST_F(SoundKitPlaybackTest, LoopingStartsHandOverTheCallersBuffer)
{
    std::string const host = folder.write("loop.adx", pattern(100));
    _adx_talk talk;

    // Without a volume prefix the buffer itself is handed over, holding the path within.
    std::vector<char> plain(host.begin(), host.end());
    plain.push_back('\0');
    ASSERT_TRUE(manager->ADXT_StartFnameLp(&talk, plain.data()));
    EXPECT_STREQ(plain.data(), host.c_str());
    EXPECT_EQ(talk.source.path, host);
    EXPECT_TRUE(talk.source.loop);

    // With a prefix the buffer is rewritten "volume:path" and the kit gets the part behind it.
    std::string const named = "ISO:" + host;
    std::vector<char> buffer(named.begin(), named.end());
    buffer.push_back('\0');
    ASSERT_TRUE(manager->ADXT_StartFnameLp(&talk, buffer.data()));
    EXPECT_STREQ(buffer.data(), named.c_str());
    const StartCall call = lastCall();
    EXPECT_EQ(call.path, host);
    EXPECT_TRUE(call.loop);
    EXPECT_FALSE(manager->ADXT_StartFnameLp(&talk, nullptr));
}

} // namespace
} // namespace ostrel_test
