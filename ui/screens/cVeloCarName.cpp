/*
 * Writes one car's picture, drive system and database name to the panel, and repeats them on every
 * tick from the stored car and driveSystem. A new drive text must therefore go through
 * setDriveSystem to last.
 */
#include "ui/screens/cVeloCarName.h"

#include "player/database/DatabaseText.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "ui/screens/CarOrder.h"
#include "ui/screens/SelectScreen.h"

void cVeloCarName::putCar()
{
    setPatternList(kCODE_PICTURE, 0, car, true);
    setOlfTextArrayEx(kCODE_DRIVE, 0, driveSystem, true);
    const cCarDB* db = cCarDB::_pInstance;
    // A missing database, an index outside 0 to kCARS - 1, no record or an empty name all end in a
    // blank, which replaces the last car's name.
    const cCarData* data =
        db && car >= 0 && car < car_order::kCARS ? db->getCar(car_order::ausCarID[car]) : nullptr;
    setOlfTextEx(kCODE_NAME, data && !data->name.empty() ? data->name.c_str() : " ", true);
}

void cVeloCarName::start(long c)
{
    select_screen::listSwitch(*this, 0, 0, 0);
    car = int32_t(c);
    putCar();
    select_screen::show(*this);
}

void cVeloCarName::change(long c)
{
    if (c == car)
        return;
    select_screen::listSwitch(*this, 0, 0, 1);
    car = int32_t(c);
    putCar();
    select_screen::runOnce(*this);
}

void cVeloCarName::decide()
{
    select_screen::listSwitch(*this, 0, 0, 2);
}

void cVeloCarName::end()
{
    select_screen::listSwitch(*this, 0, 0, 3);
}

void cVeloCarName::setDriveSystem(const char* text)
{
    dbtext::copyCut(driveSystem, text);
    setOlfTextArrayEx(kCODE_DRIVE, 0, driveSystem, true);
}

void cVeloCarName::setDriveSpeed(const char* text)
{
    // Not stored, unlike the drive text, so tick does not write it again.
    setOlfTextArrayEx(kCODE_SPEED, 0, text ? text : "", true);
}

void cVeloCarName::tick(float)
{
    putCar();
}
