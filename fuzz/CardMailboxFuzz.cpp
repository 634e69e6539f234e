// Fuzz target: the card unit's replies through every job and every synchronous call of the real
// card interface. A stand-in daemon on a thread of this process answers each command from the
// input's answers, each [reply code][sub code and header fields][u16 length n, little-endian]
// [n bytes]: the bytes, repeated, are the card data (zeros for n = 0); a reply code of 0xEE gives
// no answer (but to a load), so the waits meet their deadline, and so does the end of the answers. Input: [job count][that many job
// bytes][answers...]; a job byte picks the job (low five bits, modulo the 27 steps below), bit 5
// asks for a cancel while it is queued, bits 6-7 the card's state before it. The jobs run on this
// thread. Checked: each job ends, its result is one the interface gives, card and unit states
// stay in range, a read job's buffer is written only within its region's size, every polling
// loop ends.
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
            uint8_t code, field;
            std::vector<uint8_t> pattern;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Past the answers' end the unit falls silent: a job that repeats its commands
                // until the operator stops it (the card test's burn-in) then ends on a deadline,
                // whatever the machine's speed; answered in time, it would run for ever.
                code = at < script.size() ? next() : 0xEE;
                field = next();
                size_t n = next();
                n |= size_t(next()) << 8;
                for (; n > 0 && at < script.size(); --n)
                    pattern.push_back(next());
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
            for (uint32_t i = 0; i < kCARD_DATA_SIZE; ++i)
                mailbox[MB_CARD_DATA + i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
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

// Polls a synchronous call's answer for a while: the daemon answers at once or never.
int poll(int (*step)(cRealCardIF&), cRealCardIF& card)
{
    for (int i = 0; i < 2000; ++i) {
        const int result = step(card);
        if (result != 0)
            return result;
        std::this_thread::yield();
    }
    return 0;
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
    const size_t count = size_t(data[0]) < size - 1 ? size_t(data[0]) : size - 1;
    const uint8_t* steps = data + 1;
    {
        std::lock_guard<std::mutex> lock(unit.mutex);
        unit.script.assign(data + 1 + count, data + size);
        unit.at = 0;
    }
    static const int32_t kCARD_STATES[4] = {cCardIF::CARD_TAKEN_IN, cCardIF::CARD_NONE,
                                            cCardIF::CARD_NEW, cCardIF::CARD_VOID};
    std::vector<uint8_t> buffer(1808 + 64, 0xA5);
    for (size_t n = 0; n < count; ++n) {
        const uint8_t step = steps[n];
        const int which = (step & 31) % 27;
        card->unitState = cCardIF::UNIT_READY;
        card->cardState = kCARD_STATES[step >> 6];
        std::memset(buffer.data(), 0xA5, buffer.size());
        cJobDesc job;
        job.buffer = buffer.data();
        uint32_t regionSize = 0;
        bool synchronous = false;
        switch (which) {
        case 0: card->reqInitialize(&job); break;
        case 1: card->reqLoad(&job); break;
        case 2: card->reqRead(&job, cCardIF::REGION_BASIC); regionSize = 176; break;
        case 3: card->reqRead(&job, cCardIF::REGION_BASIC_CHECK); regionSize = 176; break;
        case 4: card->reqRead(&job, cCardIF::REGION_EXTRA); regionSize = 1632; break;
        case 5: card->reqRead(&job, cCardIF::REGION_ALL); regionSize = 1808; break;
        case 6: card->reqWrite(&job, unsigned(step)); regionSize = 1808; break;
        case 7: card->reqEject(&job); break;
        case 8: card->reqClose(&job); break;
        case 9: card->reqCleaning(&job); break;
        case 10: card->reqVoidCard(&job); break;
        case 11: card->reqVoidStamp(&job); break;
        case 12: card->reqPrint(&job, (step & 32) != 0); break;
        case 13: card->reqPrintInterim(&job); break;
        case 14: card->reqDrawout(&job); break;
        case 15: card->reqCreateInterim(&job); break;
        case 16: card->reqWriteCheatCounter(&job); break;
        case 17: card->reqRewriteCard(&job); regionSize = 1808; break;
        case 18: card->reqRewriteCardForEditor(&job); regionSize = 1808; break;
        case 19: card->reqTestCard(&job); break;
        default: synchronous = true; break;
        }
        if (synchronous) {
            // The operator pages' calls: a command, then polling until its answer.
            const auto polling = [](cRealCardIF& c) { return c.pollingCard(); };
            const auto cleaning = [](cRealCardIF& c) { return c.waitCleaning(); };
            switch (which) {
            case 20: if (card->readHeader()) poll(polling, *card); break;
            case 21: if (card->setCleanPrinter()) poll(cleaning, *card); break;
            case 22: if (card->setCleanStocker()) poll(cleaning, *card); break;
            case 23: if (card->rewriteCard(buffer.data())) poll(polling, *card); break;
            case 24: if (card->inheritCard(buffer.data())) poll(polling, *card); break;
            case 25: {
                // The counter command for counter 0 to 7 (4 to 7 name none the unit has).
                card->setCounter(int(step >> 5));
                int a = 0, b = 0, c = 0, d = 0;
                card->getErrorCounter(a, b, c, d);
                card->getLeftCount();
                for (int i = 0; i < 4; ++i)
                    card->getCounter(i);
                card->getCardID();
                card->isOutOfStock();
                card->isInserted();
                card->isCardIFAlive();
                card->dumpCardData(buffer.data(), 1808);
                break;
            }
            default: card->reqCancel(); break;
            }
            check(card->cardState >= 0 && card->cardState <= 7);
            check(card->unitState >= 0 && card->unitState <= 13);
            for (size_t i = 1808; i < buffer.size(); ++i)
                check(buffer[i] == 0xA5);
            continue;
        }
        if ((step & 32) != 0)
            card->reqCancel();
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
