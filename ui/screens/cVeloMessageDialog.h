#pragma once
// The layout manager's one message dialog: a window of one of eleven kinds with a title and up
// to three lines, an optional yes/no choice with its operation guide, and an optional grey-out
// layer that dims the screen behind it. Opening and closing animate the layouts; a closed dialog
// reports its end only once its closing animation has had its 500 ms.
//
//     dialog->set(2, false, "Initializing ...", nullptr, nullptr, nullptr);
//     dialog->start();
//     ... dialog->end(); ... while (!dialog->isEnd()) frames ...
//
// The three effects are drawn by the layout manager like every running effect; update() runs
// the three close timers once a frame. Main thread only.
#include <cstdint>

#include "ui/screens/sDialogMsg.h"

class cVeloEffect;

class cVeloMessageDialog
{
public:
    // Room for the longest line a sequence gives (the card step's stocker guide, 139 bytes of
    // UTF-8 with its markup): a shorter field cut such a line inside a character and lost its
    // closing markup.
    static constexpr int32_t kTEXT_BYTES = 256;
    static constexpr int32_t kCLOSE_MS = 500;
    static constexpr int32_t kNO_TIME = -1;
    static constexpr int32_t kKINDS = 11;
    static constexpr int32_t kGREY_OUT_KIND = 9; // the grey-out layer's own trunk
    // The right edge of the texts' box in the layout plane (x right, origin at the middle of
    // the 800-unit window): a line that would run past it from its module's place goes on
    // below, since a dialog's lines tell the player what to do and must be read whole.
    static constexpr float kTEXT_RIGHT = 375.0f;
    enum { YES = 0, NO = 1 };

    char title[kTEXT_BYTES] = {};
    char message1[kTEXT_BYTES] = {};
    char message2[kTEXT_BYTES] = {};
    char message3[kTEXT_BYTES] = {};
    int32_t kind = 0;
    int32_t choice = YES;
    uint8_t greyOutWanted = 1;
    uint8_t ending = 0;
    cVeloEffect* guide = nullptr; // "Common_inst_sel_dialog_m"
    int32_t guideCloseTime = kNO_TIME;
    cVeloEffect* dialog = nullptr; // "Common_dialog_m" on the trunk of the kind
    int32_t dialogCloseTime = kNO_TIME;
    cVeloEffect* greyOut = nullptr; // "Common_dialog_m" on trunk 9
    int32_t greyOutCloseTime = kNO_TIME;
    uint8_t shown = 0;

    cVeloMessageDialog();
    ~cVeloMessageDialog();
    cVeloMessageDialog(const cVeloMessageDialog&) = delete;
    cVeloMessageDialog& operator=(const cVeloMessageDialog&) = delete;

    // ---- Texts ----
    void set(const sDialogMsg& message);
    void set(long kind, bool greyOut, const char* title, const char* line1, const char* line2,
             const char* line3);
    void setTitle(const char* text);
    void setMessage(const char* line1, const char* line2, const char* line3);

    // ---- Opening, closing, the choice ----
    void start();
    void end();
    void setYes();
    void setNo();
    void setLeft();
    void setRight();
    bool isYes() const { return choice == YES; }
    bool isStart() const { return shown != 0; }
    bool isEnd() const { return shown == 0; }

    // ---- The operation guide and the grey-out layer ----
    void startOperationGuide();
    void endOperationGuide();
    void destroyOperationGuide();
    bool isStartOperationGuide() const;
    void endGreyout();

    // ---- Frames ----
    void initialize() {}
    void update(float step);
    void draw() {}
    // Stops the three effects at once, without their closing animation.
    void destroy();

private:
    // The closing momlist of the current kind for the current choice.
    uint32_t closingMomlist() const;
    void putTexts();
    // A text into text module code, wrapped to the room right of its place (element -1), or
    // into element `element` of text-array module code as it is.
    void put(long code, long element, const char* text);
    void switchChoice();
};
