#pragma once
// The boot steps share the layout manager's message dialog, which the chain opened with
// "Initializing ...": its pointer (null without a layout manager) and the plain notice.
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace boot_dialog {

constexpr long kKIND_PLAIN = 2; // a title alone, no grey-out
constexpr const char* kINITIALIZING = "Initializing ...";

inline cVeloMessageDialog* get()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

inline void close()
{
    if (cVeloMessageDialog* dialog = get())
        dialog->end();
}

inline void show(long kind, const char* title, const char* line1 = nullptr,
                 const char* line2 = nullptr, const char* line3 = nullptr)
{
    if (cVeloMessageDialog* dialog = get()) {
        dialog->set(kind, false, title, line1, line2, line3);
        dialog->start();
    }
}

inline void showInitializing()
{
    show(kKIND_PLAIN, kINITIALIZING);
}

} // namespace boot_dialog
