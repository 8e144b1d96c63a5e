#pragma once
// The rich-text box: one editable rich-text document with the members the
// text editor uses. Positions (SelStart, SelLength, page formatting) count
// in the plain text that Text returns: CR LF ends a paragraph, pictures
// count as nothing, so a position found in Text is the right SelStart.
//
// Tri-state members answer Mixed when the selection holds both; handing
// Mixed back changes nothing. At an insertion point a value set applies to
// the text typed next.

#include "color/color.h"
#include "files/files.h"
#include "richtext/codepage.h"
#include "richtext/page_format.h"
#include "richtext/plain_text.h"
#include "richtext/text_map.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QPagedPaintDevice;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace orv::richtext {

enum class Tri { Off, On, Mixed };

// One range of Text replaced by new text.
struct TextReplacement {
    int start = 0;
    int length = 0;
    QString text;
};

class RichTextBox : public QWidget {
    Q_OBJECT
public:
    enum class FileType { Rtf, Text };

    explicit RichTextBox(QWidget* parent = nullptr);
    ~RichTextBox() override;

    QTextEdit* editor() const;
    QTextDocument* document() const;

    // How LoadFile read a file: as RTF, or as plain text in the format found.
    struct LoadedAs {
        bool plainText = false;
        PlainTextFormat format;
    };

    // Rtf: a file that does not begin with {\rtf loads as plain text
    // (decodePlainText). Text: always plain text. The content is kept on failure.
    bool LoadFile(const QString& path, FileType type = FileType::Rtf, QString* error = nullptr,
                  LoadedAs* loaded = nullptr);
    // Text writes encodePlainText in the given format (UTF-8, CR LF unless
    // asked otherwise). The old file survives a failure.
    files::WriteResult SaveFile(const QString& path, FileType type = FileType::Rtf,
                                const PlainTextFormat& format = PlainTextFormat()) const;

    QString Text() const;
    // Replaces the content; formatting and pictures are dropped. Every code
    // is kept as it is, NUL included, except that CR LF, a lone CR and a
    // lone LF (and U+2029) each make one paragraph break, which Text reads
    // back as CR LF, and a vertical tab (and U+2028) makes a line break,
    // read back as a vertical tab. U+FFFC, U+FDD0 and U+FDD1 are dropped:
    // the document keeps them for pictures and frames.
    void setText(const QString& text);

    // Replaces Text positions start..start+length with `text`, keeping the
    // formatting: text of the range's length keeps each character's format,
    // other text takes the range's first character's. Pictures in the range
    // stay. A CR LF, lone CR or lone LF of the new text makes a paragraph
    // break with the replaced paragraph's format, a vertical tab a line
    // break; a paragraph break of the range that the new text does not keep
    // in place joins its two paragraphs, the first one's format kept. NUL and
    // every other code go in as they are (U+FFFC, U+FDD0 and U+FDD1 are
    // left out, as setText does). One undo step.
    void replaceKeepingFormat(int start, int length, const QString& text);
    // Several ranges of the current Text at once, in any order; a range that
    // overlaps an earlier one is left out. One edit, one undo step, in time
    // linear in the document's size and the new text.
    void replaceKeepingFormat(std::vector<TextReplacement> replacements);

    // The given clipboard content at the caret, as paste does.
    void pasteMime(const QMimeData* mime);

    int SelStart() const;
    void setSelStart(int start); // collapses the selection
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString& text);
    QString SelRTF() const;
    // Text that is not RTF goes in as plain text.
    void setSelRTF(const QString& rtf);

    Tri SelBold() const;
    void setSelBold(Tri value);
    Tri SelItalic() const;
    void setSelItalic(Tri value);
    Tri SelUnderline() const;
    void setSelUnderline(Tri value);
    Tri SelStrikeThru() const;
    void setSelStrikeThru(Tri value);
    Tri SelBullet() const;
    void setSelBullet(Tri value);

    // Empty when the selection mixes values.
    std::optional<OleColor> SelColor() const;
    void setSelColor(OleColor color);
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString& name);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points);
    // 0 left, 1 right, 2 centred; empty (mixed) or other values change nothing.
    std::optional<int> SelAlignment() const;
    void setSelAlignment(std::optional<int> alignment);
    // Twips; positive raises. 40 and -40 are super- and subscript at full size.
    std::optional<int> SelCharOffset() const;
    void setSelCharOffset(int twips);

    // Prints the selection, or everything when nothing is selected, page by
    // page over the device's printable area. False when the device cannot
    // be painted on.
    bool SelPrint(QPagedPaintDevice& device);
    // The selection (when `selectionOnly` and there is one) or everything,
    // page by page inside margins of `marginTwips` from the paper's edges
    // (0: the printable area, as SelPrint).
    bool printPages(QPagedPaintDevice& device, bool selectionOnly, int marginTwips);

    // Page formatting in place of the format-range message: answers the
    // first plain-text position that did not fit; render draws the page.
    int formatRange(const FormatRange& range, bool render);
    // False when the last formatRange left pictures that stand after the
    // last character for a further page, although it answered the text's
    // end: page loops go on while the answer is below the text's length or
    // this is false.
    bool formatRangeComplete() const;
    void releaseFormatRange();

    // Zoom as a ratio; 0 / 0 switches zoom off. Ratios outside 1/64..64 are
    // refused. getZoom answers 0 / 0 while zoom is off.
    bool setZoom(int numerator, int denominator);
    void getZoom(int& numerator, int& denominator) const;

    // The clipboard at the caret, in place of the selection: a picture, else
    // RTF, else plain text (read as RTF when it is RTF markup). Keyboard
    // pastes and drops go the same way.
    void paste();
    void insertPicture(const QImage& image);

    OleColor BackColor() const;
    void setBackColor(OleColor color);
    // Wrap width in twips; 0 wraps at the box's width.
    int RightMargin() const;
    void setRightMargin(int twips);

    // Insert (true) or overtype (false); the Insert key toggles it.
    bool insertMode() const;
    void setInsertMode(bool insert);

    void SetFocus();

signals:
    void SelChange();
    void insertModeChanged(bool insert);

private:
    class Editor;
    Editor* editor_;
    QTextDocument* doc_ = nullptr;
    mutable TextMap map_;
    mutable bool mapDirty_ = true;
    quint64 revision_ = 1;
    PageFormatter formatter_;
    int lastAnchor_ = -1, lastPosition_ = -1;
    int zoomNum_ = 0, zoomDen_ = 0;
    int rightMargin_ = 0;
    OleColor backColor_;
    std::unique_ptr<QImage> zoomDevice_;

    const TextMap& map() const;
    void adoptDocument(QTextDocument* doc);
    void replaceDocument(QTextDocument* doc);
    void contentChanged();
    void checkSelectionChange();
    void applyZoom();
    void applyWrap();
    void insertMime(const QMimeData* m);
    void replaceRange(QTextCursor& cursor, int docStart, int docEnd, const QString& text);
    QPair<int, int> selectionDoc() const;

    template <class Pred> Tri charTri(Pred pred) const;
    template <class T, class Get> std::optional<T> charCommon(Get get) const;
    void setCharTri(Tri value, void (*apply)(QTextCharFormat&, bool));
    template <class Edit> void editFragments(Edit edit);
};

} // namespace orv::richtext
