#pragma once
// The body-colour step of the car selection: up to eight colour chips of the chosen car, hidden
// colours left out, each with its name, a two-tone marker, a second marker and the chip at the
// cursor highlighted, on "CAR030_color_menu_m". The chips are painted from the car database
// (setColor, called by the colour chip editor's update every frame). Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cCarData;
class cColorChipEditor;

class cVeloColorSelect : public cRawVeloEffect
{
public:
    static constexpr int kSLOTS = 8;
    static constexpr int kLABEL_SIZE = 256;
    // Colour record flags.
    enum : int32_t { kFLAG_HIDDEN = 2, kFLAG_TWO_TONE = 4, kFLAG_MARKER = 8 };
    enum : long { kCODE_CURSOR = 16 };

    int32_t cursor = 0;
    int32_t carId = 0;
    int32_t slotCount = kSLOTS;
    int32_t firstColor = 0; // no operation changes it
    int32_t offeredColors = 0;

    cVeloColorSelect() = default;
    ~cVeloColorSelect() override = default;

    void start();
    void end();
    // No wrap here: tick and setColor wrap the cursor.
    void incCursor() { ++cursor; }
    void decCursor() { --cursor; }
    void setCursor(long value) { cursor = int32_t(value); }
    void setMaxColor(long count) { slotCount = int32_t(count); }
    void setCar(long id) { carId = int32_t(id); }

    // Slot count from the offered colours (at most 8), the cursor wrapped, the chips marked.
    void tick(float step) override;
    void changeCursor();
    // Paints the shown chips from the car database and tells the editor the car, the cursor and
    // the colour under the cursor.
    void setColor(cColorChipEditor* editor);

    // The car record of carId; null without a database or record.
    const cCarData* getCarData() const;

private:
    void wrapCursor();
};
