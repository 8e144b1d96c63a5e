/*
 * Carries pictures and text between the programs and either the desktop's clipboard or one held in
 * memory. Callers go through clipboard(), which picks the installed object or the desktop's at
 * each call. Pictures put on either clipboard pass through toRgb32, as do those taken from the
 * desktop. The desktop side remembers only whether a picture is offered; everything else is asked
 * anew each time.
 */
#include "clipboard/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace orv::clipboard {

namespace {
// Not owned: whoever installs an object must call setClipboard(nullptr) before destroying it.
Clipboard* g_installed = nullptr;

QClipboard* system() { return QGuiApplication::clipboard(); }
} // namespace

QImage toRgb32(const QImage& image)
{
    if (image.isNull())
        return QImage();
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    // The white ground must be laid before drawing, since a new QImage has undefined pixels and
    // the transparent parts let them show.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

// ---- the desktop's clipboard --------------------------------------------------

SystemClipboard::SystemClipboard()
{
    // The change signal only drops the remembered answer; the clipboard is asked again at the next
    // hasImage().
    connect(system(), &QClipboard::dataChanged, this, [this] { known_ = false; });
}

bool SystemClipboard::hasImage() const
{
    if (!known_) {
        const QMimeData* data = system()->mimeData();
        hasImage_ = data && data->hasImage();
        known_ = true;
    }
    return hasImage_;
}

QImage SystemClipboard::image() const
{
    // Asks the clipboard directly instead of using the remembered flag, so the test and the data
    // come from the same object.
    const QMimeData* data = system()->mimeData();
    if (!data || !data->hasImage())
        return QImage();
    return toRgb32(qvariant_cast<QImage>(data->imageData()));
}

void SystemClipboard::setImage(const QImage& image)
{
    // An opaque picture: on X11 Qt offers it as PNG, which keeps every pixel.
    system()->setImage(toRgb32(image));
    // Dropped here as well, so the next hasImage() does not depend on when the change signal
    // arrives.
    known_ = false;
}

bool SystemClipboard::hasText() const
{
    const QMimeData* data = system()->mimeData();
    return data && data->hasText();
}

bool SystemClipboard::hasRtf() const
{
    const QMimeData* data = system()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(kRtfMime));
}

QString SystemClipboard::text() const
{
    const QMimeData* data = system()->mimeData();
    return data ? data->text() : QString();
}

QByteArray SystemClipboard::rtf() const
{
    const QMimeData* data = system()->mimeData();
    return data ? data->data(QString::fromLatin1(kRtfMime)) : QByteArray();
}

void SystemClipboard::setText(const QString& plain, const QByteArray& rtf)
{
    auto* data = new QMimeData;
    data->setText(plain);
    // An empty RTF form is not offered at all, so hasRtf() stays false for plain text.
    if (!rtf.isEmpty())
        data->setData(QString::fromLatin1(kRtfMime), rtf);
    // The clipboard takes ownership of `data`, so it is not deleted here.
    system()->setMimeData(data);
    known_ = false;
}

QStringList SystemClipboard::formats() const
{
    const QMimeData* data = system()->mimeData();
    return data ? data->formats() : QStringList();
}

void SystemClipboard::clear()
{
    system()->clear();
    known_ = false;
}

// ---- the scripted clipboard --------------------------------------------------

void ScriptedClipboard::setImage(const QImage& image)
{
    clear();
    // Takes back the count made by clear(), so `clears` grows only when a caller empties the
    // clipboard itself.
    --clears;
    image_ = toRgb32(image);
    ++imagePuts;
}

void ScriptedClipboard::setText(const QString& plain, const QByteArray& rtf)
{
    clear();
    --clears;
    text_ = plain;
    rtf_ = rtf;
    // A flag of its own, because an empty string that was put still counts as text.
    textSet_ = true;
}

QStringList ScriptedClipboard::formats() const
{
    QStringList out;
    if (!image_.isNull())
        out << QStringLiteral("application/x-qt-image") << QStringLiteral("image/png");
    if (textSet_)
        out << QStringLiteral("text/plain");
    if (!rtf_.isEmpty())
        out << QString::fromLatin1(kRtfMime);
    return out;
}

void ScriptedClipboard::clear()
{
    image_ = QImage();
    text_.clear();
    rtf_.clear();
    textSet_ = false;
    ++clears;
}

// ---- the process-wide one -------------------------------------------------------

Clipboard& clipboard()
{
    if (g_installed)
        return *g_installed;
    // Created at the first call that finds nothing installed. The constructor connects to
    // QGuiApplication's clipboard, so the application object must exist by then; with a scripted
    // clipboard installed this line is not reached.
    static SystemClipboard* real = new SystemClipboard; // lives as long as the application's clipboard
    return *real;
}

void setClipboard(Clipboard* c) { g_installed = c; }

} // namespace orv::clipboard
