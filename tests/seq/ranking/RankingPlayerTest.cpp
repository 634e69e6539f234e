// The ranking boards on a stepped frame clock, with tables in an in-memory backup and a small
// car database: what each page shows, the dashes of an unreachable network, paging by the
// owner and by the controls, the fetch in its order and its deadline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "player/database/cCarDB.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"
#include "tests/seq/ranking/ScriptedRankingDB.h"

namespace ranking_player_test {

using ranking_test::ScriptedRankingDB;
using Board = cRankingBoard;
using Links = cRankingUpdater::Links;

// Makers with the given numbers of cars; every car listed in `disabled` (maker << 8 | car) is
// switched off.
class SmallCarDB : public cCarDB
{
public:
    // A car id packs the maker in its high byte and the car in its low byte, and both are indices
    // into these vectors. With {3, 13} and {0x0001}, maker 0 gets three cars and maker 1 thirteen,
    // and car 1 of maker 0 is switched off, which leaves 15. The ids are not range-checked, so a
    // test must list only cars it has created.
    SmallCarDB(const std::vector<int>& carsPerMaker, const std::vector<uint16_t>& disabled)
    {
        for (int count : carsPerMaker) {
            sCarMaker maker;
            maker.cars.resize(size_t(count));
            makers.push_back(std::move(maker));
        }
        makerCount = int32_t(makers.size());
        for (uint16_t id : disabled)
            makers[id >> 8].cars[id & 0xFF].carFlags |= cCarData::kFLAG_DISABLED;
    }
    // The constructor has already filled the makers, so there is nothing to load.
    int prepare() override { return 0; }
};

// The link source is a lambda without captures, so it can only read a variable of static storage.
// A test changes this one before it shows the player.
static Links s_links;

class RankingPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ranking_player_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        // The course variant is static and outlives a player, so a test that ran earlier in the
        // process would otherwise decide where this one starts.
        cRankingPlayer::idxCourse = 0;
        s_links = {true, true};
        cRankingUpdater::setLinkSource([] { return s_links; });
        clock = 1000;
        cTimer::advanceFrame(clock);
    }
    void TearDown() override
    {
        // The player goes first, while the timer, the controls, the databases and the system it
        // was working with are still installed.
        player.reset();
        cRankingUpdater::setLinkSource(nullptr);
        cCarDB::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        cRankingPlayer::idxCourse = 0;
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    void useCars(const std::vector<int>& perMaker, const std::vector<uint16_t>& disabled = {})
    {
        cars = std::make_unique<SmallCarDB>(perMaker, disabled);
        cCarDB::_pInstance = cars.get();
    }
    // The clock and the controls are set before the tick, so the tick sees both. `held` counts for
    // this frame alone: calling without it releases the keys.
    void frame(uint32_t held = 0)
    {
        clock += 100;
        cTimer::advanceFrame(clock);
        ui._ulStatus = held;
        player->tick();
    }
    // Needs useCars() first. With UPDATE_NONE three frames are enough to reach STATE_SHOWING with
    // the first board filled. A player left from an earlier call is replaced.
    cRankingPlayer& show(uint32_t flag = cRankingPlayer::UPDATE_NONE)
    {
        player = std::make_unique<cRankingPlayer>();
        player->initialize(flag);
        for (int i = 0; i < 3; ++i)
            frame();
        return *player;
    }
    // One owner's turn, its sweep out and in.
    int32_t turn()
    {
        // The result is that of the request itself, taken before the sweep. The 14 frames are 1400
        // ms, which covers 600 ms out and 600 ms in, so the next turn meets a board at rest.
        const int32_t turned = player->turnOver();
        for (int i = 0; i < 14; ++i)
            frame();
        return turned;
    }
    // One character per row, top to bottom, so that a whole page compares as one string: R for a
    // ranker, x for the dashes of an invalid row, a dot for every other kind.
    std::string rowKinds() const
    {
        std::string kinds;
        for (const Board::Row& row : player->board.rows)
            kinds += row.kind == Board::ROW_RANKER ? 'R' : row.kind == Board::ROW_INVALID ? 'x' : '.';
        return kinds;
    }
    cBackup& backup() { return *machine->getBackup(); }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    std::unique_ptr<SmallCarDB> cars;
    cTimer timer;
    cUi ui;
    // Declared after the objects it works with, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<cRankingPlayer> player;
    uint32_t clock = 0;
};

TEST_F(RankingPlayerTest, WithoutTheNetworkTheNetworkBoardShowsDashesAndTheShopBoardItsTables)
{
    useCars({3, 13}, {0x0001}); // 15 cars that can be shown
    s_links = {false, true};
    cRanker* shopBest = backup().getTenBestRecord(1, 0, 0);
    ASSERT_NE(shopBest, nullptr);
    // The last value is the sum of the three before it, 30000 + 31000 + 32000 = 93000, and comes
    // back below as the total time.
    shopBest->set("SHOPKING", 0x0100, 3, 0, 77, 1136041200u, 30000, 31000, 32000, 93000);
    backup().setTenBestUpdateTime(1, 0, 1136041200u);
    cRankingPlayer& p = show();
    ASSERT_EQ(p.state, cRankingPlayer::STATE_SHOWING);
    EXPECT_EQ(p.carCount, 15);
    // Disabled cars leave no gap: 0x0002 moves up to index 1, and maker 1 begins at index 2, right
    // after the two cars left of maker 0.
    EXPECT_EQ(p.cars[0], 0x0000);
    EXPECT_EQ(p.cars[1], 0x0002) << "a disabled car is left out";
    EXPECT_EQ(p.cars[2], 0x0100);
    // Page 0 is the ten-best table. Page n after it covers list indices (n - 1) * 10 to (n - 1) *
    // 10 + 9, so with 15 cars page 2 has five rows and page 3 none. A place without a car stays
    // empty instead of showing dashes.
    const struct
    {
        int kind, page;
        int kindText;
        const char* rows;
    } pages[] = {
        {0, 0, 0, "xxxxxxxxxx"},
        {0, 1, 1, "xxxxxxxxxx"},
        {0, 2, 1, "xxxxx....."}, // cars 10 to 14 exist
        {0, 3, 1, ".........."},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.page, c.page);
        EXPECT_EQ(p.board.kindText, c.kindText);
        EXPECT_STREQ(p.board.date, "----/--/--");
        EXPECT_EQ(rowKinds(), c.rows);
        // The turn comes after the checks, so the fourth one leaves the last network page and
        // brings up page 0 of the shop board, checked after the loop.
        EXPECT_EQ(turn(), cRankingPlayer::TURN_TURNED);
    }
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.page, 0);
    EXPECT_EQ(p.board.kindText, 2);
    EXPECT_EQ(p.backgroundVariant, 2);
    EXPECT_EQ(rowKinds()[0], 'R');
    EXPECT_STREQ(p.board.rows[0].entry.name, "SHOPKING");
    EXPECT_EQ(p.board.rows[0].entry.totalTime, 93000u);
    EXPECT_EQ(p.shopLatest, int32_t(1136041200));
    EXPECT_STRNE(p.board.date, "----/--/--");
    // Only the shape is compared: a real date is as long as the ten characters of the dashes.
    EXPECT_EQ(std::strlen(p.board.date), 10u);
}

TEST_F(RankingPlayerTest, CarPagesShowTheFirstThirtyCarsOfAtMostThirtyTwo)
{
    // Of these 40 cars the list takes 32: all 20 of maker 0, then 12 of maker 1, so index 31 is
    // car 31 - 20 = 11, or 0x010B.
    useCars({20, 20});
    cRanker* carBest = backup().getCarBestRecordByIndex(0, 0, 0);
    ASSERT_NE(carBest, nullptr);
    // The record lies at index 0 of its table but is expected in the last row of page 3, so the
    // car id in the record decides the row, not its place in the table.
    carBest->set("CARKING", 0x0109, 2, 0, 5, 1136041200u, 1, 2, 3, 6); // car 30 in the list
    cRankingPlayer& p = show();
    EXPECT_EQ(p.carCount, 32);
    EXPECT_EQ(p.cars[31], 0x010B);
    for (int i = 0; i < 3; ++i)
        turn();
    ASSERT_EQ(p.page, 3);
    EXPECT_EQ(p.cars[29], 0x0109);
    // The links are up here, so cars without a record give empty rows and not dashes.
    EXPECT_EQ(rowKinds(), ".........R") << "the last row is car 30 of the list";
    EXPECT_STREQ(p.board.rows[9].entry.name, "CARKING");
}

TEST_F(RankingPlayerTest, ARankerNameIsCutToItsField)
{
    useCars({1});
    cRanker* best = backup().getTenBestRecord(0, 0, 0);
    ASSERT_NE(best, nullptr);
    std::memset(best->name, 'A', sizeof best->name); // no terminator, as a corrupt backup holds
    cRankingPlayer& p = show();
    // The length can only come out right if the board's copy ends inside its own field.
    EXPECT_EQ(std::strlen(p.board.rows[0].entry.name), size_t(cRanker::kNAME_SIZE - 1));
}

TEST_F(RankingPlayerTest, HeldControlsTurnOnePageEverySweepAndWrap)
{
    useCars({1});
    cRankingPlayer& p = show();
    std::vector<int> pages;
    std::vector<int> turnedAt;
    // Turns are 12 frames apart, so 60 frames hold exactly five of them, whichever of the first
    // twelve frames brings the first.
    for (int i = 0; i < 60; ++i) {
        const int before = p.page;
        frame(cUi::KEY_DOWN);
        if (p.page != before) {
            pages.push_back(p.page);
            turnedAt.push_back(i);
        }
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 0, 1}));
    ASSERT_GE(turnedAt.size(), 2u);
    EXPECT_EQ(turnedAt[1] - turnedAt[0], 12) << "600 ms out, 600 ms in, at 100 ms a frame";
    EXPECT_EQ(p.kind, 0) << "the controls stay on the board";
    // Back one page from page 0 wraps to page 3.
    for (int i = 0; i < 100 && p.page != 0; ++i)
        frame(cUi::KEY_DOWN);
    // Page 0 may still be sweeping in. The keys are released until it is ready, so that the single
    // press below is not lost in the sweep.
    for (int i = 0; i < 10 && !p.board.isReady(); ++i)
        frame();
    ASSERT_EQ(p.page, 0);
    ASSERT_TRUE(p.board.isReady());
    // One frame of the key and seven without it: 800 ms is past the sweep out, and a short press
    // must turn exactly one page.
    for (int i = 0; i < 8; ++i)
        frame(i == 0 ? uint32_t(cUi::KEY_UP) : 0u);
    EXPECT_EQ(p.page, 3);
}

TEST_F(RankingPlayerTest, CourseVariantsWrapAndThePictureChangesEveryFourth)
{
    useCars({1});
    cRankingPlayer& p = show();
    // One press and 14 released frames make 1500 ms, longer than a full sweep, so each step starts
    // from a board at rest.
    auto step = [&](uint32_t key) {
        frame(key);
        for (int i = 0; i < 14; ++i)
            frame();
    };
    // The right button steps back, from 0 to the last of the 24 variants, and the left one
    // forward. The picture is the variant divided by four: 23 / 4 gives 5.
    step(cUi::KEY_RIGHT_BUTTON);
    EXPECT_EQ(cRankingPlayer::idxCourse, 23);
    EXPECT_EQ(p.backgroundPicture, 5);
    EXPECT_EQ(p.board.titleText, 23);
    step(cUi::KEY_LEFT_BUTTON);
    EXPECT_EQ(cRankingPlayer::idxCourse, 0);
    EXPECT_EQ(p.backgroundPicture, 0);
    // Indexed by variant; entry 0 is not read, as the loop starts at 1.
    const int32_t pictures[] = {0, 0, 0, 0, 1};
    for (int v = 1; v <= 4; ++v) {
        step(cUi::KEY_LEFT_BUTTON);
        EXPECT_EQ(cRankingPlayer::idxCourse, v);
        EXPECT_EQ(p.backgroundPicture, pictures[v]);
    }
    EXPECT_EQ(cRankingPlayer::courseNumberTbl[7], 0x11000001u) << "course 1, reverse, wet";
}

TEST_F(RankingPlayerTest, VariantTableAndTheNextShowingStartsOneFurther)
{
    // Four entries in a row share the number in the low bits, here 2 for entries 8 to 11, with
    // neither high bit, 0x1000000, 0x10000000, then both.
    const uint32_t expect[4] = {0x2, 0x1000002, 0x10000002, 0x11000002};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cRankingPlayer::courseNumberTbl[8 + i], expect[i]);
    cRankingPlayer::idxCourse = 23;
    useCars({1});
    // It is terminate() that moves the variant on, from 23 round to 0; the showing itself leaves
    // it alone.
    show().terminate();
    EXPECT_EQ(cRankingPlayer::idxCourse, 0);
    show();
    EXPECT_EQ(player->board.titleText, 0);
}

TEST_F(RankingPlayerTest, FetchesInItsOrderThenShows)
{
    cJobThread queue;
    ASSERT_NE(queue.initialize(1), nullptr);
    cJobThread::_pInstance = &queue;
    ScriptedRankingDB database;
    database.queue = &queue;
    cPlayerDB::_pInstance = &database;
    useCars({1});
    // On each side car-best comes before ten-best, the reverse of the bit order a single refresh
    // of all kinds would follow. With no link nothing is requested and the boards still come up.
    const struct
    {
        const char* name;
        Links links;
        std::vector<std::string> order;
    } cases[] = {
        {"both", {true, true}, {"net car-best", "net ten-best", "shop car-best", "shop ten-best"}},
        {"shop only", {false, true}, {"shop car-best", "shop ten-best"}},
        {"neither", {false, false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_links = c.links;
        database.requests.clear();
        player = std::make_unique<cRankingPlayer>();
        player->initialize(cRankingPlayer::UPDATE_FETCH);
        for (int i = 0; i < 200 && player->state != cRankingPlayer::STATE_SHOWING; ++i) {
            // The job runs on a thread of its own, which the stepped clock does not drive, so it
            // needs some real time between frames.
            usleep(1000);
            frame();
        }
        EXPECT_EQ(player->state, cRankingPlayer::STATE_SHOWING);
        EXPECT_EQ(database.requests, c.order);
        player->terminate();
    }
    // A server that never answers: 15 s, then the job is brought to rest and the player ends.
    s_links = {true, false};
    database.answer = ScriptedRankingDB::ANSWER_NEVER;
    player = std::make_unique<cRankingPlayer>();
    player->initialize(cRankingPlayer::UPDATE_FETCH);
    int frames = 0;
    while (player->state != cRankingPlayer::STATE_TERMINATED && frames < 400) {
        usleep(200);
        frame();
        ++frames;
    }
    EXPECT_EQ(player->state, cRankingPlayer::STATE_TERMINATED);
    // 15 s at 100 ms a frame is 150 frames; the other 20 leave 2 s for the stop and the end of the
    // player.
    EXPECT_GE(frames, 150);
    EXPECT_LE(frames, 170);
    EXPECT_FALSE(player->job.isInFlight());
    EXPECT_FALSE(player->board.shown) << "a failed fetch shows no board";
    // The first failure ends the fetch, so the ten-best kind is never requested.
    EXPECT_EQ(database.requests, (std::vector<std::string>{"net car-best"}));
    // The queue and the database are locals of this test, while the player belongs to the fixture
    // and would outlive them.
    player.reset();
}

} // namespace ranking_player_test
