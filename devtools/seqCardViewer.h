#pragma once
// The card data viewer: reads the card in the unit into its own image, shows and edits it field
// by field (CardViewerTable.h), works the unit's counters, then saves the image back, copies it
// onto a second card as a reissued card, prints a reissued card's face, or cancels; each ends by
// ejecting the card and ending the tool. A developer tool: a card editor and cloner.
//
// Every card request goes to the installed card interface as a job on the viewer's own
// descriptor, reset to idle before each request. A request the interface did not queue leaves it
// idle and counts as refused; a refused or failed eject, load, read, write or print is shown in
// colour 1 and leads to the eject (a failed eject there ends the tool), the message staying until
// Start or Escape. Escape leaves without writing: it gives up a load that waits for a card, and
// in the edit it cancels. Save and copy write only an image whose two regions were both read
// whole, so nothing half-read ever reaches a card.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "devtools/CardViewerTable.h"

class seqCardViewer : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_READ = 0,
        STATE_EDIT = 1,
        STATE_SAVE = 2,
        STATE_COPY_READ = 3,
        STATE_COPY_WRITE = 4,
        STATE_PRINT = 5,
        STATE_EJECT = 6,
        STATE_END = 7,
    };
    enum ACTION : int32_t { ACTION_NONE = 0, ACTION_SAVE = 1, ACTION_CANCEL = 2, ACTION_COPY = 3, ACTION_PRINT = 4 };
    // The idle and done state words of the viewer's descriptor.
    static constexpr int32_t kJOB_IDLE = cJobDesc::STATE_IDLE;
    static constexpr int32_t kJOB_DONE = cJobDesc::STATE_DONE;
    // The write options of a save: the whole image, the card's stamp and flag word kept.
    static constexpr unsigned long kSAVE_OPTIONS = 17;
    static constexpr int kFAILURE_ROW = 20;

    cJobDesc job;
    cardviewer::sCardViewerEdit edit;
    int32_t ndv = 0;
    // Both regions of the image came from the card.
    bool imageWhole = false;
    // Escape was pressed, and it gave up a load that waited for a card.
    bool leaveRequested = false;
    bool loadCancelled = false;
    // The last failure, shown in colour 1; empty when none.
    char failure[96] = {};

    seqCardViewer() = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onUpdate(void*) override {}
    void onExit(void*) override {}
    void makeName() override;

    // ---- One step operation a state ----
    void tickInitialize();
    void tickEdit();
    void tickSave();
    void tickCopy0();
    void tickCopy1();
    void tickPrint();
    void tickEject();
    // The edit pass on this frame's inputs (cUi and port 1), its table on the overlay.
    void drawEdit();
    // The same on given inputs; the table into `screen` when not null.
    void drawEdit(const cardviewer::sCardViewerInput& in, cardviewer::sCardViewerScreen* screen);

    // The viewer's file-wide data (image, scratch image, stamps, texts).
    static cardviewer::sCardViewerImages& images();

private:
    enum POLL : int32_t { POLL_WAITING = 0, POLL_GOOD = 1, POLL_FAILED = -1 };
    void initJob();
    // The descriptor back to idle with `buffer` for the next request.
    void prepare(void* buffer);
    // The running request: waiting, done well, or failed (noted, the eject state entered).
    POLL poll(const char* what);
    void fail(const char* what, const char* why, int32_t code);
};
