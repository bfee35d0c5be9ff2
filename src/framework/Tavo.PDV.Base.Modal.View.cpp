/*
 * Gives the terminal's dialogs a tool-window look: a title bar without border icons, optionally
 * kept on top and fixed in size.
 */
#include "framework/Tavo.PDV.Base.Modal.View.h"

namespace tavo {

void TPDVBaseModalView::UseToolWindowStyle(bool staysOnTop, bool sizeable)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (staysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (!sizeable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    setSizeGripEnabled(sizeable);
}

} // namespace tavo
