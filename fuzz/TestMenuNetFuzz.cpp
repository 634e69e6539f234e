// What the network and card pages of the test menu take from outside, fed from the input:
// host status datagrams into the network test's two in-shop checks, IP datagrams into the ping
// page's reply check, and, in the card restoration page, the store of failed card saves and the
// card unit's answers (header read, card id, polls, counter 2, job results, unit states).
//
// Layout: byte 0 the operator record's seat (mod 9); byte 1 bit 0 an access code key; then
// chunks of [kind byte][length, 2 bytes little-endian, at most 1100][bytes] while they last.
// Kind bit 0: the pair link's check (else the in-shop server's); every chunk goes to both the
// network page and the ping check. The store of failed saves is the whole input repeated (its
// version word set so that it is taken), and the card answers are the input read in a ring.
// After each step: the verdict lines are texts of the page's own, a caption keeps within 63
// characters, the work step stays within its steps, and a reply type read lies inside the
// datagram.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/cJobDesc.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cSystem.h"
#include "player/cCardIF.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenuCardRestoration.h"
#include "testmenu/TclMenuNetworkTest.h"
#include "testmenu/TclPingSocket.h"
#include "testmenu/TclTest.h"

namespace {

constexpr size_t kHEADER = 2;
constexpr size_t kMAX_CHUNK = 1100; // past a record's 1024 bytes
constexpr size_t kMAX_CHUNKS = 64;
constexpr int kCARD_FRAMES = 600;
constexpr size_t kCAPTION_MAX = 63;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The input read in a ring: the card unit's answers.
class Answers
{
public:
    Answers(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        const uint8_t value = m_data[m_at];
        m_at = (m_at + 1) % m_size;
        return value;
    }
    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(byte()) << (8 * i);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A card unit whose every answer comes from the input. Jobs end at once, done, with a result and
// a unit state of the input's choosing.
class ScriptedCard : public cCardIF
{
public:
    explicit ScriptedCard(Answers& answers) : m_answers(answers) { unitEnabled = 1; }

    int getCounter(int) override { return m_answers.byte(); }
    int setCounter(int) override { return m_answers.byte() & 1; }
    int getCardID() override { return int(m_answers.word()); }
    bool isCardIFAlive() override { return (m_answers.byte() & 0x0F) != 0; }
    bool isInserted() override { return m_answers.byte() & 1; }
    int readHeader() override { return m_answers.byte() & 1; }
    int rewriteCard(const void* image) override
    {
        require(image != nullptr);
        return m_answers.byte() & 1;
    }
    int pollingCard() override { return int(m_answers.byte() % 3) - 1; }
    int reqCancel() override { return 0; }
    void reqLoad(cJobDesc* job) override { end(job); }
    void reqEject(cJobDesc* job) override { end(job); }
    void reqClose(cJobDesc* job) override { end(job); }
    void reqPrint(cJobDesc* job, bool) override { end(job); }
    void setUserName(const char* name) override
    {
        require(name != nullptr && std::strlen(name) < 32);
    }

private:
    void end(cJobDesc* job)
    {
        require(job != nullptr);
        const uint8_t how = m_answers.byte();
        unitState = how & 1 ? UNIT_ERROR : UNIT_READY;
        errorNumber = how & 2 ? 423 : 400 + (how >> 2);
        setJobResult(job, how & 4 ? RESULT_EJECT_FAILED : RESULT_OK);
        // Now and then a job stays in flight for a while.
        job->state.store(how & 8 ? cJobDesc::STATE_RUNNING : cJobDesc::STATE_DONE);
        m_pending = job;
    }

public:
    // A job left running ends on a later frame.
    void frame()
    {
        if (m_pending && (m_answers.byte() & 3) == 0)
            m_pending->state.store(cJobDesc::STATE_DONE);
    }
    // At the end of an input: the page's descriptor outlives the card, so no job stays running
    // into the next input.
    void settle()
    {
        if (m_pending)
            m_pending->state.store(cJobDesc::STATE_DONE);
        m_pending = nullptr;
    }

private:
    Answers& m_answers;
    cJobDesc* m_pending = nullptr;
};

int32_t g_seconds = 0;
int32_t steppedClock()
{
    return g_seconds;
}

bool pageText(const char* text)
{
    static const char* const kTEXTS[] = {"GOOD ", "BAD  ", "N/A  ", "\tCHECK\t", "     ", ""};
    for (const char* known : kTEXTS)
        if (std::strcmp(text, known) == 0)
            return true;
    return false;
}

void checkCaptions(TCL_MENU& page)
{
    for (int i = 0; i < page.GetItemCount(); ++i) {
        const char* caption = page.GetItem(i)->GetCaption();
        require(caption != nullptr && std::strlen(caption) <= kCAPTION_MAX);
    }
}

// Draws nothing, checks every line's bounds.
class CheckingDraw : public TCL_DRAW
{
public:
    void DrawText(int, int, uint32_t, const char* text) override
    {
        require(text && std::strlen(text) <= kTEXT_MAX);
    }
    void DrawText(const TCL_LOCATOR&, const char* text, uint32_t, TCL_TEXT_ALIGN, uint32_t) override
    {
        char buffer[kTEXT_MAX + 1];
        GetTextString(buffer, sizeof buffer, text);
        require(std::strlen(buffer) <= kTEXT_MAX);
    }
};

struct Services
{
    Services()
    {
        tSingletonSupport<cSystem>::_pInstance = &machine;
        TCL_MENU_CARD_RESTORATION_TRV::SetClock(&steppedClock);
    }
    // The machine for its store of failed card saves and its settings; nothing of it started.
    cSystem machine;
};

void feedNetwork(const uint8_t* data, size_t size)
{
    TCL_MENU_NETWORK_TEST_TRV page;
    TCL_TEST root;
    require(root.AddMenu(&page) == 0);
    root.OnTick(0); // entry, then the in-shop server's check starts
    root.OnTick(0);
    size_t at = kHEADER;
    for (size_t n = 0; n < kMAX_CHUNKS && at + 3 <= size; ++n) {
        const uint8_t kind = data[at];
        const size_t length =
            std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, kMAX_CHUNK);
        at += 3;
        const size_t taken = std::min(length, size - at);
        const uint8_t* bytes = data + at;
        at += taken;

        const int32_t before = page.GetHeard();
        page.TakeRecord(taken ? bytes : nullptr, long(taken), kind & 1);
        const int32_t after = page.GetHeard();
        require(after == before || (after == before + 1 && taken == 1024));

        // The reply check, with the partner the datagram names as its source when it has one.
        uint32_t partner = 0;
        if (taken >= 16)
            partner = uint32_t(bytes[12]) << 24 | uint32_t(bytes[13]) << 16
                      | uint32_t(bytes[14]) << 8 | bytes[15];
        const int type = TclPingReply(taken ? bytes : nullptr, taken, kind & 2 ? partner : 0);
        if (type >= 0) {
            const size_t header = size_t(bytes[0] & 0x0F) * 4;
            require(header >= 20 && taken >= header + 8 && type == bytes[header]);
        }
        root.OnTick(0);
        for (int line = 0; line < TCL_MENU_NETWORK_TEST_TRV::kLINES; ++line)
            require(pageText(page.GetResult(line)));
    }
    // To the end: without a settings file the gateway is unknown, so the remote lines are N/A.
    for (int i = 0;
         i < 2000 && TCL_MENU_NETWORK_TEST_TRV::GetPhase() != TCL_MENU_NETWORK_TEST_TRV::PHASE_DONE;
         ++i)
        root.OnTick(0);
    require(TCL_MENU_NETWORK_TEST_TRV::GetPhase() == TCL_MENU_NETWORK_TEST_TRV::PHASE_DONE);
    for (int line = 0; line < TCL_MENU_NETWORK_TEST_TRV::kLINES; ++line)
        require(pageText(page.GetResult(line)));
    root.DeleteMenu();
    root.OnTick(0);
}

void feedCards(Services& services, const uint8_t* data, size_t size)
{
    cCardBackup* store = services.machine.getCardBackup();
    require(store != nullptr);
    auto stored = std::make_unique<sCardBackupStore>();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(stored.get());
    for (size_t i = 0; i < sizeof *stored; ++i)
        bytes[i] = data[i % size];
    stored->version = sCardBackupStore::kVERSION;
    store->loadStore(*stored);
    std::strcpy(services.machine._platformSettings.device.accessCodeKey,
                data[1] & 1 ? "0123456789ABCDEF" : "");

    Answers answers(data, size);
    ScriptedCard card(answers);
    cCardIF::pInstance = &card;
    {
        TCL_MENU_CARD_RESTORATION_TRV page;
        TCL_TEST root;
        require(root.AddMenu(&page) == 0);
        for (int frame = 0; frame < kCARD_FRAMES; ++frame) {
            card.frame();
            // The operator's keys and the clock, from the answers too.
            const uint8_t keys = answers.byte();
            g_seconds += keys >> 6;
            root.OnTick(keys & (TCL_KEY_TEST | TCL_KEY_SERVICE));
            if (root.GetMenuCount() == 0)
                root.AddMenu(&page);
            checkCaptions(page);
            page.OnRender(TCL_LOCATOR(0, 0));
            require(page.GetStep() >= -1 && page.GetStep() <= 10);
            require(page.GetResidents() >= 0 && page.GetResidents() <= cCardBackup::kSLOTS);
        }
        // Whatever the work was at, leaving it behind frees what it held.
        root.DeleteMenu();
        root.OnTick(0);
    }
    card.settle();
    cCardIF::pInstance = nullptr;
    TCL_MENU_CARD_RESTORATION_TRV::g_enmCurrentWork = TCL_MENU_CARD_RESTORATION_TRV::WORK_IDLE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHEADER)
        return 0;
    static Services services;
    trv::cBackup_eeprom record;
    record.setByte(trv::cBackup_eeprom::OFS_SEAT, uint8_t(data[0] % 9));
    g_pBackup_eeprom = &record;
    CheckingDraw draw;
    feedNetwork(data, size);
    feedCards(services, data, size);
    g_pBackup_eeprom = nullptr;
    return 0;
}
