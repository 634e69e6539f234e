/*
 * Passes pending car and colour requests to the layout's database-access module and copies its
 * world matrix back.
 */
#include "ui/layout/cVeloDB.h"

#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloData.h"

cVeloDB::cVeloDB() : cVeloEffect(VELO_GAMEPATH("CAR020_type_model_cam_m")) {}

void cVeloDB::tick(float)
{
    auto* target = dynamic_cast<cVeloDBAccessTarget*>(getMomOfKind(kDB_ACCESS_CODE, kID_DB_ACCESS));
    // Requests stay pending until the module is found.
    if (!target)
        return;
    sVeloDBAccessState& mom = target->dbAccessState();
    mom.display = display;
    modelMatrix = mom.world;
    if (carRequested) {
        carRequested = 0;
        mom.carId = carId;
        if (colorRequested) {
            mom.colorId = colorId;
            colorRequested = 0;
        } else {
            // A car request alone resets the state's colour to 0, whatever colorId holds.
            mom.colorId = 0;
        }
        mom.reload = 1;
    } else if (colorRequested) {
        colorRequested = 0;
        mom.carId = carId;
        mom.colorId = colorId;
        target->changeColor();
    }
}
