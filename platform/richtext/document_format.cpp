/*
 * Stores pictures, character offsets and paragraph indents in a QTextDocument twice over: as exact
 * twips in custom properties, and as the Qt lengths derived from them for display. A picture is a
 * document resource under a unique name plus an image format that refers to it. Copying between
 * documents therefore hands over the resources first and then the fragment that names them.
 */
#include "document_format.h"

#include <QAtomicInt>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace orv::richtext {

namespace {
QAtomicInt gPictureSerial;

QUrl nextPictureName()
{
    // The first name is "orvpicture:1". Relaxed order is enough, as only the uniqueness of the
    // number counts.
    return QUrl(QStringLiteral("orvpicture:%1").arg(gPictureSerial.fetchAndAddRelaxed(1) + 1));
}
} // namespace

QTextImageFormat makePictureFormat(QTextDocument& doc, const QImage& image,
                                   const QByteArray& original, int widthTwips, int heightTwips)
{
    const QUrl name = nextPictureName();
    doc.addResource(QTextDocument::ImageResource, name, image);
    // An image 100 pixels wide gets 1500 twips, which setWidth below turns back into 100. qMax
    // keeps a null image from getting a zero size.
    if (widthTwips <= 0)
        widthTwips = qMax(1, image.width()) * 15;
    if (heightTwips <= 0)
        heightTwips = qMax(1, image.height()) * 15;
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(widthTwips / kTwipsPerDocPixel);
    f.setHeight(heightTwips / kTwipsPerDocPixel);
    // The twips are kept as whole numbers beside the pixel sizes, so the exact size need not be
    // worked back from a rounded length.
    f.setProperty(prop::PictureWidthTwips, widthTwips);
    f.setProperty(prop::PictureHeightTwips, heightTwips);
    if (!original.isEmpty())
        f.setProperty(prop::PictureBytes, original);
    return f;
}

QImage pictureImage(const QTextDocument& doc, const QTextImageFormat& format)
{
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (v.canConvert<QImage>())
        return v.value<QImage>();
    return {};
}

QList<PictureResource> pictureResources(const QTextDocument& doc)
{
    QList<PictureResource> out;
    QSet<QString> seen;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!cf.isImageFormat())
                continue;
            const QTextImageFormat img = cf.toImageFormat();
            if (seen.contains(img.name()))
                continue;
            // Marked as seen before the lookup, so a picture used many times is fetched and listed
            // once, and one without an image is not looked up again.
            seen.insert(img.name());
            const QImage image = pictureImage(doc, img);
            if (!image.isNull())
                out.append({img.name(), image});
        }
    }
    return out;
}

void addPictureResources(QTextDocument& doc, const QList<PictureResource>& pictures)
{
    for (const PictureResource& p : pictures)
        doc.addResource(QTextDocument::ImageResource, QUrl(p.first), p.second);
}

void insertDocument(QTextCursor& cursor, const QTextDocument& source)
{
    QTextDocument* target = cursor.document();
    if (!target)
        return;
    // The fragment carries only the picture names, so the images must be in the target by the time
    // it is laid out. Names from makePictureFormat are unique in the process and do not clash with
    // the target's own.
    addPictureResources(*target, pictureResources(source));
    cursor.insertFragment(QTextDocumentFragment(&source));
}

void applyCharOffset(QTextCharFormat& format, int twips, double pointSize)
{
    // Both properties are removed, not set to 0, so the format no longer carries an offset at all.
    if (twips == 0) {
        format.clearProperty(prop::CharOffsetTwips);
        format.clearProperty(QTextFormat::TextBaselineOffset);
        return;
    }
    format.setProperty(prop::CharOffsetTwips, twips);
    if (pointSize <= 0)
        pointSize = 10;
    // Qt shifts by a percentage of the font size; twips / 20 are points.
    format.setBaselineOffset(twips / 20.0 / pointSize * 100.0);
}

void refreshBlockMargins(QTextBlockFormat& format, bool inList)
{
    // intProperty gives 0 for a property that is not set, so a missing indent becomes a zero
    // margin.
    const auto twips = [&](int p) { return format.intProperty(p) / kTwipsPerDocPixel; };
    format.setRightMargin(twips(prop::RightIndentTwips));
    format.setTopMargin(twips(prop::SpaceBeforeTwips));
    format.setBottomMargin(twips(prop::SpaceAfterTwips));
    // The right, top and bottom margins above hold for list paragraphs too; only the left side is
    // left to the list.
    if (inList) {
        format.setLeftMargin(0);
        format.setTextIndent(0);
        return;
    }
    const double first = twips(prop::FirstIndentTwips);
    const double left = twips(prop::LeftIndentTwips);
    // A hanging first line (negative indent) must not reach left of the page.
    format.setLeftMargin(qMax(0.0, left));
    // Left 720 and first -360 twips give a margin of 48 and an indent of -24. With left 360 and
    // first -720 the indent of -48 is held at -24, so the line starts at the page edge.
    format.setTextIndent(qMax(-qMax(0.0, left), first));
}

} // namespace orv::richtext
