#pragma once
// The dialog viewer: shows every message of the game's three dialog message tables, one at a
// time, in the dialog the game uses for it: kind 0 the error dialog (the card procedures' error
// catalogue, then their resume steps), kind 1 the card dialog, kind 2 the layout manager's
// message dialog. Left and right change the kind, up and down the message (both wrap); each
// change closes the shown dialog and opens the next. Keys count only 500 ms after a showing, one
// a frame, the first of left, right, up, down and Escape.
#include <cstdint>

#include "app/cSequence.h"

class cVeloCardDialog;
class cVeloErrorDialog;

class seqDialogViewer : public cSequence
{
public:
    enum STATE : int32_t { STATE_INITIALIZE = 0, STATE_VIEW = 1, STATE_CHANGE = 2, STATE_END = 3 };
    enum KIND : int32_t { KIND_ERROR = 0, KIND_CARD = 1, KIND_MESSAGE = 2, kKINDS = 3 };
    static constexpr int32_t kLOCKOUT_MS = 500;

    int32_t kind = 0;
    int32_t message = 0;
    int32_t nextKind = 0;
    int32_t nextMessage = 0;
    const void* shownMessage = nullptr;
    int32_t shownTime = 0;
    cVeloCardDialog* cardDialog = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    bool cardOpen = false;

    seqDialogViewer() = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void*) override {}
    void onDraw(void*) override {}
    void onExit(void* arg) override;
    void makeName() override;

    // One tick on the UI input's trigger word.
    void tick(uint32_t trigger);
    // The messages of a kind's table, and message i of it (null past the last: the table's end).
    static int32_t tableSize(int32_t kind);
    static const void* tableEntry(int32_t kind, int32_t i);

private:
    void show();
    void close();
};
