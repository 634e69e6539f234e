// Fuzz target: any bytes as the development joystick's event stream, written into a FIFO in the
// pieces the input chooses (the joystick interface delivers whole 8-byte events, a pipe may cut
// them anywhere), each piece followed by a frame of the input layer. Input: pieces of
// [flags][length][that many bytes]; flags bit 0: the writer closes its end after the piece (the
// reader then sees the end of the pipe), bit 1: the joystick is opened again before the piece
// (every button lets go, and a part event held from before is dropped). Checked after every frame, against a model of the
// whole events written since the last open: the buttons, port 2's word and port 0's merged bits,
// every axis and whether it was reported, the events read and dropped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <string>

#include "cabinet/InterfaceJoystick.h"
#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;
using Event = InterfaceJoystick::Event;

// The FIFO of this process, made once; its write end is held read-write, so that opening it never
// waits and a reader sees "nothing pending" rather than the end while it is held.
struct Fifo
{
    std::string folder;
    std::string path;
    int writer = -1;

    Fifo()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "joystick_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        folder = pattern;
        path = folder + "/js0";
        if (::mkfifo(path.c_str(), 0600) == 0)
            reopenWriter();
    }
    ~Fifo()
    {
        closeWriter();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    void reopenWriter()
    {
        closeWriter();
        writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    void closeWriter()
    {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }
};

// The joystick's state as the interface's rules give it.
struct Model
{
    uint32_t buttons = 0;
    int16_t axes[InterfaceJoystick::kMAX_AXES] = {};
    uint8_t seen = 0;
    uint32_t read = 0, dropped = 0;
    uint8_t partial[sizeof(Event)] = {};
    size_t partialSize = 0;

    void take(const uint8_t* bytes, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            partial[partialSize++] = bytes[i];
            if (partialSize < sizeof(Event))
                continue;
            partialSize = 0;
            // Little-endian fields: time (4), value (2), type, number.
            const int16_t value = int16_t(uint16_t(partial[4] | partial[5] << 8));
            const uint8_t type = uint8_t(partial[6] & 0x7F);
            const uint8_t number = partial[7];
            ++read;
            if (type == 1 && number < InterfaceJoystick::kMAX_BUTTONS) {
                const uint32_t bit = 1u << number;
                buttons = value != 0 ? buttons | bit : buttons & ~bit;
            } else if (type == 2 && number < InterfaceJoystick::kMAX_AXES) {
                axes[number] = value == -32768 ? int16_t(-32767) : value;
                seen = uint8_t(seen | 1u << number);
            } else {
                ++dropped;
            }
        }
    }
};

// Port 0's bits of the joystick's buttons, in the interface's layout.
uint32_t mergedBits(uint32_t buttons)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < _sInterface::kJoystickPort0Count; ++i)
        if (buttons & 1u << i)
            word |= _sInterface::kJoystickPort0[i];
    return word;
}

void compare(const Model& model)
{
    const InterfaceJoystick& joystick = _sInterface::getJoystick();
    check(joystick.isOpen());
    check(joystick.buttons() == model.buttons);
    check(_sInterface::getPortWord(_sInterface::PORT_JOYSTICK) == model.buttons);
    // The keyboard and mouse are off: port 0 holds the joystick's merged bits alone.
    check(_sInterface::getPortWord(_sInterface::PORT_MERGED) == mergedBits(model.buttons));
    for (size_t i = 0; i < InterfaceJoystick::kMAX_AXES; ++i) {
        check(joystick.axis(i) == model.axes[i]);
        check(joystick.hasAxis(i) == ((model.seen >> i & 1) != 0));
        check(joystick.axis(i) >= -32767);
    }
    check(joystick.axis(InterfaceJoystick::kMAX_AXES) == 0);
    check(!joystick.hasAxis(InterfaceJoystick::kMAX_AXES));
    check(joystick.eventsRead() == model.read);
    check(joystick.eventsDropped() == model.dropped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fifo fifo;
    check(fifo.writer >= 0);
    _sSystem::g_isUse_Joystick = true;
    _sSystem::g_isUse_Keyboard = false;
    _sSystem::g_isUse_Mouse = false;
    _sInterface::reset();
    check(_sInterface::openJoystick(fifo.path.c_str()));
    Model model;
    uint32_t time = 1000;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* bytes = data + at + 2;
        at += 2 + length;
        if (flags & 2) {
            check(_sInterface::openJoystick(fifo.path.c_str()));
            // Opened again: nothing stays held, the counts and a part event start over.
            model = Model{};
        }
        if (fifo.writer < 0)
            fifo.reopenWriter();
        check(fifo.writer >= 0);
        // A piece is far below what a pipe holds: it goes in whole.
        check(length == 0 || ::write(fifo.writer, bytes, length) == ssize_t(length));
        model.take(bytes, length);
        if (flags & 1)
            fifo.closeWriter();
        time += 16;
        _sInterface::execute(time);
        compare(model);
        // A frame with nothing new changes nothing.
        time += 16;
        _sInterface::execute(time);
        compare(model);
    }
    _sInterface::closeJoystick();
    _sSystem::g_isUse_Joystick = false;
    _sInterface::reset();
    if (fifo.writer < 0)
        fifo.reopenWriter();
    return 0;
}
