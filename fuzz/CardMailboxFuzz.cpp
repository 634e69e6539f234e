// Fuzz target: the card unit's replies through every job of the real card interface. A stand-in
// daemon on a thread of this process answers each command from the input: a reply code, the
// header fields, the counters, the print progress and the card data's fill byte (and, now and
// then, no answer, so the waits meet their deadline). The jobs run on this thread. Checked: each
// job ends, its result is one the interface gives, card and unit states stay in range, a read
// job's buffer is written only within its region's size.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "fuzz/FuzzSupport.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"

using namespace cardunit;

namespace {

using fuzzsupport::check;

struct FakeUnit;
FakeUnit* g_unit = nullptr;

// The daemon's side: answers every new command from the script.
struct FakeUnit
{
    uint8_t* mailbox = nullptr;
    int segment = -1;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<uint8_t> script;
    size_t at = 0;
    std::thread thread;

    uint8_t next()
    {
        return at < script.size() ? script[at++] : 0;
    }

    void run()
    {
        uint16_t seen = loadSequence(mailbox);
        while (!stop) {
            if (loadSequence(mailbox) == seen ||
                !takeControlBit(mailbox, CONTROL_DAEMON_BUSY, CONTROL_GAME_LOCK)) {
                std::this_thread::yield();
                continue;
            }
            seen = loadSequence(mailbox);
            uint8_t code, fill, field;
            {
                std::lock_guard<std::mutex> lock(mutex);
                code = next();
                fill = next();
                field = next();
            }
            // No answer: the game's wait meets its deadline. A load has none (it waits until the
            // game cancels it, and nothing here cancels), so a load is always answered.
            if (code == 0xEE && mailbox[MB_COMMAND] != CMD_LOAD) {
                dropControlBit(mailbox, CONTROL_DAEMON_BUSY);
                continue;
            }
            mailbox[MB_RETURN_CODE] = code;
            mailbox[MB_SUB_CODE] = field;
            mailbox[MB_STATUS] = uint8_t(STATUS_ALIVE | (field & 6));
            std::memset(mailbox + MB_CARD_DATA, fill, kCARD_DATA_SIZE);
            for (uint32_t off : {uint32_t(MB_CARD_ID), uint32_t(MB_COUNTERS), uint32_t(MB_FLAG_WORD),
                                 uint32_t(MB_UPDATE_STAMP), uint32_t(MB_PRINT_PROGRESS),
                                 uint32_t(MB_GENERATION), uint32_t(MB_COUNTERS + 6)})
                std::memset(mailbox + off, field, 2);
            seen = uint16_t(seen + 1);
            storeSequence(mailbox, seen);
            dropControlBit(mailbox, CONTROL_DAEMON_BUSY);
        }
    }

    bool start()
    {
        const int key = 0x4E000000 | int(getpid() & 0xFFFFF);
        segment = shmget(key_t(key), kMAILBOX_SIZE, IPC_CREAT | 0600);
        if (segment < 0)
            return false;
        void* address = shmat(segment, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1))
            return false;
        mailbox = static_cast<uint8_t*>(address);
        std::memset(mailbox, 0, kMAILBOX_SIZE);
        mailbox[MB_STATUS] = STATUS_ALIVE;
        sKeshLib::setMailboxKey(key);
        thread = std::thread([this] { run(); });
        // At exit the thread stops and the segment goes; the game's side opens it by its key,
        // so it cannot be removed earlier.
        g_unit = this;
        std::atexit([] {
            g_unit->stop = true;
            g_unit->thread.join();
            shmctl(g_unit->segment, IPC_RMID, nullptr);
        });
        return true;
    }
};

void runJobs(cJobThread& jobs)
{
    while (cJobDesc* job = jobs.pickJob()) {
        job->callback(job);
        job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
    }
}

bool knownResult(int32_t r)
{
    return (r >= 0 && r <= 2) || (r >= 0x7FFF0000 && r <= 0x7FFF0008) ||
           (r >= 0x7FFE0000 && r <= 0x7FFE0005);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeUnit unit;
    static cJobThread jobs;
    static cRealCardIF* card = nullptr;
    if (card == nullptr) {
        check(unit.start());
        jobs.initialize(0);
        cJobThread::_pInstance = &jobs;
        cRealCardIF::setDeadlineScale(0.0001); // 30 s become 3 ms
        cRealCardIF::setPollScale(0.0);
        card = new cRealCardIF();
        card->initialize();
        check(card->unitEnabled == 1);
    }
    if (size < 1)
        return 0;
    {
        std::lock_guard<std::mutex> lock(unit.mutex);
        unit.script.assign(data + 1, data + size);
        unit.at = 0;
    }
    // The jobs in an order the first byte turns.
    static const int kJOBS = 17;
    std::vector<uint8_t> buffer(1808 + 64, 0xA5);
    for (int n = 0; n < kJOBS; ++n) {
        const int which = (n + data[0]) % kJOBS;
        card->unitState = cCardIF::UNIT_READY;
        card->cardState = which == 14 ? cCardIF::CARD_NONE : cCardIF::CARD_TAKEN_IN;
        std::memset(buffer.data(), 0xA5, buffer.size());
        cJobDesc job;
        job.buffer = buffer.data();
        uint32_t regionSize = 0;
        switch (which) {
        case 0: card->reqInitialize(&job); break;
        case 1: card->reqLoad(&job); break;
        case 2: card->reqRead(&job, cCardIF::REGION_BASIC); regionSize = 176; break;
        case 3: card->reqRead(&job, cCardIF::REGION_BASIC_CHECK); regionSize = 176; break;
        case 4: card->reqRead(&job, cCardIF::REGION_EXTRA); regionSize = 1632; break;
        case 5: card->reqRead(&job, cCardIF::REGION_ALL); regionSize = 1808; break;
        case 6: card->reqWrite(&job, unsigned(data[0])); regionSize = 1808; break;
        case 7: card->reqEject(&job); break;
        case 8: card->reqClose(&job); break;
        case 9: card->reqCleaning(&job); break;
        case 10: card->reqVoidCard(&job); break;
        case 11: card->reqVoidStamp(&job); break;
        case 12: card->reqPrint(&job, (data[0] & 1) != 0); break;
        case 13: card->reqPrintInterim(&job); break;
        case 14: card->reqDrawout(&job); break;
        case 15: card->reqCreateInterim(&job); break;
        default: card->reqWriteCheatCounter(&job); break;
        }
        runJobs(jobs);
        check(job.getState() == cJobDesc::STATE_DONE || job.getState() == cJobDesc::STATE_IDLE);
        check(knownResult(cCardIF::jobResult(&job)));
        check(card->cardState >= 0 && card->cardState <= 7);
        check(card->unitState >= 0 && card->unitState <= 13);
        for (size_t i = 1808; i < buffer.size(); ++i)
            check(buffer[i] == 0xA5);
        if (regionSize > 0 && regionSize < 1808 && which != 6)
            for (size_t i = regionSize; i < 1808; ++i)
                check(buffer[i] == 0xA5);
    }
    return 0;
}
