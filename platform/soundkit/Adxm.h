#pragma once
// Main server of the sound kit.

// Runs one step of every server of the kit: the file system publishes the progress of running
// reads and ends the reads whose transfer is complete. Safe to call from several threads at
// once (the game pumps from its audio thread and from the main thread).
void ADXM_ExecMain();
