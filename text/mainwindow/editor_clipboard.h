#pragma once
// The clipboard as the editor uses it: Copy and Cut put the selection there
// as RTF ("text/rtf") and as plain text; Paste reads what is there. The
// system clipboard by default, a scripted one in tests.

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <memory>

namespace textorvane {

class EditorClipboard {
public:
    virtual ~EditorClipboard() = default;
    virtual void setText(const QString& plain, const QByteArray& rtf) = 0;
    // What the clipboard holds now; null when it holds nothing.
    virtual const QMimeData* content() = 0;
};

// The system clipboard.
class SystemClipboard : public EditorClipboard {
public:
    void setText(const QString& plain, const QByteArray& rtf) override;
    const QMimeData* content() override;
};

// Holds one content in memory.
class ScriptedClipboard : public EditorClipboard {
public:
    void setText(const QString& plain, const QByteArray& rtf) override;
    const QMimeData* content() override { return data_.get(); }
    // Replaces what it holds (tests put pictures or other programs' text here).
    void setContent(std::unique_ptr<QMimeData> data) { data_ = std::move(data); }
    int writes = 0;

private:
    std::unique_ptr<QMimeData> data_;
};

EditorClipboard& editorClipboard();
// Installs `clipboard` (not owned); nullptr goes back to the system one.
void setEditorClipboard(EditorClipboard* clipboard);

} // namespace textorvane
