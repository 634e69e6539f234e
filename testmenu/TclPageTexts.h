#pragma once
// Texts that several pages show alike.

namespace tclpage {

// The guide under a page's items.
inline constexpr const char* kGUIDE =
    "SELECT WITH SERVICE BUTTON\n          AND\n     PRESS TEST BUTTON";
// The captions of a two-way toggle, ended by null as the toggle item reads them.
inline constexpr const char* kOFF_ON[] = {"OFF", "ON", nullptr};

} // namespace tclpage
