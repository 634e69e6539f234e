// Fuzz target: the card unit daemon's stand-in (platform/cardunit/CardUnitDaemon.h) over its
// three inputs: control lines, the card files of its folder and the game's commands through the
// mailbox, a fresh daemon and an emptied folder for each input, on a segment of this process's
// own key. The steps, until the input ends, each an operation byte (low two bits the kind):
//   0  a control line: [length, 1 byte][that many bytes], given to control();
//   1  a file in the folder: [name, 1 byte: bits 0-1 which of four names, bits 2-3 a regular
//      file, a folder, a FIFO or nothing][length, 2 bytes little-endian, at most 4,200][bytes];
//   2  a command as the game sends it: [command][argument, 4 bytes LE][field, 1 byte: bits 0-1
//      card data, the flag, stamp and generation words, the print area or the print image,
//      bits 2-7 times 32 the offset into it][length, 2 bytes LE][bytes, written there first];
//      operation bit 2 raises the cancel bit after the command, bits 3-4 are polls beyond one;
//   3  the control byte set to [1 byte] and one poll (the daemon must leave a locked mailbox).
// Checked after every poll: an answer changes the sequence number by one and leaves the busy bit
// clear, the status bits and unit status bytes are the daemon's own, no temporary file is left
// in the folder and every print is a whole 556 x 400 picture; at the end the segment is gone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/cardunit/CardUnitDaemon.h"
#include "platform/cardunit/CardUnitMailbox.h"

using namespace cardunit;
using fuzzsupport::check;

namespace {

constexpr size_t kMAX_FILE = 4200;
const char* const kNAMES[4] = {"a.crd", "b.crd", "unit000.crd", "unit001.crd"};

using Reader = fuzzsupport::ByteReader;

const std::string& folder()
{
    static const std::string made = fuzzsupport::scratchFolder("card_daemon_fuzz");
    return made;
}

void emptyFolder()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void putFile(Reader& in)
{
    const uint8_t which = in.byte();
    const size_t length = in.u16() % (kMAX_FILE + 1);
    const std::string bytes = in.take(length);
    const std::string path = folder() + "/" + kNAMES[which & 3];
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch ((which >> 2) & 3) {
    case 0:
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        break;
    case 1: std::filesystem::create_directory(path, ignored); break;
    case 2: ::mkfifo(path.c_str(), 0600); break;
    default: break;
    }
}

// The folder after a poll: no temporary file of a replace left, every print whole.
void checkFolder()
{
    std::error_code ignored;
    const size_t printBytes = std::strlen("P4\n556 400\n") + kEXPORT_SIZE;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
        const std::string name = entry.path().filename().string();
        check(name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0);
        if (name.rfind("print-", 0) == 0)
            check(entry.is_regular_file() && entry.file_size() == printBytes);
    }
}

void checkMailbox(const uint8_t* mailbox)
{
    check((mailbox[MB_STATUS] & ~(STATUS_ALIVE | STATUS_STOCK_EMPTY | STATUS_INSERTED)) == 0);
    check((mailbox[MB_STATUS] & STATUS_ALIVE) != 0);
    check(mailbox[MB_RPS1] == 0x00 || mailbox[MB_RPS1] == 0x11);
    check(mailbox[MB_RPS2] == 0x00 || mailbox[MB_RPS2] == 0x20);
}

// The game's side of the handshake: lock, command and argument, a new sequence number, unlock.
bool send(uint8_t* mailbox, uint8_t command, uint32_t argument)
{
    if (!takeControlBit(mailbox, CONTROL_GAME_LOCK, CONTROL_DAEMON_BUSY))
        return false;
    mailbox[MB_COMMAND] = command;
    nuvo::storeLE<uint32_t>(mailbox + MB_ARGUMENT, argument);
    storeSequence(mailbox, uint16_t(loadSequence(mailbox) + 1));
    dropControlBit(mailbox, CONTROL_GAME_LOCK);
    return true;
}

void fillField(uint8_t* mailbox, uint8_t field, const std::string& bytes)
{
    static const struct
    {
        uint32_t offset;
        uint32_t size;
    } kFIELDS[4] = {{MB_CARD_DATA, kCARD_DATA_SIZE},
                    {MB_FLAG_WORD, 8},
                    {MB_PRINT_AREA, 8},
                    {MB_PRINT_IMAGE, kPRINT_IMAGE_SIZE}};
    const auto& f = kFIELDS[field & 3];
    const size_t offset = size_t(field >> 2) * 32 % f.size;
    const size_t room = f.size - offset;
    std::memcpy(mailbox + f.offset + offset, bytes.data(), bytes.size() < room ? bytes.size() : room);
}

// A poll; an answer moved the sequence number on by one and let the mailbox go.
void pollOnce(CardUnitDaemon& daemon, uint8_t* mailbox)
{
    const uint16_t before = loadSequence(mailbox);
    daemon.poll();
    const uint16_t after = loadSequence(mailbox);
    check(after == before || after == uint16_t(before + 1));
    if (after != before)
        check((loadControl(mailbox) & CONTROL_DAEMON_BUSY) == 0);
    checkMailbox(mailbox);
    checkFolder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int key = 0x4D000000 | int(getpid() & 0xFFFFF);
    check(!folder().empty());
    emptyFolder();
    // The daemon's lines for the program's standard output, written but not kept.
    static std::FILE* const log = std::fopen("/dev/null", "w");
    CardUnitDaemon daemon(folder(), log);
    check(daemon.create(key));
    uint8_t* mailbox = daemon.mailbox();
    checkMailbox(mailbox);
    Reader in(data, size);
    while (in.more() && !daemon.finished()) {
        const uint8_t operation = in.byte();
        switch (operation & 3) {
        case 0: {
            const std::string line = in.take(in.byte());
            daemon.control(line);
            checkMailbox(mailbox);
            break;
        }
        case 1: putFile(in); break;
        case 2: {
            const uint8_t command = in.byte();
            const uint32_t argument = in.u32();
            const uint8_t field = in.byte();
            const std::string bytes = in.take(in.u16() % (kPRINT_IMAGE_SIZE + 1));
            fillField(mailbox, field, bytes);
            if (!send(mailbox, command, argument)) {
                // The daemon holds the mailbox (a command it has not answered): a cancel frees it.
                raiseControlBit(mailbox, CONTROL_CANCEL);
                pollOnce(daemon, mailbox);
                break;
            }
            if ((operation & 4) != 0)
                raiseControlBit(mailbox, CONTROL_CANCEL);
            for (int i = 0; i <= ((operation >> 3) & 3) && !daemon.finished(); ++i)
                pollOnce(daemon, mailbox);
            break;
        }
        default: {
            // Any control byte for one poll (a side that breaks the handshake), then the byte
            // as it was.
            const uint8_t original = loadControl(mailbox);
            __atomic_store_n(mailbox + MB_CONTROL, in.byte(), __ATOMIC_RELEASE);
            daemon.poll();
            checkMailbox(mailbox);
            checkFolder();
            __atomic_store_n(mailbox + MB_CONTROL, original, __ATOMIC_RELEASE);
            break;
        }
        }
    }
    daemon.destroy();
    check(daemon.segment() < 0 && daemon.mailbox() == nullptr);
    return 0;
}
