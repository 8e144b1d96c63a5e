/*
 * Both clipboards pack a selection through one helper, and a file-level pointer decides which of
 * them the editing commands reach.
 */
#include "editor_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace textorvane {

namespace {

std::unique_ptr<QMimeData> richMime(const QString& plain, const QByteArray& rtf)
{
    auto m = std::make_unique<QMimeData>();
    m->setText(plain);
    m->setData(QStringLiteral("text/rtf"), rtf);
    return m;
}

EditorClipboard* installed = nullptr;

} // namespace

void SystemClipboard::setText(const QString& plain, const QByteArray& rtf)
{
    // setMimeData takes ownership, so the data is built and released only once a clipboard is
    // there to receive it.
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setMimeData(richMime(plain, rtf).release());
}

const QMimeData* SystemClipboard::content()
{
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->mimeData() : nullptr;
}

void ScriptedClipboard::setText(const QString& plain, const QByteArray& rtf)
{
    data_ = richMime(plain, rtf);
    ++writes;
}

EditorClipboard& editorClipboard()
{
    static SystemClipboard system;
    // The pointer is read on each call, so a swap counts from the next call on.
    return installed ? *installed : system;
}

void setEditorClipboard(EditorClipboard* clipboard) { installed = clipboard; }

} // namespace textorvane
