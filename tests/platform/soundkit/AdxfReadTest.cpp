// Background reads of the kit's sector file system: progress only through the main server,
// delayed and failed completion, zero-filled tails, stopping and closing during a read.

#include "SoundKitFixture.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace soundkit_test {
namespace {

using ReadTest = SoundKitTest;
namespace hooks = soundkit::test;

// The fill is not zero, so a byte the kit never wrote can be told from one it filled with zero
// behind a file's end.
constexpr uint8_t kUntouched = 0xCD;

// Each test fills its buffer afresh through this. A new result also serves as the picture of an
// unwritten buffer, to compare a whole buffer against after a failed or refused read.
std::vector<uint8_t> sectorsBuffer(size_t sectors)
{
    return std::vector<uint8_t>(sectors * kSector, kUntouched);
}

// Splits a read into its two halves: the worker fills the buffer by itself, while status, sector
// count and position move only inside ADXM_ExecMain.
TEST_F(ReadTest, ReadRunsInTheBackgroundAndEndsOnlyWhenPumped)
{
    // More sectors than the worker reads in one step.
    const size_t sectors = 100;
    Handle file(ADXF_Open(folder.write("bg.bin", sectors * kSector).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(sectors);

    // The return value is the number of sectors accepted, not the number already transferred.
    ASSERT_EQ(ADXF_ReadNw(file.get(), static_cast<int32_t>(sectors), buffer.data()),
              static_cast<int32_t>(sectors));
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
    EXPECT_EQ(hooks::readsInFlight(), 1);

    // The worker transfers without anyone pumping...
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    // Compares the buffer with the file's sectors from 0 on. No pump has run yet, so the data can
    // only have come from the worker.
    EXPECT_TRUE(holdsSectors(buffer, 0, sectors, sectors * kSector));
    // ...but the handle reports nothing until the main server runs.
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
    // Count and position still stand at zero although the data is complete, so a caller must not
    // take them for the worker's real progress between two pumps.
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 0);
    EXPECT_EQ(ADXF_Tell(file.get()), 0);

    // One pump is enough here because the transfers are finished and no completion delay was set.
    ADXM_ExecMain();
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READEND);
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), static_cast<int32_t>(sectors));
    EXPECT_EQ(ADXF_Tell(file.get()), static_cast<int32_t>(sectors));
    // The read stays in flight until the pump has ended it, not merely until its last byte has
    // arrived.
    EXPECT_EQ(hooks::readsInFlight(), 0);
    EXPECT_EQ(hooks::readsStarted(), 1u);
}

// Reads a range in three steps without seeking, then seeks back. Positions count from the start of
// the range, while the data comes from the host file's sectors.
TEST_F(ReadTest, ConsecutiveReadsContinueFromThePosition)
{
    const size_t fileBytes = 9 * kSector;
    // The range starts at host sector 2 and is 6 sectors long, so it covers sectors 2 to 7 of 9
    // and leaves some of the file outside on both sides.
    Handle file(ADXF_OpenRange(folder.write("seq.bin", fileBytes).c_str(), nullptr, 2, 6));
    ASSERT_TRUE(file);
    // Positions 0, 2 and 4 in the range stand for host sectors 2, 4 and 6. Nothing seeks between
    // the rounds, so each one depends on the previous read having moved the position by 2.
    for (size_t first : {0u, 2u, 4u}) {
        SCOPED_TRACE(first);
        std::vector<uint8_t> buffer = sectorsBuffer(2);
        ASSERT_EQ(ADXF_ReadNw(file.get(), 2, buffer.data()), 2);
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 2);
        EXPECT_TRUE(holdsSectors(buffer, 2 + first, 2, fileBytes));
    }
    EXPECT_EQ(ADXF_Tell(file.get()), 6);

    // A seek back reads the range's sectors again, from the host file's sector 2 + 3.
    EXPECT_EQ(ADXF_Seek(file.get(), 3, ADXF_SEEK_SET), 3);
    std::vector<uint8_t> buffer = sectorsBuffer(1);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), 1);
    ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
    EXPECT_TRUE(holdsSectors(buffer, 5, 1, fileBytes));
}

// A completion delay of n keeps a fully transferred read in the reading status for n pumps, and
// pump n + 1 ends it.
TEST_F(ReadTest, CompletionDelayHoldsTheEndForThatManyPumps)
{
    Handle file(ADXF_Open(folder.write("delay.bin", 4 * kSector).c_str(), nullptr));
    ASSERT_TRUE(file);
    for (uint32_t delay : {0u, 1u, 3u}) {
        SCOPED_TRACE(delay);
        // Must come before the read, since a read keeps the delay that was set when it started.
        hooks::setCompletionDelay(delay);
        // The round before left the position at the end of the file, where a read of 4 sectors
        // would be refused with ADXF_ERR_RANGE.
        ASSERT_EQ(ADXF_Seek(file.get(), 0, ADXF_SEEK_SET), 0);
        std::vector<uint8_t> buffer = sectorsBuffer(4);
        ASSERT_EQ(ADXF_ReadNw(file.get(), 4, buffer.data()), 4);
        // Waiting first makes the pump count exact. Otherwise a pump could come while the worker
        // is still transferring, and the number needed would depend on its speed.
        ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
        // With a delay of 3, pumps 1 to 3 leave the status at reading and the pump after the loop
        // ends it. With 0 the loop is skipped and the first pump ends the read.
        for (uint32_t pump = 0; pump < delay; ++pump) {
            ADXM_ExecMain();
            EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING) << "ended at pump " << pump + 1;
            // Progress is published while the end is held back.
            EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 4);
        }
        ADXM_ExecMain();
        EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READEND);
        EXPECT_TRUE(holdsSectors(buffer, 0, 4, 4 * kSector));
    }
}

TEST_F(ReadTest, CompletionDelayAppliesToReadsStartedAfterIt)
{
    Handle file(ADXF_Open(folder.write("later.bin", 2 * kSector).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(1);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), 1);
    // Set while the first read is already under way. That read must still end at its first pump
    // instead of waiting 50 more.
    hooks::setCompletionDelay(50);
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    ADXM_ExecMain();
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READEND);

    // Reads the file's second sector without a seek. This read starts under the delay of 50, so a
    // single pump leaves it running although its data has arrived.
    ASSERT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), 1);
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    ADXM_ExecMain();
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
}

// Failure shows only after a pump, as success does, and leaves position, count and buffer as they
// were, so the same sectors can simply be asked for again.
TEST_F(ReadTest, InjectedErrorEndsTheReadAndTheNextReadRecovers)
{
    const size_t fileBytes = 6 * kSector;
    Handle file(ADXF_Open(folder.write("error.bin", fileBytes).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(3);

    // Each failing read uses up one injected error: the two rounds below take both, and the read
    // after the stop goes through.
    hooks::injectReadErrors(2);
    // First error, then a new read straight from the error status: fails again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The read is accepted and returns its full count even though it will fail. In the second
        // round it is also accepted straight from the error status, with no stop between.
        ASSERT_EQ(ADXF_ReadNw(file.get(), 3, buffer.data()), 3);
        EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
        EXPECT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_ERROR);
        EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 0);
        EXPECT_EQ(ADXF_Tell(file.get()), 0);
        EXPECT_EQ(buffer, sectorsBuffer(3)) << "a failed read wrote into the buffer";
    }

    // Recovery the way a caller does it: stop, then read again.
    EXPECT_EQ(ADXF_Stop(file.get()), ADXF_ERR_OK);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 3, buffer.data()), 3);
    EXPECT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 3);
    EXPECT_TRUE(holdsSectors(buffer, 0, 3, fileBytes));
    // Failed reads count as started too: two failures and one success make 3.
    EXPECT_EQ(hooks::readsStarted(), 3u);
}

TEST_F(ReadTest, FileThatShrankUnderTheHandleEndsInError)
{
    std::string const path = folder.write("shrink.bin", 4 * kSector);
    Handle file(ADXF_Open(path.c_str(), nullptr));
    ASSERT_TRUE(file);
    // The cut comes after the open, so the handle still goes by 4 sectors and accepts the whole
    // read below. The shortage is noticed only during the transfer.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kSector)), 0);

    std::vector<uint8_t> buffer = sectorsBuffer(4);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 4, buffer.data()), 4);
    EXPECT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_ERROR);
    // The sector still on the medium is not mistaken for a partial last sector.
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 0);
}

// One file size and read request, with the number of sectors the kit should deliver for it.
struct TailCase
{
    const char* name;
    size_t fileBytes;
    int32_t first; // range start, or -1 for the whole file
    // Length of the range in sectors; not used when first is -1.
    int32_t count;
    int32_t read;     // sectors asked for
    // The smaller of the sectors asked for and those left, where a partial last sector counts as a
    // whole one.
    int32_t expected; // sectors read
};

// A file's size is rounded up to whole sectors: the partial one is delivered in full with zeros
// behind its data, and a request beyond it is shortened rather than refused.
TEST_F(ReadTest, PartialLastSectorReadsZeroFilledAndNothingBeyondIsWritten)
{
    // With 2 * kSector + 5 bytes the file has 3 sectors, so asking for 5 returns 3. The range case
    // has a file of 4 sectors and takes sectors 2 and 3, the last holding a single byte.
    const TailCase cases[] = {
        {"a single partial sector", 1000, -1, 0, 1, 1},
        {"a partial sector after whole ones", 2 * kSector + 1000, -1, 0, 3, 3},
        {"a range ending in the partial sector", 3 * kSector + 1, 2, 2, 2, 2},
        {"more sectors asked than the file has", 2 * kSector + 5, -1, 0, 5, 3},
        {"whole sectors only, asked for more", 2 * kSector, -1, 0, 4, 2},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = folder.write("tail.bin", c.fileBytes);
        Handle file(c.first < 0 ? ADXF_Open(path.c_str(), nullptr)
                                : ADXF_OpenRange(path.c_str(), nullptr, c.first, c.count));
        ASSERT_TRUE(file);
        std::vector<uint8_t> buffer = sectorsBuffer(static_cast<size_t>(c.read));
        // The shortened count is known at once from the return value, before any data has arrived.
        ASSERT_EQ(ADXF_ReadNw(file.get(), c.read, buffer.data()), c.expected);
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_EQ(ADXF_GetNumReadSct(file.get()), c.expected);
        EXPECT_EQ(ADXF_Tell(file.get()), c.expected);
        // The check needs the host file's sector, so a range's start is put in here, while the
        // handle's own position began at 0.
        const size_t first = c.first < 0 ? 0 : static_cast<size_t>(c.first);
        EXPECT_TRUE(holdsSectors(buffer, first, static_cast<size_t>(c.expected), c.fileBytes));
        // Starts behind the last sector delivered, not behind the file's last byte. When 5 sectors
        // are asked and 3 read, the last 2 sectors of the buffer must keep their fill, so the
        // zeros stop at the sector's end.
        for (size_t i = static_cast<size_t>(c.expected) * kSector; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], kUntouched)
                << "byte " << i << " behind the sectors read was written";
        }
    }
}

// At the end of the file a request for one sector is refused, but a request for none is accepted
// and passes through the usual statuses.
TEST_F(ReadTest, ReadAtTheEndIsRefusedAndAnEmptyReadEndsAtTheNextPump)
{
    Handle file(ADXF_Open(folder.write("end.bin", 2 * kSector).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(2);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 2, buffer.data()), 2);
    ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);

    // The refusal leaves everything from the previous read standing: its end status, its count of
    // 2 and the number of reads started.
    EXPECT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), ADXF_ERR_RANGE);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READEND) << "a refused read changed the status";
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 2);
    EXPECT_EQ(hooks::readsStarted(), 1u);

    // A read of no sectors is still a real read: it shows as reading until a pump ends it, and it
    // resets the count to 0 while the position stays at 2.
    ASSERT_EQ(ADXF_ReadNw(file.get(), 0, buffer.data()), 0);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
    EXPECT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
    EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 0);
    EXPECT_EQ(ADXF_Tell(file.get()), 2);

    // An empty file opens normally but has no sector to give, so its first read is already at the
    // end. The status remains at stop because no read was ever started.
    Handle empty(ADXF_Open(folder.write("empty.bin", 0).c_str(), nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(ADXF_ReadNw(empty.get(), 1, buffer.data()), ADXF_ERR_RANGE);
    EXPECT_EQ(ADXF_GetStat(empty.get()), ADXF_STAT_STOP);
}

TEST_F(ReadTest, BadReadArgumentsAndABusyHandleAreRefused)
{
    const size_t fileBytes = 4 * kSector;
    Handle file(ADXF_Open(folder.write("busy.bin", fileBytes).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(4);
    // Both bad arguments are turned down before a read starts, so the status stays at stop.
    EXPECT_EQ(ADXF_ReadNw(file.get(), 1, nullptr), ADXF_ERR_PARAM);
    EXPECT_EQ(ADXF_ReadNw(file.get(), -1, buffer.data()), ADXF_ERR_PARAM);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);

    // Hold the read open so that it is certainly still running below.
    hooks::setCompletionDelay(1000);
    ASSERT_EQ(ADXF_ReadNw(file.get(), 4, buffer.data()), 4);
    // A buffer of its own for the refused read, so that a write by it cannot be confused with the
    // running read's data.
    std::vector<uint8_t> other = sectorsBuffer(4);
    // While a read runs, the handle takes neither a second read nor a seek, and neither attempt
    // changes the position or the count of reads started.
    EXPECT_EQ(ADXF_ReadNw(file.get(), 1, other.data()), ADXF_ERR_BUSY);
    EXPECT_EQ(ADXF_Seek(file.get(), 1, ADXF_SEEK_SET), ADXF_ERR_BUSY);
    EXPECT_EQ(ADXF_Tell(file.get()), 0);
    EXPECT_EQ(hooks::readsStarted(), 1u);
    EXPECT_EQ(hooks::readsInFlight(), 1);

    // The delay holds back only the end of the read, not its transfer. After this wait the worker
    // is done and both buffers can be compared.
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    EXPECT_EQ(other, sectorsBuffer(4)) << "the refused read wrote into its buffer";
    EXPECT_TRUE(holdsSectors(buffer, 0, 4, fileBytes))
        << "the refused read disturbed the running one";
    // Ends the read that the delay would otherwise keep open for many more pumps.
    EXPECT_EQ(ADXF_Stop(file.get()), ADXF_ERR_OK);
}

// A file large enough that the worker is still busy with it when the test stops it.
constexpr size_t kLargeSectors = 2048;

// ADXF_Stop takes effect without a pump: on return the status is stop, the read is no longer in
// flight, and the buffer belongs to the caller again.
TEST_F(ReadTest, StopDuringAReadReturnsAtOnceAndTheBufferIsNotWrittenAgain)
{
    const size_t fileBytes = kLargeSectors * kSector;
    Handle file(ADXF_Open(folder.write("stop.bin", fileBytes).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(kLargeSectors);
    hooks::setCompletionDelay(1000);
    ASSERT_EQ(ADXF_ReadNw(file.get(), static_cast<int32_t>(kLargeSectors), buffer.data()),
              static_cast<int32_t>(kLargeSectors));

    EXPECT_EQ(ADXF_Stop(file.get()), ADXF_ERR_OK);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
    // How far the worker got depends on its speed, so any value from 0 to the whole file is right.
    // What must hold is that position and data agree with it.
    const int32_t done = ADXF_GetNumReadSct(file.get());
    ASSERT_GE(done, 0);
    ASSERT_LE(done, static_cast<int32_t>(kLargeSectors));
    EXPECT_EQ(ADXF_Tell(file.get()), done)
        << "the position does not follow the sectors transferred";
    EXPECT_EQ(hooks::readsInFlight(), 0);

    // Copied straight after the stop, then compared once the worker is idle and a pump has run, so
    // a chunk written late would show as a difference.
    const std::vector<uint8_t> atStop = buffer;
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    ADXM_ExecMain();
    EXPECT_EQ(buffer, atStop) << "the buffer was written after the stop";
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
    EXPECT_TRUE(holdsSectors(buffer, 0, static_cast<size_t>(done), fileBytes));

    // The next read carries on from where the stopped one got to.
    if (done < static_cast<int32_t>(kLargeSectors)) {
        // The delay is taken back first, as the next read would otherwise stay open for 1000
        // pumps. The branch is skipped when the whole file was transferred, since nothing is left
        // to read then.
        hooks::setCompletionDelay(0);
        std::vector<uint8_t> next = sectorsBuffer(1);
        ASSERT_EQ(ADXF_ReadNw(file.get(), 1, next.data()), 1);
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_TRUE(holdsSectors(next, static_cast<size_t>(done), 1, fileBytes));
    }
}

TEST_F(ReadTest, StopPartWayKeepsWhatWasTransferredAndMovesThePositionPastIt)
{
    // A held medium: two chunks go through, then the worker waits, so the stop certainly
    // catches the read part way however slowly this thread runs.
    const size_t sectors = 256;
    const size_t fileBytes = sectors * kSector;
    std::string const path = folder.write("partway.bin", fileBytes);
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "ADXF_Stop" : "ADXF_StopNw");
        // Set before the read starts and renewed in each round, because the round before lifted
        // the limit.
        hooks::setChunkBudget(2);
        Handle file(ADXF_Open(path.c_str(), nullptr));
        ASSERT_TRUE(file);
        std::vector<uint8_t> buffer = sectorsBuffer(sectors);
        ASSERT_EQ(ADXF_ReadNw(file.get(), static_cast<int32_t>(sectors), buffer.data()),
                  static_cast<int32_t>(sectors));

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // Progress appears only through pumps, so the loop has to pump while it waits. The
        // deadline turns missing progress into a failed check instead of an endless loop.
        while (ADXF_GetNumReadSct(file.get()) == 0 && std::chrono::steady_clock::now() < deadline) {
            ADXM_ExecMain();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_GT(ADXF_GetNumReadSct(file.get()), 0) << "no progress was published while reading";
        // ADXF_Stop is complete when it returns; ADXF_StopNw needs one more pump before the status
        // changes.
        if (wait) {
            ADXF_Stop(file.get());
        } else {
            ADXF_StopNw(file.get());
            ADXM_ExecMain();
        }
        ASSERT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
        const int32_t done = ADXF_GetNumReadSct(file.get());
        // Holds only while two chunks are fewer than 256 sectors. A larger chunk size in the kit
        // would call for a larger file here.
        EXPECT_LT(done, static_cast<int32_t>(sectors));
        EXPECT_EQ(ADXF_Tell(file.get()), done);
        ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
        EXPECT_TRUE(holdsSectors(buffer, 0, static_cast<size_t>(done), fileBytes));
        // Nothing may have been transferred beyond the count. Otherwise a caller continuing at the
        // position would find its buffer already changed behind it.
        for (size_t i = static_cast<size_t>(done) * kSector; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], kUntouched)
                << "byte " << i << " behind the counted sectors was written";
        }

        // Lifts the limit so that the worker can serve the next read, which must continue at the
        // sector where the stopped one left off.
        hooks::setChunkBudget(-1);
        std::vector<uint8_t> next = sectorsBuffer(1);
        ASSERT_EQ(ADXF_ReadNw(file.get(), 1, next.data()), 1);
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_TRUE(holdsSectors(next, static_cast<size_t>(done), 1, fileBytes));
    }
}

// ADXF_StopNw only asks for the stop. The worker lets go of the buffer at once, but the handle
// stays busy until the next pump.
TEST_F(ReadTest, StopNwEndsTheReadAtTheNextPump)
{
    const size_t fileBytes = kLargeSectors * kSector;
    Handle file(ADXF_Open(folder.write("stopnw.bin", fileBytes).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(kLargeSectors);
    ASSERT_EQ(ADXF_ReadNw(file.get(), static_cast<int32_t>(kLargeSectors), buffer.data()),
              static_cast<int32_t>(kLargeSectors));

    EXPECT_EQ(ADXF_StopNw(file.get()), ADXF_ERR_OK);
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_READING);
    // Taken before the pump on purpose: the buffer must already be left alone from the moment
    // ADXF_StopNw returns, not only from the change of status.
    const std::vector<uint8_t> atStop = buffer;
    // The stop is still pending, so a new read is refused as if the old one were running.
    EXPECT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), ADXF_ERR_BUSY);

    ADXM_ExecMain();
    // The pump reports stop and not a normal end, however much the worker had transferred by then.
    EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
    const int32_t done = ADXF_GetNumReadSct(file.get());
    EXPECT_EQ(ADXF_Tell(file.get()), done);
    ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
    EXPECT_EQ(buffer, atStop) << "the buffer was written after the stop was asked for";
}

// With no read running there is nothing to wait for, so both kinds of stop change the status at
// once, without a pump, and keep position and count.
TEST_F(ReadTest, StopOnAnEndedReadOnlyResetsTheStatus)
{
    Handle file(ADXF_Open(folder.write("ended.bin", 2 * kSector).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer = sectorsBuffer(1);
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "ADXF_Stop" : "ADXF_StopNw");
        // Puts each round back to the first sector, so that the position of 1 checked below means
        // the same in both.
        ASSERT_EQ(ADXF_Seek(file.get(), 0, ADXF_SEEK_SET), 0);
        ASSERT_EQ(ADXF_ReadNw(file.get(), 1, buffer.data()), 1);
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_EQ(wait ? ADXF_Stop(file.get()) : ADXF_StopNw(file.get()), ADXF_ERR_OK);
        EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
        EXPECT_EQ(ADXF_Tell(file.get()), 1);
        EXPECT_EQ(ADXF_GetNumReadSct(file.get()), 1);
    }
}

TEST_F(ReadTest, CloseDuringAReadLetsGoOfTheBuffer)
{
    std::string const path = folder.write("closing.bin", kLargeSectors * kSector);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A bare handle, because the test closes it itself and goes on to query it afterwards.
        AdxfHandle file = ADXF_Open(path.c_str(), nullptr);
        ASSERT_NE(file, nullptr);
        {
            // Freed right after the close: a late write would be a use after free.
            std::vector<uint8_t> buffer = sectorsBuffer(kLargeSectors);
            ASSERT_EQ(ADXF_ReadNw(file, static_cast<int32_t>(kLargeSectors), buffer.data()),
                      static_cast<int32_t>(kLargeSectors));
            ADXF_Close(file);
            // The buffer is still alive here, so a late write shows as a difference from this copy
            // even without a memory checker.
            const std::vector<uint8_t> atClose = buffer;
            ASSERT_TRUE(hooks::waitForTransfers(kWaitMs));
            EXPECT_EQ(buffer, atClose) << "the buffer was written after the close";
        }
        // A closed handle is answered with the invalid status, and its read no longer counts as in
        // flight.
        EXPECT_EQ(ADXF_GetStat(file), ADXF_STAT_INVALID);
        EXPECT_EQ(hooks::readsInFlight(), 0);
    }
}

TEST_F(ReadTest, ReadsOfSeveralHandlesEachGetTheirOwnSectors)
{
    // 40 whole sectors and 7 bytes make 41 sectors. The first handle takes 0 to 19, the second 20
    // to 40 including the partial one.
    const size_t fileBytes = 40 * kSector + 7;
    std::string const path = folder.write("many.bin", fileBytes);
    Handle a(ADXF_OpenRange(path.c_str(), nullptr, 0, 20));
    Handle b(ADXF_OpenRange(path.c_str(), nullptr, 20, 21));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    std::vector<uint8_t> bufferA = sectorsBuffer(20);
    std::vector<uint8_t> bufferB = sectorsBuffer(21);
    ASSERT_EQ(ADXF_ReadNw(a.get(), 20, bufferA.data()), 20);
    ASSERT_EQ(ADXF_ReadNw(b.get(), 21, bufferB.data()), 21);
    // No pump has run yet, so both reads count as in flight even if the worker has already
    // finished them.
    EXPECT_EQ(hooks::readsInFlight(), 2);
    // Pumps serve the kit as a whole, so the second read may already have ended while the first
    // was being waited for.
    EXPECT_EQ(pumpUntilSettled(a.get()), ADXF_STAT_READEND);
    EXPECT_EQ(pumpUntilSettled(b.get()), ADXF_STAT_READEND);
    EXPECT_TRUE(holdsSectors(bufferA, 0, 20, fileBytes));
    EXPECT_TRUE(holdsSectors(bufferB, 20, 21, fileBytes));
}

TEST_F(ReadTest, PumpingFromAnotherThreadAsWellKeepsEveryReadIntact)
{
    // The game pumps the kit from its audio thread while the main thread polls and pumps too.
    const size_t fileBytes = 64 * kSector + 333;
    Handle file(ADXF_Open(folder.write("pump.bin", fileBytes).c_str(), nullptr));
    ASSERT_TRUE(file);
    std::atomic<bool> running{true};
    // The thread uses the flag by reference, so it has to be joined before the flag goes out of
    // scope.
    std::thread audio([&running] {
        while (running.load()) {
            ADXM_ExecMain();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    const int32_t fileSectors = ADXF_GetFsizeSct(file.get());
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The file has 65 sectors, and steps of 7 wrap around in it. In round 37 the start is 259
        // % 65 = 64 and the count 1 + 37 % 9 = 2, of which only the one remaining sector is
        // expected.
        const int32_t first = (round * 7) % fileSectors;
        const int32_t count = 1 + round % 9;
        const int32_t expected = std::min(count, fileSectors - first);
        // A seek is refused during a read, so this also checks that the round before really left
        // the handle idle.
        ASSERT_EQ(ADXF_Seek(file.get(), first, ADXF_SEEK_SET), first);
        std::vector<uint8_t> buffer = sectorsBuffer(static_cast<size_t>(count));
        ASSERT_EQ(ADXF_ReadNw(file.get(), count, buffer.data()), expected);
        // Every fifth round stops the read instead of waiting for it. The buffer is freed right
        // after, so the stop must have detached the worker even with the other thread pumping.
        if (round % 5 == 4) {
            ADXF_Stop(file.get());
            EXPECT_EQ(ADXF_GetStat(file.get()), ADXF_STAT_STOP);
            continue;
        }
        // The other thread's pump may end the read first; the status and the count must come out
        // the same whichever thread did it.
        ASSERT_EQ(pumpUntilSettled(file.get()), ADXF_STAT_READEND);
        EXPECT_EQ(ADXF_GetNumReadSct(file.get()), expected);
        EXPECT_TRUE(holdsSectors(buffer, static_cast<size_t>(first), static_cast<size_t>(expected),
                                 fileBytes));
    }
    running.store(false);
    audio.join();
}

} // namespace
} // namespace soundkit_test
