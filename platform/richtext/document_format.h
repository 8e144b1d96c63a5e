#pragma once
// What the rich-text layer keeps in a QTextDocument beyond Qt's own formats:
// pictures with their original bytes and sizes in twips, paragraph indents
// in twips, and the character offset in twips. Document lengths are pixels
// at 96 DPI (15 twips each), whatever the screen, so that layouts on other
// devices scale them the way Qt scales every document length.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

namespace orv::richtext {

constexpr double kTwipsPerDocPixel = 15.0;

// Custom format properties.
namespace prop {
constexpr int PictureBytes = QTextFormat::UserProperty + 1;  // QByteArray: PNG/JPEG as read
constexpr int PictureWidthTwips = QTextFormat::UserProperty + 2;
constexpr int PictureHeightTwips = QTextFormat::UserProperty + 3;
constexpr int CharOffsetTwips = QTextFormat::UserProperty + 10;
constexpr int LeftIndentTwips = QTextFormat::UserProperty + 20;
constexpr int RightIndentTwips = QTextFormat::UserProperty + 21;
constexpr int FirstIndentTwips = QTextFormat::UserProperty + 22;
constexpr int SpaceBeforeTwips = QTextFormat::UserProperty + 23;
constexpr int SpaceAfterTwips = QTextFormat::UserProperty + 24;
} // namespace prop

// A picture handed from one document to another: resource name and image.
using PictureResource = QPair<QString, QImage>;

// Adds the image to the document under a new process-wide unique name and
// returns the image format that shows it at the given size in twips
// (0: the image's own size at 15 twips a pixel). `original` is kept for
// writing back unchanged (PNG or JPEG bytes as read), may be empty.
QTextImageFormat makePictureFormat(QTextDocument& doc, const QImage& image,
                                   const QByteArray& original, int widthTwips, int heightTwips);

// The image a picture format shows, or a null image.
QImage pictureImage(const QTextDocument& doc, const QTextImageFormat& format);

// Every picture resource used in the document (for handing over with a fragment).
QList<PictureResource> pictureResources(const QTextDocument& doc);
void addPictureResources(QTextDocument& doc, const QList<PictureResource>& pictures);

// Inserts the whole of `source` at the cursor, in place of its selection,
// with its pictures; formats and lists are kept.
void insertDocument(QTextCursor& cursor, const QTextDocument& source);

// Sets the character offset (twips; positive raises) and the baseline shift
// that shows it at the format's font size; 0 removes both.
void applyCharOffset(QTextCharFormat& format, int twips, double pointSize);

// Display margins of a paragraph from its indent properties (a list
// paragraph takes its indent from the list instead).
void refreshBlockMargins(QTextBlockFormat& format, bool inList);

} // namespace orv::richtext
