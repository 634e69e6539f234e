#pragma once
// The two LEDs of the cabinet's DIP-switch board, kept in memory on this machine.

// Lights the first LED with bit 0 of value and the second with bit 1; other bits are ignored.
// Returns 0.
int amDipswSetLed(int value);
// The LED bits last set (0 to 3), 0 before the first call.
int amDipswGetLed();
// Prints "[amDipsw] LED n" on standard output whenever the LED bits change (off by default: the
// boot sets them every frame).
void amDipswSetLedEcho(bool echo);
