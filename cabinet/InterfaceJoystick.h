#pragma once
// The development joystick through the Linux joystick interface: a device (or any file or pipe
// carrying the same 8-byte events) read without blocking, keeping the state of up to 32 buttons
// and 8 axes. Events of higher numbers are counted and dropped. A read error other than "nothing
// pending" (the device was unplugged) closes it and lets every button go; the end of a file or
// pipe only means no more events for now.
#include <cstddef>
#include <cstdint>

class InterfaceJoystick
{
public:
    enum { kMAX_BUTTONS = 32, kMAX_AXES = 8 };

    InterfaceJoystick() = default;
    ~InterfaceJoystick();
    InterfaceJoystick(const InterfaceJoystick&) = delete;
    InterfaceJoystick& operator=(const InterfaceJoystick&) = delete;

    // Opens the device read-only and non-blocking; false when it cannot be opened.
    bool open(const char* path);
    void close();
    bool isOpen() const;

    // Takes every pending event. Never waits.
    void poll();

    // Bit n: button n held.
    uint32_t buttons() const;
    // -32767 .. 32767; 0 for an axis never reported.
    int16_t axis(size_t index) const;
    bool hasAxis(size_t index) const;

    // Events since the last open, and those of them dropped.
    uint32_t eventsRead() const;
    uint32_t eventsDropped() const;

    // One event in the interface's format (what the device delivers), for the decoder and tests.
    struct Event
    {
        uint32_t time; // milliseconds
        int16_t value;
        uint8_t type; // 0x01 button, 0x02 axis, | 0x80 initial state
        uint8_t number;
    };
    static_assert(sizeof(Event) == 8, "the joystick interface's event is 8 bytes");
    enum : uint8_t { kEVENT_BUTTON = 0x01, kEVENT_AXIS = 0x02, kEVENT_INIT = 0x80 };

    // Applies one event to the state.
    void apply(const Event& event);

private:
    int mFd = -1;
    uint32_t mButtons = 0;
    int16_t mAxes[kMAX_AXES] = {};
    uint8_t mAxisSeen = 0;
    uint8_t mPartial[sizeof(Event)] = {};
    size_t mPartialSize = 0; // a pipe may deliver an event in pieces
    uint32_t mRead = 0;
    uint32_t mDropped = 0;
};
