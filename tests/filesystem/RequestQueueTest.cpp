// The request queue and its per-frame service: priority order, one read in flight, several
// requests finishing and starting in one frame, cancelling and stopping, and recovery from read
// errors of the medium, bounded when they persist.
#include "FileSystemFixture.h"

#include <cstring>
#include <memory>

#include "filesystem/ostrel/FileAccessor.h"
#include "platform/soundkit/Adxm.h"

namespace ostrel_test {
namespace {

using ostrel::File;

// Queues host files through the file manager, drives it frame by frame, and compares file states,
// callback counts and buffer contents with what the queue rules demand. The sound kit's test hooks
// set the timing: a completion delay keeps a read in flight while the test acts, and injected
// errors make reads fail. Tests on order share one vector that the callback records append to, so
// the vector lists the ids as requests complete. The records and buffers are handed over as raw
// pointers, so they have to live until the queue is idle or the request is cancelled.
class RequestQueueTest : public FileSystemTest
{
protected:
    // A host file of `sectors` sectors and a buffer for it.
    struct Request
    {
        std::string path;
        // The expected contents, compared with the buffer after the load.
        std::vector<uint8_t> data;
        std::vector<uint8_t> buffer;
        File file;
        // Its address goes to the file as the callback argument. Requests are held by unique_ptr
        // so that this address stays put when a vector of them grows.
        CallbackRecord record;
    };

    // Writes the host file, sizes the buffer and opens the file, but queues nothing. The seed
    // varies the contents, so data that landed in the wrong request's buffer shows up in a
    // comparison.
    std::unique_ptr<Request> makeRequest(const std::string& name, size_t bytes, uint32_t seed)
    {
        auto request = std::make_unique<Request>();
        request->data = pattern(bytes, seed);
        request->path = folder.write(name, request->data);
        // Rounds up to whole sectors and adds a spare one: 100 bytes give one sector plus one, so
        // two sectors of 0xCD filler.
        request->buffer.assign((bytes + kSector - 1) / kSector * kSector + kSector, 0xCD);
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(request->file.open(request->path.c_str(), true));
        return request;
    }

    // Fills in the record before the request is queued, so a callback finds it complete. `order`
    // is null in tests that only count calls.
    bool queue(Request& request, unsigned long priority, std::vector<int>* order, int id)
    {
        request.record.order = order;
        request.record.id = id;
        return request.file.loadRequest(request.buffer.data(), &CallbackRecord::callback,
                                        &request.record, priority);
    }
};

TEST_F(RequestQueueTest, SmallerPriorityValueIsServedFirstAndEqualOnesKeepTheirOrder)
{
    std::vector<int> order;
    auto a = makeRequest("a.bin", 100, 1);
    auto b = makeRequest("b.bin", 100, 2);
    auto c = makeRequest("c.bin", 100, 3);
    ASSERT_TRUE(queue(*a, 50, &order, 1));
    ASSERT_TRUE(queue(*b, 50, &order, 2));
    ASSERT_TRUE(queue(*c, 10, &order, 3));
    // The third request has a smaller value than the two ahead of it, so the queue is out of order
    // until it is next served.
    EXPECT_TRUE(manager->getRequestQueue()->isUnsorted());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST_F(RequestQueueTest, ReadingHeadKeepsItsPlace)
{
    std::vector<int> order;
    // Keeps the first read in flight past the frame that starts it, so the other two arrive while
    // it is reading.
    soundkit::test::setCompletionDelay(2);
    auto a = makeRequest("a.bin", 100, 1);
    auto b = makeRequest("b.bin", 100, 2);
    auto c = makeRequest("c.bin", 100, 3);
    ASSERT_TRUE(queue(*a, 50, &order, 1));
    frame();
    ASSERT_EQ(a->file.getState(), File::STATE_READING);
    ASSERT_TRUE(queue(*b, 50, &order, 2));
    ASSERT_TRUE(queue(*c, 10, &order, 3));
    ASSERT_TRUE(runUntilIdle());
    // Request 3 overtakes request 2 but not request 1, although 10 is smaller than the 50 of both.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

TEST_F(RequestQueueTest, SortIsStableOverManyPriorities)
{
    std::vector<int> order;
    std::vector<std::unique_ptr<Request>> requests;
    // 0xFFFFFFFF would be -1 in a signed 32-bit comparison and would be served first instead of
    // last.
    const unsigned long priorities[] = {40, 10, 40, 0xFFFFFFFFul, 10, 20, 40, 0};
    for (int i = 0; i < 8; ++i) {
        requests.push_back(makeRequest("r" + std::to_string(i) + ".bin", 10, i));
        ASSERT_TRUE(queue(*requests.back(), priorities[i], &order, i));
    }
    // Sorted by value: 0 is id 7, 10 is ids 1 and 4, 20 is id 5, 40 is ids 0, 2 and 6, and the
    // largest is id 3.
    ASSERT_TRUE(runUntilIdle());
    // Compared as unsigned 32-bit values; ties in order of arrival.
    EXPECT_EQ(order, (std::vector<int>{7, 1, 4, 5, 0, 2, 6, 3}));
}

TEST_F(RequestQueueTest, OneReadInFlightAndNextStartsInTheFrameTheFirstEnds)
{
    std::vector<int> order;
    // Reads stay in flight for a few pumps, so that every frame sees the one that runs.
    soundkit::test::setCompletionDelay(3);
    auto a = makeRequest("a.bin", 64 * kSector, 1);
    auto b = makeRequest("b.bin", 64 * kSector, 2);
    ASSERT_TRUE(queue(*a, 50, &order, 1));
    frame();
    ASSERT_EQ(a->file.getState(), File::STATE_READING);
    ASSERT_TRUE(queue(*b, 50, &order, 2));
    int maxInFlight = 0;
    bool sawHandOver = false;
    ASSERT_TRUE(runUntil([&] {
        maxInFlight = std::max(maxInFlight, soundkit::test::readsInFlight());
        // All three have to hold in one look at the queue: the first file is loaded, its callback
        // has run, and the second is already reading. If the second read started a frame later, no
        // look would find them together.
        if (a->file.getState() == File::STATE_LOADED && b->file.getState() == File::STATE_READING
            && order.size() == 1)
            sawHandOver = true;
        return b->file.getState() == File::STATE_LOADED;
    }));
    // Exactly 1, so the test also fails if no read was ever seen in flight.
    EXPECT_EQ(maxInFlight, 1) << "reads of two files overlapped";
    EXPECT_TRUE(sawHandOver) << "the second read did not start in the frame the first ended";
    EXPECT_EQ(0, std::memcmp(a->buffer.data(), a->data.data(), a->data.size()));
    EXPECT_EQ(0, std::memcmp(b->buffer.data(), b->data.data(), b->data.size()));
}

TEST_F(RequestQueueTest, CancelOfAFinishedReadStopsAtOnce)
{
    auto a = makeRequest("a.bin", 100, 1);
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    manager->executeRead(); // starts the read without pumping the kit
    ASSERT_EQ(a->file.getState(), File::STATE_READING);
    // The transfer has to be complete before the kit is pumped, or the pump could find nothing to
    // finish and the status check below would fail.
    ASSERT_TRUE(soundkit::test::waitForTransfers(kWaitMs));
    ADXM_ExecMain(); // the kit ends the read; the file manager has not collected it
    ASSERT_EQ(a->file.getAccessor()->getStatus(), ostrel::FileAccessor::STATUS_FINISHED);
    // The file still counts as reading while its accessor has finished. There is nothing left to
    // wait for, so the cancel takes effect within the call, unlike that of a running read.
    a->file.cancel();
    EXPECT_EQ(a->file.getState(), File::STATE_STOPPED);
    EXPECT_EQ(manager->getRequestQueue()->getCount(), 0u);
    // One more frame shows that the finished read is not reported late.
    frame();
    EXPECT_EQ(a->record.calls, 0);
}

TEST_F(RequestQueueTest, CancelOfARunningReadOnlyAsksItToStop)
{
    // A delay far longer than the test runs: the read cannot end by itself, so only the cancel can
    // empty the queue.
    soundkit::test::setCompletionDelay(1000000);
    auto a = makeRequest("a.bin", 100, 1);
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    frame();
    ASSERT_EQ(a->file.getState(), File::STATE_READING);
    a->file.cancel();
    EXPECT_EQ(a->file.getState(), File::STATE_READING) << "cancel does not wait";
    ASSERT_TRUE(runUntil([&] { return manager->getRequestQueue()->isEmpty(); }, 10));
    EXPECT_EQ(a->file.getState(), File::STATE_STOPPED);
    EXPECT_EQ(a->record.calls, 0);
}

TEST_F(RequestQueueTest, CancelAndStopOfWaitingRequests)
{
    soundkit::test::setCompletionDelay(1000000);
    auto a = makeRequest("a.bin", 100, 1);
    auto b = makeRequest("b.bin", 100, 2);
    auto c = makeRequest("c.bin", 100, 3);
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    ASSERT_TRUE(queue(*b, 50, nullptr, 2));
    ASSERT_TRUE(queue(*c, 50, nullptr, 3));
    // Starts the first request only; the other two stay waiting behind it.
    frame();
    b->file.cancel();
    EXPECT_EQ(b->file.getState(), File::STATE_OPEN) << "a cancelled waiting request stays open";
    c->file.stop();
    EXPECT_EQ(c->file.getState(), File::STATE_STOPPED);
    // Only the running read is left: cancel and stop both take a waiting request out of the queue
    // at once.
    EXPECT_EQ(manager->getRequestQueue()->getCount(), 1u);
    EXPECT_FALSE(manager->isStoppedAll());
    manager->stopAll();
    EXPECT_TRUE(manager->isStoppedAll());
    // No frame runs between stopAll and this check, so stopAll itself has to see the running read
    // to its end.
    EXPECT_EQ(a->file.getState(), File::STATE_STOPPED);
}

TEST_F(RequestQueueTest, CancelAllCancelsTheHeadAndStopsTheRest)
{
    soundkit::test::setCompletionDelay(1000000);
    auto a = makeRequest("a.bin", 100, 1);
    auto b = makeRequest("b.bin", 100, 2);
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    ASSERT_TRUE(queue(*b, 50, nullptr, 2));
    frame();
    manager->cancelAll();
    // A waiting request ends up stopped here, whereas cancel on a single waiting file leaves it
    // open.
    EXPECT_EQ(b->file.getState(), File::STATE_STOPPED);
    // The head was reading, so it needs further frames to come to its stop.
    ASSERT_TRUE(runUntil([&] { return manager->isStoppedAll(); }, 10));
    EXPECT_EQ(a->file.getState(), File::STATE_STOPPED);
}

TEST_F(RequestQueueTest, ReadErrorWithOnlyIsoRetriesOnTheNextFrame)
{
    auto a = makeRequest("a.bin", 3000, 1);
    soundkit::test::injectReadErrors(1);
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    // Runs only until the error shows, to look at the state between the failed attempt and its
    // retry.
    ASSERT_TRUE(runUntil([&] { return manager->isReadError(); }));
    EXPECT_EQ(a->file.getState(), File::STATE_OPEN) << "the failed request goes back to open";
    // The request keeps its place at the head, so the retry needs no new loadRequest.
    EXPECT_EQ(manager->getRequestQueue()->getHead(), &a->file);
    ASSERT_TRUE(runUntilState(a->file, File::STATE_LOADED));
    EXPECT_FALSE(manager->isReadError());
    // The failed attempt made no callback; only the successful one did.
    EXPECT_EQ(a->record.calls, 1);
    EXPECT_EQ(0, std::memcmp(a->buffer.data(), a->data.data(), a->data.size()));
}

TEST_F(RequestQueueTest, PersistentReadErrorFailsTheRequestAndTheQueueMovesOn)
{
    auto a = makeRequest("a.bin", 3000, 1);
    auto b = makeRequest("b.bin", 3000, 2);
    // More errors than the retries of one request.
    soundkit::test::injectReadErrors(ostrel::FileManager::kREAD_RETRY_LIMIT + 1);
    // With a limit of N, the first attempt and N retries use up N + 1 errors, which leaves none
    // for the second file.
    ASSERT_TRUE(queue(*a, 50, nullptr, 1));
    ASSERT_TRUE(queue(*b, 50, nullptr, 2));
    ASSERT_TRUE(runUntilIdle()) << "a medium that keeps failing stalled the queue";
    EXPECT_EQ(a->file.getState(), File::STATE_FAILED);
    EXPECT_EQ(a->record.calls, 0);
    EXPECT_EQ(b->file.getState(), File::STATE_LOADED);
    EXPECT_EQ(b->record.calls, 1);
}

TEST_F(RequestQueueTest, AutoRequestThatKeepsFailingIsClosedAndReportsFailed)
{
    std::string const path = folder.write("auto.bin", pattern(100));
    soundkit::test::injectReadErrors(100);
    File file;
    CallbackRecord record;
    ASSERT_TRUE(file.loadAutoRequest(path.c_str(), &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(runUntilIdle());
    // The state stays failed rather than closed although the file was closed, so the caller can
    // tell a failure from a normal end.
    EXPECT_EQ(file.getState(), File::STATE_FAILED);
    EXPECT_EQ(file.getPath(), nullptr) << "closed";
    EXPECT_EQ(record.calls, 0);
    file.freeAutoBuffer();
}

TEST_F(RequestQueueTest, FileThatGrewSinceItWasOpenedFailsInsteadOfOverrunningTheBuffer)
{
    auto a = makeRequest("a.bin", 1000, 1);
    // The same size as the request's own buffer: 1000 bytes give one sector plus the spare, so two
    // sectors. The five sectors written below would not fit.
    std::vector<uint8_t> guarded(a->buffer.size(), 0xCD);
    ASSERT_TRUE(a->file.loadRequest(guarded.data(), &CallbackRecord::callback, &a->record, 50));
    // Rewritten after open and loadRequest but before the first frame, so the size known from
    // opening is out of date when the read starts.
    folder.write("a.bin", pattern(5 * kSector, 9));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(a->file.getState(), File::STATE_FAILED);
    EXPECT_EQ(a->record.calls, 0);
    // The whole buffer still holds its filler: not even the part that would have fitted was
    // written.
    EXPECT_EQ(guarded, std::vector<uint8_t>(guarded.size(), 0xCD));
}

// What a completion callback sees of its file, and what the file is once the callback returned.
struct CallbackStateCase
{
    // Becomes the last part of the test's name, so it has to be unique among the rows and hold
    // only letters, digits and underscores.
    const char* name;
    bool compressed;  // an LZW archive entry, decoded on the pool
    bool autoRequest; // loadAutoRequest: closed after its callback
    // Reading for a plain file. A compressed entry is past its read by then and waits for its
    // callback after decoding.
    uint32_t during;  // the state the callback sees
    uint32_t after;
};

class CallbackStateTest : public RequestQueueTest,
                          public ::testing::WithParamInterface<CallbackStateCase>
{};

// Runs one request per row. The callback notes the state it sees and tries a second request on the
// same file; the state is checked again once the queue is idle.
TEST_P(CallbackStateTest, CallbackRunsBeforeTheFileIsLoaded)
{
    const CallbackStateCase& row = GetParam();
    const std::vector<uint8_t> data = pattern(5000, 4);
    std::string path;
    if (row.compressed) {
        xafgen::Spec spec;
        spec.entries.push_back({"dir/entry.lzw", data, 1, 0, 0, false});
        mount(folder.writeArchive("A.xaf", buildImage(spec)), "ARC");
        path = "ARC:dir/entry.lzw";
    } else {
        path = folder.write("entry.bin", data);
    }
    struct Seen
    {
        File* file;
        int calls = 0;
        // Closed is not an expected value of `during` in any row, so a state that was never
        // recorded cannot pass.
        uint32_t state = File::STATE_CLOSED;
        bool refused = false;
        std::vector<uint8_t> bytes;
        static void callback(void* destination, long realSize, void* argument)
        {
            auto* seen = static_cast<Seen*>(argument);
            ++seen->calls;
            seen->state = seen->file->getState();
            const auto* at = static_cast<const uint8_t*>(destination);
            // Copies the bytes during the callback, so the comparison does not depend on how long
            // the destination lasts; an auto request does not use the test's own buffer.
            seen->bytes.assign(at, at + realSize);
            // Still being served: a request on the file as it stands is refused.
            seen->refused = !seen->file->loadRequest(destination, &Seen::callback, seen, 50);
        }
    };
    File file;
    Seen seen{&file, 0, File::STATE_CLOSED, false, {}};
    // One sector more than the data is enough for any rounding up to whole sectors, which adds
    // less than a sector.
    std::vector<uint8_t> buffer(data.size() + kSector, 0xCD);
    if (row.autoRequest) {
        ASSERT_TRUE(file.loadAutoRequest(path.c_str(), &Seen::callback, &seen, 50));
    } else {
        ASSERT_TRUE(file.open(path.c_str(), true));
        ASSERT_TRUE(file.loadRequest(buffer.data(), &Seen::callback, &seen, 50));
    }
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.state, row.during) << "the state the callback saw";
    EXPECT_TRUE(seen.refused) << "a request was accepted while the file was still being served";
    EXPECT_EQ(seen.bytes, data);
    EXPECT_EQ(file.getState(), row.after);
    // Runs for every row, including those where the test supplied the buffer.
    file.freeAutoBuffer();
}

// The source of the data decides the state during the callback, and the kind of request decides
// the state after it, so the four rows cover each pairing once.
INSTANTIATE_TEST_SUITE_P(
    Requests, CallbackStateTest,
    ::testing::Values(
        CallbackStateCase{"PlainRequest", false, false, File::STATE_READING, File::STATE_LOADED},
        CallbackStateCase{"PlainAutoRequest", false, true, File::STATE_READING, File::STATE_CLOSED},
        CallbackStateCase{"DecodedRequest", true, false, File::STATE_CALLBACK_PENDING,
                          File::STATE_LOADED},
        CallbackStateCase{"DecodedAutoRequest", true, true, File::STATE_CALLBACK_PENDING,
                          File::STATE_CLOSED}),
    [](const ::testing::TestParamInfo<CallbackStateCase>& row) {
        return std::string(row.param.name);
    });

TEST_F(RequestQueueTest, CallbackMayOpenItsFileAgainAndStartTheNextRequest)
{
    auto a = makeRequest("a.bin", 100, 1);
    struct Chain
    {
        File* file;
        std::string path;
        std::vector<uint8_t>* buffer;
        int calls = 0;
        // Restarts the file from inside its own callback. Close and open come first, since a
        // request on the file as it stands is refused while it is being served.
        static void callback(void*, long, void* argument)
        {
            auto* chain = static_cast<Chain*>(argument);
            // Calls 1 and 2 start another read; call 3 leaves the file alone, which makes three
            // reads in all.
            if (++chain->calls < 3) {
                chain->file->close();
                EXPECT_TRUE(chain->file->open(chain->path.c_str(), true));
                EXPECT_TRUE(
                    chain->file->loadRequest(chain->buffer->data(), &Chain::callback, chain, 50));
            }
        }
    } chain{&a->file, a->path, &a->buffer};
    ASSERT_TRUE(a->file.loadRequest(a->buffer.data(), &Chain::callback, &chain, 50));
    // The third call is counted while the file is still being served, so the queue also has to be
    // idle before the final state is checked.
    ASSERT_TRUE(runUntil([&] { return chain.calls == 3 && manager->isStoppedAll(); }));
    EXPECT_EQ(a->file.getState(), File::STATE_LOADED);
    EXPECT_EQ(0, std::memcmp(a->buffer.data(), a->data.data(), a->data.size()));
}

} // namespace
} // namespace ostrel_test
