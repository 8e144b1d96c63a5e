#pragma once
// The editor's tool windows and its print preview, as the frame reaches
// them: each tool window is made by its registered factory, one instance at
// a time, shown modeless (without an owner unless its factory parents it),
// raised when its command comes
// while it is open, and closed when the frame shuts down. A command whose
// window is not registered does nothing.

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class EditorHost;

enum class ToolWindow { FindReplace, Picture, Symbols, StickyNote, EncryptDecrypt };
constexpr int kToolWindowCount = 5;

// Makes the window (a top-level widget; the registry deletes it on close).
using ToolWindowFactory = std::function<QWidget*(EditorHost& host)>;
// Shows the print preview of a document's box.
using PrintPreviewHandler = std::function<void(EditorHost& host, orv::richtext::RichTextBox& box)>;

class ToolWindows {
public:
    explicit ToolWindows(EditorHost& host) : host_(host) {}

    void registerWindow(ToolWindow id, ToolWindowFactory factory);
    bool isRegistered(ToolWindow id) const;
    // The open window, made first when none is open; null when unregistered.
    QWidget* show(ToolWindow id);
    // The open window or null.
    QWidget* window(ToolWindow id) const;
    void closeAll();

    void registerPrintPreview(PrintPreviewHandler handler) { preview_ = std::move(handler); }
    // False when no preview is registered.
    bool showPrintPreview(orv::richtext::RichTextBox& box);

private:
    EditorHost& host_;
    std::array<ToolWindowFactory, kToolWindowCount> factories_{};
    std::array<QPointer<QWidget>, kToolWindowCount> open_{};
    PrintPreviewHandler preview_;
};

} // namespace textorvane
