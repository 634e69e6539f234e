#pragma once
// The display size as the layout runtime sees it: the engine window's, in pixels.

// _sSystem::ulWindowSizeX and ulWindowSizeY, converted as unsigned values.
float OvSystemGetDisplayWidth();
float OvSystemGetDisplayHeight();
