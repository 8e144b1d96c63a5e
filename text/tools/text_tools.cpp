#include "text_tools.h"

#include "tools/form3.h"

#include "mainwindow/tool_windows.h"

namespace textorvane {

void registerTextTools(ToolWindows& tools)
{
    tools.registerWindow(ToolWindow::EncryptDecrypt, [](EditorHost& host) { return new Form3(host); });
}

} // namespace textorvane
