#include "ui/screens/cVeloCarName.h"

#include "player/database/DatabaseText.h"
#include "ui/screens/SelectScreen.h"

void cVeloCarName::putCar()
{
    setPatternList(kCODE_PICTURE, 0, car, true);
    setOlfTextArrayEx(kCODE_DRIVE, 0, driveSystem, true);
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
    setOlfTextArrayEx(kCODE_SPEED, 0, text ? text : "", true);
}

void cVeloCarName::tick(float)
{
    putCar();
}
