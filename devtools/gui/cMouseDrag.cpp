/*
 * Turns the held state of the mouse button into a drag through flags: idle, armed, dragging,
 * ended, then idle again, one step per evaluate call.
 */
#include "devtools/gui/cMouseDrag.h"

#include "devtools/gui/cGUIControl.h"

void cMouseDrag::initialize()
{
    startX = startY = currentX = currentY = 0.0f;
    flags = 0;
}

void cMouseDrag::evaluate()
{
    const bool held = cGUIControl::isMouseHeld();
    if (flags & kDRAGGING) {
        if (!held)
            flags = (flags & ~uint32_t(kDRAGGING)) | kENDED;
        flags &= ~uint32_t(kBEGAN);
        // The release step stores the pointer too, so kENDED comes with the final position.
        currentX = float(cGUIControl::getMouseX());
        currentY = float(cGUIControl::getMouseY());
        return;
    }
    if (flags & kARMED) {
        flags &= ~uint32_t(kARMED);
        if (held) {
            startX = float(cGUIControl::getMouseX());
            startY = float(cGUIControl::getMouseY());
            flags |= kDRAGGING | kBEGAN;
        }
        return;
    }
    flags = held ? uint32_t(kARMED) : 0u;
}
