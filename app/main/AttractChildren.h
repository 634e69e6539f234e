#pragma once
// The root's children from the scene sequences: the attract loop and the error display, made
// with the application's answers to what they ask of it (seq/SeqAppHooks.h) in place.
class cSequence;

cSequence* makeAdvertiseChild();
cSequence* makeErrorDispChild();
// Fills the scene sequences' hook table from the running application.
void installSeqAppHooks();
