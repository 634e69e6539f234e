/*
 * Passes the path made from kSTEM to the cVeloEffect constructor.
 */
#include "ui/screens/cVeloURLQR.h"

#include "ui/layout/cVeloData.h"

cVeloURLQR::cVeloURLQR() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

cVeloURLQR::~cVeloURLQR() = default;
