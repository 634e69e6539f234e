#pragma once
// The car model view of the car selection and garage screens: it hands the chosen car and colour
// to the game's database-access module (type 2047, code 1 of "CAR020_type_model_cam_m") and
// reads back where the layout places the model.
//
//     cVeloDB* view = new cVeloDB;
//     view->initialize(0);
//     view->display = 1;
//     on a choice: view->carId = car; view->colorId = colour; view->carRequested = 1; ...
//     per frame (the manager ticks it): draw the model at view->modelMatrix
//
// The module class reaches the view through cVeloDBAccessTarget: its instance state and its
// colour change. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "ui/layout/cVeloEffect.h"

// The database-access module's instance state the view writes and reads.
struct sVeloDBAccessState
{
    uint16_t carId = 0;
    int32_t colorId = 0;
    uint8_t reload = 0;  // set: the module loads the car anew
    uint8_t display = 0; // the model is shown
    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit; // from its incoming matrix, per frame
};

// What the database-access module class gives the view.
class cVeloDBAccessTarget
{
public:
    virtual ~cVeloDBAccessTarget() = default;
    virtual sVeloDBAccessState& dbAccessState() = 0;
    // The colour of the car already loaded changes to the state's colour.
    virtual void changeColor() = 0;
};

class cVeloDB : public cVeloEffect
{
public:
    static constexpr long kDB_ACCESS_CODE = 1;
    static constexpr uint32_t kID_DB_ACCESS = 2047;

    cVeloDB();

    // The module of code 1 each frame: the display flag goes to it, its world matrix comes back
    // as the model matrix; a car request (with or without a colour) reloads, a colour request
    // alone changes the colour. Nothing without the module.
    void tick(float step) override;

    uint8_t carRequested = 0;
    uint8_t colorRequested = 0;
    uint16_t carId = 0;
    int32_t colorId = 0;
    uint8_t display = 0;
    _sSerial::_sMatrix34 modelMatrix = _sSerial::_sMatrix34::unit;
};
