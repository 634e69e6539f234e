/*
 * Builds the chosen maker's list of offered cars and marks it on the frames; a car's position in
 * cars is also its frame number. start disables the frames, setMaker fills the list and
 * flushMomParam marks it. The cursor methods change just the number, and the next tick brings it
 * to the screen.
 */
#include "ui/screens/cVeloCarSelect.h"

#include "ui/screens/CarOrder.h"
#include "ui/screens/SelectScreen.h"

const unsigned long cVeloCarSelect::s_ulDefaultSelectorNumber = 6;

namespace {

// Patterns of codes 1 to 6 of a frame; kCAR stands for the frame's car.
constexpr long kCAR = -1;
constexpr long kDISABLED[6] = {2, 2, 28, 28, 28, 28};
constexpr long kSELECTED[6] = {2, 0, 28, kCAR, 28, kCAR};
constexpr long kUNSELECTED[6] = {0, 2, kCAR, 28, kCAR, 28};

} // namespace

long cVeloCarSelect::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    data = inst;
    cursor = 0;
    maker = 0;
    cars.clear();
    return cRawVeloEffect::initialize(inst, trunk, rate);
}

void cVeloCarSelect::start(MAKER_INDEX m)
{
    cursor = 0;
    select_screen::listSwitch(*this, 1, 0, 0);
    select_screen::runOnce(*this);
    for (unsigned long f = 0; f < s_ulDefaultSelectorNumber; ++f)
        disableSelector(f);
    setMaker(m);
    flushMomParam();
    select_screen::runOnce(*this);
}

void cVeloCarSelect::end()
{
    select_screen::listSwitch(*this, 1, 0, 3);
    select_screen::runOnce(*this);
    // flushMomParam reaches just the listed frames, so those past the list are disabled here: with
    // four cars, frames 4 and 5.
    for (unsigned long f = cars.size(); f < s_ulDefaultSelectorNumber; ++f)
        disableSelector(f);
    flushMomParam();
    select_screen::runOnce(*this);
}

void cVeloCarSelect::setMaker(MAKER_INDEX m)
{
    // cursor is left alone here: start zeroes it first, and tick resets it if a shorter list
    // leaves it past the end.
    maker = int32_t(m);
    cars.clear();
    for (int flat = 0; flat < car_order::kCARS; ++flat) {
        if (car_order::makerOf(flat) == m && car_order::isOffered(car_order::ausCarID[flat]))
            cars.push_back(int32_t(flat));
    }
}

void cVeloCarSelect::setCursor(unsigned long index)
{
    // Testing for fewer than two keeps size() - 1 from wrapping on an empty list; with five cars,
    // index 9 gives 4.
    if (index < cars.size())
        cursor = uint32_t(index);
    else
        cursor = cars.size() < 2 ? 0u : uint32_t(cars.size() - 1);
}

void cVeloCarSelect::incCursor()
{
    if (cars.empty())
        return;
    cursor = uint32_t((cursor + 1) % cars.size());
}

void cVeloCarSelect::decCursor()
{
    if (cars.empty())
        return;
    // cursor is unsigned, so 0 must be caught before the subtraction.
    cursor = cursor == 0 ? uint32_t(cars.size() - 1) : cursor - 1;
}

void cVeloCarSelect::setCurrentMomentumList(MOMENTUM_LIST_ID id)
{
    select_screen::listSwitch(*this, 1, 0, id == LIST_START ? 0 : 3);
    select_screen::runOnce(*this);
}

void cVeloCarSelect::disableSelector(unsigned long frame)
{
    for (long code = 1; code <= 6; ++code)
        setPatternList(code, long(frame), kDISABLED[code - 1], false);
}

void cVeloCarSelect::setSelectedStatus(unsigned long frame, bool selected)
{
    // Car 7 fills codes 1 to 6 with 2, 0, 28, 7, 28, 7 when selected and 0, 2, 7, 28, 7, 28 when
    // not.
    const long car = frame < cars.size() ? cars[frame] : car_order::kNO_PICTURE;
    const long* row = selected ? kSELECTED : kUNSELECTED;
    for (long code = 1; code <= 6; ++code)
        setPatternList(code, long(frame), row[code - 1] == kCAR ? car : row[code - 1], false);
}

void cVeloCarSelect::flushMomParam()
{
    // An empty list highlights no frame.
    for (unsigned long f = 0; f < cars.size(); ++f)
        setSelectedStatus(f, f == cursor);
}

void cVeloCarSelect::tick(float)
{
    if (cursor >= cars.size())
        cursor = 0;
    flushMomParam();
}

long cVeloCarSelect::getCurrentCar() const
{
    return cursor < cars.size() ? long(cars[cursor]) : -1;
}
