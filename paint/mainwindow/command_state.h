#pragma once
// What one tick of the command-state timer decides, from the clipboard, the
// number of image windows and the active window's selection and undo lists.
// An unset optional means "leave the item as it is".

#include <optional>

namespace zuvov {

struct CommandInputs {
    bool clipboardHasBitmap = false;
    int imageCount = 0;
    bool selectionShown = false;  // PicSelect or PicFreeSelect of the active window
    int backupCount = 0;          // ListBackup entries
    int orderCount = 0;           // ListBUorder entries
    int orderIndex = -1;          // ListBUorder's current index
};

struct CommandStates {
    std::optional<bool> paste, pasteNew;
    std::optional<bool> imageMenus;  // ImgMenuEnable
    std::optional<bool> selectAll, selectNone;
    std::optional<bool> undo, redo;
};

CommandStates commandStates(const CommandInputs& in);

} // namespace zuvov
