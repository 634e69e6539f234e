// Fuzz target: the card unit's answers to the IC CARD R/W & PRINTER TEST page, through the unit's
// shared-memory mailbox, with the operator's keys. The harness plays the card unit daemon between
// the page's frames on the one thread: it takes each command the page posts and answers it as the
// daemon does (return and sub code, status and sensor bytes, counters, card data, busy bit),
// after the delay the input gives, or never. The card interface is the game's real one on that
// mailbox, with no job running.
//
// Input: [key count k][k key bytes][answers...]. Key byte per frame: bit 0 SERVICE (next item),
// bit 1 TEST (decide), bit 2 UP; after the keys 256 frames without. Answer per command:
// [timing][code][sub][sensors][status][counter 3, 2 bytes little-endian][n][n bytes], the card
// data the n bytes repeated (zeros for n = 0). Timing bits 0-2: frames before the daemon takes
// the command; bits 3-5: frames it stays busy after answering; bit 6: the unit goes away with the
// command and is back 61 + 16 x (bits 0-2) frames later; bit 7: no answer at all.
//
// Checked after every frame: every caption within 63 characters and the status and result lines
// with their prefixes; the running operation and its step inside their tables; only the unit
// commands of the operations, with their arguments, reach the mailbox, one at a time (a command
// is posted again only after the unit was gone in between); EXIT is enabled exactly while no
// operation runs on a live unit; the sensor lines show the unit's first status byte while the unit is alive.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenuCardTest.h"
#include "testmenu/TclTest.h"

using namespace cardunit;

namespace {

using fuzzsupport::check;
using Page = TCL_MENU_CARD_TEST_TRV;

constexpr size_t kCAPTION_MAX = 63;
constexpr int kQUIET_FRAMES = 256;

// The mailbox segment, made once for the process under a key of its own and removed at exit.
struct Segment
{
    int id = -1;
    uint8_t* mailbox = nullptr;

    Segment()
    {
        const int key = 0x4D000000 | int(getpid() & 0xFFFFF);
        id = shmget(key_t(key), kMAILBOX_SIZE, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1))
            return;
        mailbox = static_cast<uint8_t*>(address);
        std::memset(mailbox, 0, kMAILBOX_SIZE);
        mailbox[MB_STATUS] = STATUS_ALIVE;
        sKeshLib::setMailboxKey(key);
        static int removed = id;
        std::atexit([] { shmctl(removed, IPC_RMID, nullptr); });
    }
};

// The daemon's side, stepped once per frame.
class Daemon
{
public:
    Daemon(uint8_t* mailbox, const uint8_t* answers, size_t size)
        : m_mailbox(mailbox), m_answers(answers), m_size(size), m_seen(loadSequence(mailbox))
    {}

    // Takes a new command (true when one came), or works on the one it holds.
    bool step()
    {
        if (m_busyFrames > 0 && --m_busyFrames == 0)
            dropControlBit(m_mailbox, CONTROL_DAEMON_BUSY);
        bool posted = false;
        // The mailbox holds one command: a new one replaces any the daemon had not answered.
        if (loadSequence(m_mailbox) != m_seen) {
            m_seen = loadSequence(m_mailbox);
            posted = true;
            m_command = m_mailbox[MB_COMMAND];
            m_argument = nuvo::loadLE<uint32_t>(m_mailbox + MB_ARGUMENT);
            const uint8_t timing = next();
            m_silent = (timing & 0x80) != 0;
            m_delay = timing & 7;
            m_hold = (timing >> 3) & 7;
            m_holding = !m_silent;
            m_pending = true;
            // The daemon goes away with the command (its watcher clears the alive bit) and a
            // new one comes back some frames later, past the page's look for it.
            if (timing & 0x40) {
                m_holding = false;
                m_mailbox[MB_STATUS] = uint8_t(m_mailbox[MB_STATUS] & ~STATUS_ALIVE);
                m_goneFrames = 61 + 16 * (timing & 7);
            }
        }
        if (m_goneFrames > 0 && --m_goneFrames == 0)
            m_mailbox[MB_STATUS] = uint8_t(m_mailbox[MB_STATUS] | STATUS_ALIVE);
        if (m_holding && m_delay-- <= 0)
            answer();
        return posted;
    }
    uint8_t command() const { return m_command; }
    uint32_t argument() const { return m_argument; }
    // A command taken and not answered (waiting for its delay, or never to be answered).
    bool pending() const { return m_pending; }

private:
    uint8_t next() { return m_at < m_size ? m_answers[m_at++] : 0; }

    void answer()
    {
        m_holding = false;
        m_pending = false;
        if (!takeControlBit(m_mailbox, CONTROL_DAEMON_BUSY, CONTROL_GAME_LOCK))
            return;
        m_mailbox[MB_RETURN_CODE] = next();
        m_mailbox[MB_SUB_CODE] = next();
        m_mailbox[MB_RPS1] = next();
        m_mailbox[MB_STATUS] = next();
        const uint8_t low = next();
        nuvo::storeLE<uint16_t>(m_mailbox + MB_COUNTERS + 6, uint16_t(low | next() << 8));
        const size_t n = next();
        const uint8_t* pattern = m_answers + m_at;
        const size_t taken = n < m_size - m_at ? n : m_size - m_at;
        m_at += taken;
        for (uint32_t i = 0; i < kCARD_DATA_SIZE; ++i)
            m_mailbox[MB_CARD_DATA + i] = taken ? pattern[i % taken] : 0;
        m_seen = uint16_t(loadSequence(m_mailbox) + 1);
        storeSequence(m_mailbox, m_seen);
        m_busyFrames = m_hold;
        if (m_busyFrames == 0)
            dropControlBit(m_mailbox, CONTROL_DAEMON_BUSY);
    }

    uint8_t* m_mailbox;
    const uint8_t* m_answers;
    size_t m_size;
    size_t m_at = 0;
    uint16_t m_seen;
    uint8_t m_command = 0;
    uint32_t m_argument = 0;
    bool m_holding = false, m_silent = false, m_pending = false;
    int m_delay = 0, m_hold = 0, m_busyFrames = 0, m_goneFrames = 0;
};

// The operations' commands and their arguments.
bool knownCommand(uint8_t code, uint32_t argument)
{
    switch (code) {
    case 16: return argument == 1;      // initialise
    case 22: return argument == 3;      // print an area
    case 132: return argument == 0x1FFF; // read the body
    case 21: case 25: case 29: case 128: case 130: case 138: case 139: return argument == 0;
    default: return false;
    }
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void checkPage(Page& page, const uint8_t* mailbox)
{
    for (int i = 0; i < page.GetItemCount(); ++i) {
        const char* caption = page.GetItem(i)->GetCaption();
        check(caption != nullptr && std::strlen(caption) <= kCAPTION_MAX);
    }
    check(startsWith(page.GetItem(page.g_nItemIndexStatus)->GetCaption(), "UNIT STATUS : "));
    check(startsWith(page.GetItem(page.g_nItemIndexCheckRW)->GetCaption(), "UNIT RESULT : "));
    const int32_t work = Page::GetCurrentWork();
    check(work >= Page::WORK_NONE && work <= Page::WORK_ERASE_PRINT);
    const cCardPollingTask& task = Page::GetTask();
    check(task.nStep >= 0 && task.nStep <= 9);
    // EXIT leaves an operation only when the unit is gone.
    const bool alive = (mailbox[MB_STATUS] & STATUS_ALIVE) != 0;
    const bool exitEnabled = page.GetItem(page.g_nItemIndexExit)->GetDisabled() == 0;
    check(exitEnabled == (work == Page::WORK_NONE || !alive));
    if ((mailbox[MB_STATUS] & STATUS_ALIVE) != 0) {
        for (int i = 0; i < Page::kSENSORS; ++i) {
            const std::string caption = page.GetItem(page.g_nItemIndexSensor[i])->GetCaption();
            const bool on = (mailbox[MB_RPS1] >> i & 1) != 0;
            check(caption.size() >= 3);
            check(caption.compare(caption.size() - 3, 3, on ? " ON" : "OFF") == 0);
        }
    }
}

// Draws nothing; checks every line's bounds.
class CheckingDraw : public TCL_DRAW
{
public:
    void DrawText(int, int, uint32_t, const char* text) override
    {
        check(text && std::strlen(text) <= kTEXT_MAX);
    }
    void DrawText(const TCL_LOCATOR&, const char* text, uint32_t, TCL_TEXT_ALIGN, uint32_t) override
    {
        char buffer[kTEXT_MAX + 1];
        GetTextString(buffer, sizeof buffer, text);
        check(std::strlen(buffer) <= kTEXT_MAX);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Segment segment;
    static cRealCardIF* card = nullptr;
    check(segment.mailbox != nullptr);
    uint8_t* mailbox = segment.mailbox;
    // The unit is there at the start of every input, idle.
    mailbox[MB_STATUS] = STATUS_ALIVE;
    mailbox[MB_RPS1] = 0;
    dropControlBit(mailbox, CONTROL_DAEMON_BUSY);
    if (card == nullptr) {
        card = new cRealCardIF();
        card->initialize();
        check(_pSkesh != nullptr && card->unitEnabled == 1);
        cCardIF::pInstance = card;
    }
    if (size < 1)
        return 0;
    // The page is one for the program: no operation of an earlier input runs on, and the client
    // starts from the mailbox as it is.
    Page::g_enmCurrentWork = Page::WORK_NONE;
    check(_pSkesh->open());
    const size_t keys = size_t(data[0]) < size - 1 ? size_t(data[0]) : size - 1;
    Daemon daemon(mailbox, data + 1 + keys, size - 1 - keys);
    CheckingDraw draw;

    Page page;
    TCL_TEST root;
    check(root.AddMenu(&page) == 0);
    // Whether the unit was gone since the last command was posted.
    bool goneSince = false;
    for (size_t frame = 0; frame < keys + kQUIET_FRAMES; ++frame) {
        const uint8_t key = frame < keys ? data[1 + frame] : 0;
        uint32_t levels = 0;
        levels |= key & 1 ? TCL_KEY_SERVICE : 0u;
        levels |= key & 2 ? TCL_KEY_TEST : 0u;
        levels |= key & 4 ? TCL_KEY_UP : 0u;
        root.OnTick(levels);
        if (root.GetMenuCount() == 0)
            check(root.AddMenu(&page) == 0);
        page.OnRender(TCL_LOCATOR(0, 0));
        // The page against the mailbox as its frame saw it, before the daemon's step.
        checkPage(page, mailbox);
        goneSince = goneSince || (mailbox[MB_STATUS] & STATUS_ALIVE) == 0;
        const bool unanswered = daemon.pending();
        if (daemon.step()) {
            check(knownCommand(daemon.command(), daemon.argument()));
            // One command at a time, unless the unit went away meanwhile.
            check(!unanswered || goneSince);
            goneSince = false;
        }
    }
    root.DeleteMenu();
    root.OnTick(0);
    Page::g_enmCurrentWork = Page::WORK_NONE;
    return 0;
}
