/*
 * Moves RTF between byte arrays and a box by way of real files in a temporary directory, and turns
 * the resulting document into text that tests can compare or search. The usual path is to load
 * bytes, dump the document, save it, load the saved bytes into a second box and compare the two
 * dumps. A file that can't be opened or saved comes back as an empty path or empty bytes, so
 * callers have to check for that. The functions keep no state between calls.
 */
#pragma once
// Shared helpers of the rich-text tests: a box loaded from bytes, and a
// readable dump of what a document holds, for comparing documents.

#include "richtext/document_format.h"
#include "richtext/rich_text_box.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace rtftest {

using orv::richtext::RichTextBox;

// The returned path is good only while the caller's directory object lives. The file is closed,
// and so flushed, when the function returns.
inline QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// Uses a file so that the box's own loading is tested too. The directory is removed on return,
// after the load is done.
inline bool loadBytes(RichTextBox& box, const QByteArray& bytes, QString* error = nullptr)
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("in.rtf"), bytes);
    return box.LoadFile(path, RichTextBox::FileType::Rtf, error);
}

// Empty bytes mean that the save failed or that its file could not be opened.
inline QByteArray saveBytes(const RichTextBox& box)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.rtf"));
    if (!box.SaveFile(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The environment variable names the root of the fixtures. A missing file gives empty bytes
// without a message, so the test fails later, at its own checks.
inline QByteArray fixture(const QString& name)
{
    QFile f(qEnvironmentVariable("ORVANE_FIXTURES") + QStringLiteral("/richtext/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

// The digits are lower case and unbroken, which matters where a test searches saved RTF for them.
inline QByteArray hex(const QByteArray& bytes) { return bytes.toHex(); }

// One line per paragraph: its format, then each run with its format.
inline QString dump(const QTextDocument& doc)
{
    using namespace orv::richtext;
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const QTextList* list = b.textList();
        // Qt numbers its built-in list styles below zero (disc is -1, decimal is -4), which leaves
        // 0 free to mean no list. Indents come from the twips properties, so rounding to pixels
        // can't hide a difference.
        out += QStringLiteral("P a%1 l%2 li%3 fi%4 ri%5 |")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(list ? int(list->format().style()) : 0)
                   .arg(bf.intProperty(prop::LeftIndentTwips))
                   .arg(bf.intProperty(prop::FirstIndentTwips))
                   .arg(bf.intProperty(prop::RightIndentTwips));
        // A length of 1 is just the paragraph separator. Such a block has no fragments to visit,
        // so its font is taken from the block's character format.
        if (b.length() == 1) {
            const QTextCharFormat cf = b.charFormat();
            out += QStringLiteral("(empty|%1|%2)").arg(cf.fontFamilies().toStringList().value(0)).arg(cf.fontPointSize());
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // Pictures must be handled before text, because their fragment holds just a
            // placeholder character.
            if (cf.isImageFormat()) {
                const QTextImageFormat img = cf.toImageFormat();
                const QImage image = pictureImage(doc, img);
                // Converting to RGB32 first makes the hash independent of the stored pixel format.
                // At four bytes a pixel the rows have no padding that could differ between equal
                // pictures.
                const QByteArray pixels = QCryptographicHash::hash(
                    QByteArray(reinterpret_cast<const char*>(
                                   image.convertToFormat(QImage::Format_RGB32).constBits()),
                               image.convertToFormat(QImage::Format_RGB32).sizeInBytes()),
                    QCryptographicHash::Sha1);
                // Hashed apart from the pixels, so a picture that was encoded anew shows up even
                // if it looks the same. Without stored bytes this is the hash of empty input,
                // which is still stable.
                const QByteArray original = cf.property(prop::PictureBytes).toByteArray();
                out += QStringLiteral("[pic %1x%2 %3x%4tw px:%5 orig:%6]")
                           .arg(image.width()).arg(image.height())
                           .arg(cf.intProperty(prop::PictureWidthTwips))
                           .arg(cf.intProperty(prop::PictureHeightTwips))
                           .arg(QString::fromLatin1(pixels.toHex().left(12)))
                           .arg(QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha1).toHex().left(12)));
                continue;
            }
            const QStringList fam = cf.fontFamilies().toStringList();
            // A missing brush is kept apart from explicit black: "auto" against "#000000".
            QString color = cf.hasProperty(QTextFormat::ForegroundBrush)
                                ? cf.foreground().color().name() : QStringLiteral("auto");
            if (cf.hasProperty(QTextFormat::BackgroundBrush))
                color += QLatin1String(" on ") + cf.background().color().name();
            // The text goes in last, so that no "%n" in it is taken for a place holder.
            const QString format = QStringLiteral("|%1|%2|%3%4%5%6|%7|%8|%9]")
                                       .arg(fam.value(0))
                                       .arg(cf.fontPointSize())
                                       .arg(cf.fontWeight() >= QFont::DemiBold ? "b" : "")
                                       .arg(cf.fontItalic() ? "i" : "")
                                       .arg(cf.fontUnderline() ? "u" : "")
                                       .arg(cf.fontStrikeOut() ? "s" : "")
                                       .arg(color)
                                       .arg(cf.intProperty(prop::CharOffsetTwips))
                                       .arg(int(cf.verticalAlignment()));
            out += QLatin1Char('[') + f.text() + format;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace rtftest
