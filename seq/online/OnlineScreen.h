#pragma once
// What the online battle's screens share: the layout manager's message dialog, the entry pack
// and its matching sub-pack (each null when the program runs without layouts), the frame-clock
// test of a deadline, and the language of the machine.
#include <cstdint>

class cMatchInterface;
class cVeloEntryPack;
class cVeloMatchingSubPack;
class cVeloMessageDialog;

namespace online_screen {

cVeloMessageDialog* layoutDialog();
// True when no dialog is shown (or there is none).
bool dialogEnded();
void closeLayoutDialog();
cVeloEntryPack* entryPack();
cVeloMatchingSubPack* matchingPack();
// The session's match interface, or null.
cMatchInterface* match();
// The frame clock is past time.
bool past(int32_t time);
// The machine's language setting asks for English.
bool english();

} // namespace online_screen
