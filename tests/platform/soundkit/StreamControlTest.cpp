// The stream player's controls: output volume, stop, and the status a play reports, with the
// record of every control call and the test hook that ends a play after a number of reads.

#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"

#include <gtest/gtest.h>

namespace {

namespace hooks = soundkit::test;

class StreamControlTest : public ::testing::Test
{
protected:
    void SetUp() override { hooks::reset(); }
    void TearDown() override { hooks::reset(); }
};

} // namespace

TEST_F(StreamControlTest, VolumeStopAndStatusAreKeptAndRecorded)
{
    _adx_talk talk;
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_STOP);
    ADXT_SetOutVol(&talk, -120);
    EXPECT_EQ(ADXT_GetOutVol(&talk), -120);
    ADXT_StartFname(&talk, "song.adx");
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
    ADXT_Stop(&talk);
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_STOP);
    const std::vector<hooks::AdxtCall> calls = hooks::adxtCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].call, hooks::AdxtCallKind::SetOutVol);
    EXPECT_EQ(calls[1].value, -120);
    EXPECT_EQ(calls[2].call, hooks::AdxtCallKind::GetOutVol);
    EXPECT_EQ(calls[4].call, hooks::AdxtCallKind::Stop);
    EXPECT_EQ(calls[5].value, ADXT_STAT_STOP);
    for (const hooks::AdxtCall& c : calls)
        EXPECT_EQ(c.handle, &talk);
}

TEST_F(StreamControlTest, APlayEndsAtTheNthStatusReadWhenAsked)
{
    hooks::setPlayEndAfter(3);
    _adx_talk talk;
    ADXT_StartFnameLp(&talk, "voice.adx");
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYEND);
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYEND);
    // A new start plays again, counting anew; a refused start changes nothing.
    ADXT_StartFname(&talk, "");
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYEND);
    ADXT_StartFname(&talk, "voice2.adx");
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
    hooks::reset();
    ADXT_StartFname(&talk, "voice3.adx");
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING) << "never ends by default";
}

TEST_F(StreamControlTest, ANullPlayerIsIgnored)
{
    ADXT_SetOutVol(nullptr, 5);
    ADXT_Stop(nullptr);
    EXPECT_EQ(ADXT_GetOutVol(nullptr), 0);
    EXPECT_EQ(ADXT_GetStat(nullptr), ADXT_STAT_STOP);
    EXPECT_EQ(hooks::adxtCalls().size(), 4u);
}
