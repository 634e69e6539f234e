#pragma once
// The layouts the layout manager owns for every screen, from start-up to shut-down: the base
// layout, the global fade, the network status icon, the loading screen with its picture, the
// accepting-challenges notice and the shared message dialog. The manager keeps them as its
// members; these are the steps it runs for them: their creation at the end of its
// construction, the steps of its update and draw that serve them, and their release.
//
// The fade control and loading-screen operations themselves are the manager's (FadeIn,
// startLoadingScreen, ...), defined with these steps in cVeloResident.cpp. Main thread only.

#include "ui/layout/cVeloManager.h"

namespace velo_resident {

// The frames after which the status icon is rebuilt, so that its float clock keeps its
// precision over a long uptime.
constexpr float kICON_REBUILD_FRAMES = 1000000.0f;
constexpr int kLOADING_PICTURES = 13; // pictures 1 to 13; 0 is the shop's

// The steps as the manager's table; the application installs them with
// cVeloManager::setResidentSteps before the manager starts.
const cVeloManager::ResidentSteps* steps();

// The application's test mode (set before the manager starts): no network status icon.
void setTestMode(bool on);

// Construction (after the module registration).
void create(cVeloManager& manager);
// Shut-down, before the manager is deleted: the flags cleared, the effects released.
void destroy(cVeloManager& manager);
// What the manager's destructor still frees: the shop caption and the last picture.
void release(cVeloManager& manager);

// The update steps, at their places in the manager's update.
void updateMessageDialog(cVeloManager& manager, float measuredStep); // before the clamp
void runFadeDown(cVeloManager& manager, float step);                  // after the clamp
void followChallenge(cVeloManager& manager);
void rebuildStatusIcon(cVeloManager& manager);
void rebuildFade(cVeloManager& manager);
// The draw step after the execution list.
void drawMessageDialog(cVeloManager& manager);

// The loading picture's file: "./data/VELOTRA/Resource/RAC000/" with "loadingscreen_%d.efo"
// (Japanese) or "E_loadingscreen_%d.efo"; false when it does not fit.
bool loadingPicturePath(int picture, bool japanese, char* out, unsigned long size);

} // namespace velo_resident
