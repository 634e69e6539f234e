/*
 * Binds the password panel's layout; its tick does nothing.
 */
#include "ui/screens/cVeloIssuePasswd.h"

#include "ui/layout/cVeloData.h"

cVeloIssuePasswd::cVeloIssuePasswd() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

void cVeloIssuePasswd::tick(float) {}
