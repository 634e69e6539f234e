/*
 * Draws the control's name as overlay text, unless it is hidden.
 */
#include "devtools/gui/cStaticGUI.h"

void cStaticGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    (void)manager;
    if (!m_bVisible)
        return;
    drawText(offsetX + m_lLabelX, offsetY + m_lLabelY, m_eColor, m_szName);
}
