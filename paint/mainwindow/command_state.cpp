#include "mainwindow/command_state.h"

namespace zuvov {

CommandStates commandStates(const CommandInputs& in)
{
    CommandStates s;
    if (in.clipboardHasBitmap) {
        s.pasteNew = true;
        // With no image window, Paste keeps whatever state it has.
        if (in.imageCount > 0)
            s.paste = true;
    } else {
        s.paste = false;
        s.pasteNew = false;
    }
    if (in.imageCount < 1) {
        s.imageMenus = false;
        s.selectNone = false;
        s.selectAll = false;
        return s;
    }
    s.imageMenus = true;
    // While an image window is open the tick only ever enables Select none.
    if (in.selectionShown)
        s.selectNone = true;
    s.selectAll = true;
    if (in.backupCount == 0) {
        s.undo = false;
        s.redo = false;
    } else if (in.orderIndex == 0) {
        s.undo = false;
        s.redo = in.orderCount > 1;
    } else if (in.orderIndex > 0) {
        s.undo = true;
        s.redo = in.orderIndex < in.orderCount - 1;
    }
    return s;
}

} // namespace zuvov
