/*
 * Builds a complete main frame whose surroundings are scripted, so that a test can queue an
 * answer, call a handler and read back what was asked for. The constructor points the global
 * settings, data and clipboard hooks at the harness before it makes the frame, and the destructor
 * undoes them after the frame is gone. The free functions prepare documents and selections for
 * such a frame and inspect the files it leaves behind.
 */
#pragma once
// A frame with every outside service scripted: dialogs and message boxes,
// the clipboard, the shell, the clock, the key indicators, and settings and
// data folders of its own.

#include "clipboard/clipboard.h"
#include "mainwindow/frm_main.h"

#include "files/files.h"
#include "forms/ui_services.h"
#include "settings/settings.h"
#include "units/units.h"
#include "shell/shell.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace texttest {

using namespace textorvane;
using orv::richtext::RichTextBox;
using orv::richtext::Tri;

// Member order matters: the folder comes first and so is removed last, and each scope object
// follows the backend it points to.
struct Harness {
    QTemporaryDir dir;
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices uiScope{&ui};
    orv::shell::RecordingShellBackend shell;
    orv::shell::ScopedBackend shellScope{&shell};
    orv::clipboard::ScriptedClipboard clipboard;
    QDateTime clock{QDate(2024, 3, 5), QTime(14, 7, 9)};
    KeyIndicators keys;
    std::unique_ptr<frmMain> frame;

    // Pass false to put files in the data folder before the frame reads them; the test then calls
    // Load itself.
    explicit Harness(bool load = true)
    {
        orv::settings::setRoot(dir.filePath(QStringLiteral("config")));
        orv::files::setUserDataRoot(dir.filePath(QStringLiteral("data")));
        orv::clipboard::setClipboard(&clipboard);
        frmMain::Services s;
        // Both lambdas read the harness's fields on each call, so a test changes the time or the
        // keys by assigning to them.
        s.keys = [this] { return keys; };
        s.clock = [this] { return clock; };
        frame = std::make_unique<frmMain>(s);
        if (load)
            frame->Load();
    }
    ~Harness()
    {
        // The frame goes first, while the clipboard and folders it may still use are in place.
        frame.reset();
        orv::clipboard::setClipboard(nullptr);
        orv::settings::setRoot(QString());
        orv::files::setUserDataRoot(QString());
    }

    QString database() const { return dir.filePath(QStringLiteral("data/textorvane/editor.mdb")); }
    RichTextBox* box() { return frame->activeBox(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    int documents() const { return static_cast<int>(frame->documents().size()); }
    // Dialogs and message boxes asked for so far.
    size_t requests() const
    {
        // Shell calls are not counted here. Tests compare the sum before and after a command.
        return ui.messages.size() + ui.fileRequests.size() + ui.colorRequests.size() + ui.fontRequests.size() +
               ui.printRequests.size();
    }
};

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages of a PDF file as Qt writes them.
inline int pdfPages(const QString& path)
{
    const QByteArray pdf = readFile(path);
    // The last class keeps the page tree out of the count: "/Type /Page" followed by a line break
    // matches, "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Loads RTF into the active document, as Open would.
inline void loadRtf(Harness& h, const QByteArray& rtf)
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    const QString p = h.path(QStringLiteral("doc.rtf"));
    ASSERT_TRUE(writeFile(p, rtf));
    ASSERT_TRUE(h.box()->LoadFile(p));
}

inline void select(RichTextBox& box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

inline QByteArray pictureRtf()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(qRgb(0, 120, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return "{\\pict\\pngblip " + png.toHex() + "}";
}

inline int pictureCount(const RichTextBox& box)
{
    // A picture takes up one object replacement character in the editor's text, so counting those
    // counts pictures.
    return static_cast<int>(box.editor()->toPlainText().count(QChar::ObjectReplacementCharacter));
}

} // namespace texttest
