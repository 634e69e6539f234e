// LED state of the DIP-switch board; set by the main thread, read by tests and diagnostics.
#include "cabinet/amDipsw.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_dipswLeds{0};
std::atomic<bool> g_dipswEcho{false};

} // namespace

int amDipswSetLed(int value)
{
    const int leds = value & 0x3;
    const int before = g_dipswLeds.exchange(leds);
    if (before != leds && g_dipswEcho.load())
        std::printf("[amDipsw] LED %d\n", leds);
    return 0;
}

int amDipswGetLed()
{
    return g_dipswLeds.load();
}

void amDipswSetLedEcho(bool echo)
{
    g_dipswEcho.store(echo);
}
