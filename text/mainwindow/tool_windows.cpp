/*
 * Makes tool windows on demand through their factories and brings an open one to the front instead
 * of making a second. The slots are QPointers and the windows delete themselves on close, so a
 * closed window's slot turns null and the next show calls the factory again.
 */
#include "tool_windows.h"

#include "editor_host.h"

namespace textorvane {

void ToolWindows::registerWindow(ToolWindow id, ToolWindowFactory factory)
{
    factories_[static_cast<int>(id)] = std::move(factory);
}

bool ToolWindows::isRegistered(ToolWindow id) const { return static_cast<bool>(factories_[static_cast<int>(id)]); }

QWidget* ToolWindows::show(ToolWindow id)
{
    const int i = static_cast<int>(id);
    if (!factories_[i])
        return nullptr;
    if (!open_[i]) {
        QWidget* w = factories_[i](host_);
        if (!w)
            return nullptr;
        // Modeless: a top-level window, without an owner unless the factory
        // gave it one (it then stays above its owner).
        w->setParent(w->parentWidget(), w->windowFlags() | Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        open_[i] = w;
    }
    QWidget* w = open_[i];
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

QWidget* ToolWindows::window(ToolWindow id) const { return open_[static_cast<int>(id)]; }

void ToolWindows::closeAll()
{
    // Closing rather than deleting lets each window handle its own close event, which it may also
    // refuse.
    for (QPointer<QWidget>& w : open_)
        if (w)
            w->close();
}

bool ToolWindows::showPrintPreview(orv::richtext::RichTextBox& box)
{
    if (!preview_)
        return false;
    preview_(host_, box);
    return true;
}

} // namespace textorvane
