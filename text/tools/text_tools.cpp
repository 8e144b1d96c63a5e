/*
 * Registers one factory for each of the five tool windows. A factory returns a new window when
 * called and passes the host to it, except for the sticky note, which takes none; only the find
 * window is given the frame here as its owner.
 */
#include "text_tools.h"

#include "tools/form3.h"
#include "tools/frm_characters.h"
#include "tools/frm_find_replace_goto.h"
#include "tools/picture_windows.h"

#include "mainwindow/editor_host.h"

#include "mainwindow/tool_windows.h"

namespace textorvane {

void registerTextTools(ToolWindows& tools)
{
    tools.registerWindow(ToolWindow::EncryptDecrypt, [](EditorHost& host) { return new Form3(host); });
    tools.registerWindow(ToolWindow::Picture, [](EditorHost& host) { return new frmImageOpen(host); });
    tools.registerWindow(ToolWindow::Symbols, [](EditorHost& host) { return new frmCharacters(host); });
    tools.registerWindow(ToolWindow::StickyNote, [](EditorHost&) { return new Form195; });
    // The find window is the frame's: it stays above it.
    tools.registerWindow(ToolWindow::FindReplace,
                         [](EditorHost& host) { return new frmFindReplaceGoto(host, host.frame()); });
}

} // namespace textorvane
