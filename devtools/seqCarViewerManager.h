#pragma once
// The developer menu's way into the car viewer: a maker, then one of its cars, is chosen from
// lists on the text overlay, and the car viewer runs for that car as this sequence's child.
// When the viewer ends the maker choice comes back with its cursor where it was; leaving the
// maker or car choice ends the manager.
#include <cstdint>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"

class CarViewerMakerSelecter : public tSelecter<char*>
{
};

class CarViewerCarSelecter : public tSelecter<char*>
{
};

class seqCarViewerManager : public cSequence
{
public:
    enum : int32_t {
        STATE_MAKER = 0,
        STATE_CAR = 1,
        STATE_VIEWER = 2,
    };

    static CarViewerMakerSelecter* s_pMakerSelecter;
    static CarViewerCarSelecter* s_pCarSelecter;

    int32_t makerIndex = 0;
    int32_t carIndex = 0;
    // The slot of the running viewer, -1 when none.
    int32_t viewerSlot = -1;

    seqCarViewerManager() = default;
    ~seqCarViewerManager() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // The car id the car choice's cursor names (maker index times 256 plus car index).
    uint16_t chosenCarId() const;

private:
    void buildCarSelecter();
    static void freeSelecters();
};
