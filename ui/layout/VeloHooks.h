#pragma once
// The layout managers in the sequence manager's frame: the pack manager's and the layout
// manager's update after the update pass, and begin, pack draw, draw, end after the draw pass
// (app/cSequenceHooks.h). Installed once the three layout singletons exist, removed before they
// go; each entry does nothing while its singleton is missing. Main thread only.

namespace velo_hooks {

void install();
void uninstall();

} // namespace velo_hooks
