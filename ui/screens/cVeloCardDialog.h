#pragma once
// The window of the card procedures (renewal, recovery, interim card): a mode shown as a
// pattern, a title and five lines, on trunk 8 of "Common_dialog_m". The card sequences open and
// close it themselves (its flags, its momlists and its close time). Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

struct sMsgLangSet;

class cVeloCardDialog : public cVeloEffect
{
public:
    static constexpr int32_t kTRUNK = 8;

    int32_t mode = 0;
    const char* texts[6] = {}; // title, lines 1 to 5; the caller keeps them alive
    int32_t closeTime = 0;     // the sequences' own
    uint8_t firstShow = 1;

    explicit cVeloCardDialog(const char* stem);
    ~cVeloCardDialog() override;

    void set(long mode, const char* title, const char* line1, const char* line2,
             const char* line3, const char* line4, const char* line5);
    void set(long mode, const sMsgLangSet& message);
    void setparam(bool fill);
};

cVeloCardDialog* createCardDialog();
void disposeCardDialog(cVeloCardDialog* dialog);
