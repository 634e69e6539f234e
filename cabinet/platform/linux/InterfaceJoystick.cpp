#include "cabinet/InterfaceJoystick.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

static_assert(sizeof(js_event) == sizeof(InterfaceJoystick::Event), "event layout");
static_assert(JS_EVENT_BUTTON == InterfaceJoystick::kEVENT_BUTTON, "event type");
static_assert(JS_EVENT_AXIS == InterfaceJoystick::kEVENT_AXIS, "event type");
static_assert(JS_EVENT_INIT == InterfaceJoystick::kEVENT_INIT, "event type");

InterfaceJoystick::~InterfaceJoystick()
{
    close();
}

bool InterfaceJoystick::open(const char* path)
{
    close();
    mRead = 0;
    mDropped = 0;
    if (!path)
        return false;
    mFd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return mFd >= 0;
}

void InterfaceJoystick::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mButtons = 0;
    std::memset(mAxes, 0, sizeof mAxes);
    mAxisSeen = 0;
    mPartialSize = 0;
}

bool InterfaceJoystick::isOpen() const
{
    return mFd >= 0;
}

void InterfaceJoystick::poll()
{
    if (mFd < 0)
        return;
    uint8_t buffer[64 * sizeof(Event)];
    for (;;) {
        std::memcpy(buffer, mPartial, mPartialSize);
        const ssize_t n = ::read(mFd, buffer + mPartialSize, sizeof buffer - mPartialSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                close(); // unplugged: nothing stays held
            return;
        }
        if (n == 0)
            return; // end of a file or a pipe without writer: no more events for now
        const size_t total = mPartialSize + size_t(n);
        size_t at = 0;
        for (; total - at >= sizeof(Event); at += sizeof(Event)) {
            Event event;
            std::memcpy(&event, buffer + at, sizeof event);
            apply(event);
        }
        mPartialSize = total - at;
        std::memcpy(mPartial, buffer + at, mPartialSize);
    }
}

void InterfaceJoystick::apply(const Event& event)
{
    ++mRead;
    const uint8_t type = uint8_t(event.type & ~kEVENT_INIT);
    if (type == kEVENT_BUTTON && event.number < kMAX_BUTTONS) {
        const uint32_t bit = 1u << event.number;
        mButtons = event.value ? mButtons | bit : mButtons & ~bit;
    } else if (type == kEVENT_AXIS && event.number < kMAX_AXES) {
        // -32768 is possible on the wire; the interface's range is symmetric.
        mAxes[event.number] = event.value < -32767 ? int16_t(-32767) : event.value;
        mAxisSeen = uint8_t(mAxisSeen | (1u << event.number));
    } else {
        ++mDropped;
    }
}

uint32_t InterfaceJoystick::buttons() const
{
    return mButtons;
}

int16_t InterfaceJoystick::axis(size_t index) const
{
    return index < kMAX_AXES ? mAxes[index] : int16_t(0);
}

bool InterfaceJoystick::hasAxis(size_t index) const
{
    return index < kMAX_AXES && (mAxisSeen & (1u << index)) != 0;
}

uint32_t InterfaceJoystick::eventsRead() const
{
    return mRead;
}

uint32_t InterfaceJoystick::eventsDropped() const
{
    return mDropped;
}
