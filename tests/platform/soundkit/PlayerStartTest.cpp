// Starts of the kit's audio-stream and movie players on host files and sector ranges.

#include "platform/soundkit/MoviePlayer.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace hooks = soundkit::test;
using hooks::Player;

class PlayerStartTest : public ::testing::Test
{
protected:
    void SetUp() override { hooks::reset(); }
    void TearDown() override { hooks::reset(); }
};

struct StartCase
{
    const char* name;
    Player player;
    bool range;
    bool loop;
    std::function<void(_adx_talk*, soundkit::MoviePlayer*, const char*, int32_t, int32_t)> start;
};

TEST_F(PlayerStartTest, EveryStartFormRecordsItsCallAndWhatThePlayerPlays)
{
    const StartCase cases[] = {
        {"ADXT_StartFname", Player::Stream, false, false,
         [](_adx_talk* t, soundkit::MoviePlayer*, const char* p, int32_t, int32_t) {
             ADXT_StartFname(t, p);
         }},
        {"ADXT_StartFnameLp", Player::Stream, false, true,
         [](_adx_talk* t, soundkit::MoviePlayer*, const char* p, int32_t, int32_t) {
             ADXT_StartFnameLp(t, p);
         }},
        {"ADXT_StartFnameRange", Player::Stream, true, false,
         [](_adx_talk* t, soundkit::MoviePlayer*, const char* p, int32_t f, int32_t n) {
             ADXT_StartFnameRange(t, p, f, n);
         }},
        {"ADXT_StartFnameRangeLp", Player::Stream, true, true,
         [](_adx_talk* t, soundkit::MoviePlayer*, const char* p, int32_t f, int32_t n) {
             ADXT_StartFnameRangeLp(t, p, f, n);
         }},
        {"mwPlyStartFname", Player::Movie, false, false,
         [](_adx_talk*, soundkit::MoviePlayer* m, const char* p, int32_t, int32_t) {
             mwPlyStartFname(m, p);
         }},
        {"mwPlyStartFnameLp", Player::Movie, false, true,
         [](_adx_talk*, soundkit::MoviePlayer* m, const char* p, int32_t, int32_t) {
             mwPlyStartFnameLp(m, p);
         }},
        {"mwPlyStartFnameRange", Player::Movie, true, false,
         [](_adx_talk*, soundkit::MoviePlayer* m, const char* p, int32_t f, int32_t n) {
             mwPlyStartFnameRange(m, p, f, n);
         }},
        {"mwPlyStartFnameRangeLp", Player::Movie, true, true,
         [](_adx_talk*, soundkit::MoviePlayer* m, const char* p, int32_t f, int32_t n) {
             mwPlyStartFnameRangeLp(m, p, f, n);
         }},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        hooks::clearStartCalls();
        _adx_talk talk;
        soundkit::MoviePlayer movie;
        c.start(&talk, &movie, "./data/DEMO/DEMO.xaf", 120, 37);

        const std::vector<hooks::StartCall> calls = hooks::startCalls();
        ASSERT_EQ(calls.size(), 1u);
        const hooks::StartCall& call = calls[0];
        const bool stream = c.player == Player::Stream;
        EXPECT_EQ(call.player, c.player);
        EXPECT_EQ(call.handle,
                  stream ? static_cast<const void*>(&talk) : static_cast<const void*>(&movie));
        EXPECT_EQ(call.path, "./data/DEMO/DEMO.xaf");
        EXPECT_EQ(call.range, c.range);
        EXPECT_EQ(call.firstSector, c.range ? 120 : 0);
        EXPECT_EQ(call.sectorCount, c.range ? 37 : 0);
        EXPECT_EQ(call.loop, c.loop);
        EXPECT_TRUE(call.accepted);

        const soundkit::PlaySource& source = stream ? talk.source : movie.source;
        EXPECT_EQ(source.path, "./data/DEMO/DEMO.xaf");
        EXPECT_EQ(source.range, c.range);
        EXPECT_EQ(source.firstSector, c.range ? 120 : 0);
        EXPECT_EQ(source.sectorCount, c.range ? 37 : 0);
        EXPECT_EQ(source.loop, c.loop);
        EXPECT_EQ(stream ? talk.starts : movie.starts, 1u);
        // The other player was not touched.
        EXPECT_EQ(stream ? movie.starts : talk.starts, 0u);
    }
}

TEST_F(PlayerStartTest, StartWithBadArgumentsIsRecordedButRefused)
{
    _adx_talk talk;
    soundkit::MoviePlayer movie;
    ADXT_StartFname(&talk, "intro.snd");
    mwPlyStartFnameLp(&movie, "attract.sfd");
    hooks::clearStartCalls();

    struct Case
    {
        const char* name;
        std::function<void()> start;
    } const cases[] = {
        {"null stream player", [] { ADXT_StartFname(nullptr, "a.snd"); }},
        {"null movie player", [] { mwPlyStartFnameRange(nullptr, "a.sfd", 0, 1); }},
        {"null path", [&talk] { ADXT_StartFnameLp(&talk, nullptr); }},
        {"empty path", [&movie] { mwPlyStartFname(&movie, ""); }},
        {"negative first sector", [&talk] { ADXT_StartFnameRange(&talk, "a.snd", -1, 4); }},
        {"negative sector count", [&movie] { mwPlyStartFnameRangeLp(&movie, "a.sfd", 3, -4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
    }
    const std::vector<hooks::StartCall> calls = hooks::startCalls();
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_FALSE(calls[i].accepted) << cases[i].name;
    }
    EXPECT_EQ(calls[0].handle, nullptr);
    EXPECT_EQ(calls[2].path, "");

    // Both players still play what they were started on before.
    EXPECT_EQ(talk.source.path, "intro.snd");
    EXPECT_FALSE(talk.source.loop);
    EXPECT_EQ(talk.starts, 1u);
    EXPECT_EQ(movie.source.path, "attract.sfd");
    EXPECT_TRUE(movie.source.loop);
    EXPECT_EQ(movie.starts, 1u);
}

TEST_F(PlayerStartTest, NewStartReplacesTheSourceAndCallsKeepTheirOrder)
{
    _adx_talk talk;
    ADXT_StartFnameRangeLp(&talk, "COURSE.xaf", 10, 5);
    ADXT_StartFname(&talk, "voice.snd");
    EXPECT_EQ(talk.source.path, "voice.snd");
    EXPECT_FALSE(talk.source.range);
    EXPECT_FALSE(talk.source.loop);
    EXPECT_EQ(talk.source.firstSector, 0);
    EXPECT_EQ(talk.starts, 2u);

    const std::vector<hooks::StartCall> calls = hooks::startCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, "COURSE.xaf");
    EXPECT_EQ(calls[1].path, "voice.snd");

    hooks::reset();
    EXPECT_TRUE(hooks::startCalls().empty());
}

} // namespace
