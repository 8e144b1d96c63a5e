/*
 * Wraps a text editor widget as a rich-text box whose callers count positions in plain text, where
 * a paragraph mark takes two characters and a picture none. Those positions pass through map(), a
 * cache marked stale when the document changes and rebuilt on the next use. Loading a file or
 * setting the whole text fills a new document and hands it to replaceDocument(), which rewires
 * signals and reapplies zoom and wrapping. Format getters fold over the fragments or blocks of the
 * selection, and pastes and drops meet in insertMime(). Printing feeds a PageFormatter until it
 * reports the end.
 */
#include "rich_text_box.h"

#include "richtext/document_format.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace orv::richtext {

namespace {

// Built on the first call, not during static initialisation, when no application object exists yet
// to serve fonts.
const QFont& defaultFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(10);
        return f;
    }();
    return font;
}

// insertMime() tries these in order and takes the first whose data looks like RTF.
const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Plain text as the document holds it (the rule of setText): paragraph
// separators for CR LF, CR and LF, line separators for vertical tabs, no
// object or frame characters; everything else, NUL included, as it is.
QString toDocumentText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QChar::ParagraphSeparator;
            break;
        case '\n':
        case 0x2029: out += QChar::ParagraphSeparator; break;
        case '\v':
        case 0x2028: out += QChar::LineSeparator; break;
        // Qt marks embedded objects with U+FFFC and frame borders with U+FDD0 and U+FDD1; as
        // ordinary text they would be mistaken for structure.
        case 0xFFFC:
        case 0xFDD0:
        case 0xFDD1: break;
        default: out += c;
        }
    }
    return out;
}

// Calls fn with each fragment's format and the part of it inside the range: for a fragment at 10
// to 20 and a range of 15 to 40 it gets 15 and 20. The iterators walk the live document, so fn
// must not edit it; callers that edit gather the pieces first.
template <class Fn>
void forEachFragment(const QTextDocument& doc, int from, int to, Fn fn)
{
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int s = qMax(f.position(), from);
            const int e = qMin(f.position() + f.length(), to);
            if (s < e)
                fn(f.charFormat(), s, e);
        }
    }
}

// fn runs once even for an empty range, so a bare caret stands for its paragraph. As in
// forEachFragment, editing callers collect the blocks first.
template <class Fn>
void forEachBlock(const QTextDocument& doc, int from, int to, Fn fn)
{
    QTextBlock b = doc.findBlock(from);
    while (b.isValid()) {
        fn(b);
        b = b.next();
        // A selection that ends where a paragraph begins leaves that paragraph out.
        if (!b.isValid() || b.position() >= to)
            break;
    }
}

bool isBulletStyle(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle ||
           s == QTextListFormat::ListSquare;
}

// Left, justified and unset alignment all give 0. setSelAlignment() takes the same codes.
int alignmentCode(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return 2;
    if (a & Qt::AlignRight)
        return 1;
    return 0;
}

// A format without its own size reports 0 points, so the document's default font has to answer for
// it.
double pointSizeOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
}

} // namespace

// Hooks the widget's virtual functions so that the Insert key, pastes, drops and copies follow the
// box's rules instead of QTextEdit's own.
class RichTextBox::Editor : public QTextEdit {
public:
    explicit Editor(RichTextBox* box) : QTextEdit(box), box_(box) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Only the bare key toggles; combinations such as Shift+Insert go on to QTextEdit. Passing
        // overwriteMode() flips the state: while overwriting it is true, which asks for insert
        // mode.
        if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
            box_->setInsertMode(overwriteMode());
            e->accept();
            return;
        }
        QTextEdit::keyPressEvent(e);
    }

    // QTextEdit asks this before it accepts a paste or drop, so it has to cover the kinds of data
    // insertMime() handles.
    bool canInsertFromMimeData(const QMimeData* m) const override
    {
        if (m->hasImage() || m->hasText())
            return true;
        for (const char* t : kRtfMimeTypes)
            if (m->hasFormat(QLatin1String(t)))
                return true;
        return false;
    }

    // Keyboard pastes and drops go the box's way, never through HTML.
    void insertFromMimeData(const QMimeData* m) override { box_->insertMime(m); }

    QMimeData* createMimeDataFromSelection() const override
    {
        auto* m = new QMimeData;
        m->setText(box_->SelText());
        // SelRTF() was made from Latin-1 bytes, so toLatin1() gives back the same bytes.
        m->setData(QStringLiteral("text/rtf"), box_->SelRTF().toLatin1());
        return m;
    }

private:
    RichTextBox* box_;
};

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent), editor_(new Editor(this)), backColor_(systemColor(syscolor::Window))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    editor_->setFont(defaultFont());
    editor_->setAcceptRichText(true);
    // Both signals can fire for one change; checkSelectionChange() compares positions and lets a
    // single SelChange through.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &RichTextBox::checkSelectionChange);
    connect(editor_, &QTextEdit::selectionChanged, this, &RichTextBox::checkSelectionChange);
    auto* doc = new QTextDocument(editor_);
    doc->setDefaultFont(defaultFont());
    replaceDocument(doc);
    setBackColor(backColor_);
}

RichTextBox::~RichTextBox() = default;

QTextEdit* RichTextBox::editor() const { return editor_; }
QTextDocument* RichTextBox::document() const { return doc_; }

void RichTextBox::replaceDocument(QTextDocument* doc)
{
    QTextDocument* old = doc_;
    // Cut off first, so that nothing the old document does while being replaced counts as a change
    // of the new one.
    if (old)
        disconnect(old, nullptr, this, nullptr);
    doc_ = doc;
    editor_->setDocument(doc); // deletes the old document, a child of the editor
    // setDocument leaves the caret with the widget's font as the format for
    // typing; a fresh cursor takes it from the first character instead.
    editor_->setTextCursor(QTextCursor(doc));
    doc->setDefaultFont(defaultFont());
    doc->setUndoRedoEnabled(true);
    connect(doc, &QTextDocument::contentsChange, this, [this](int, int, int) { contentChanged(); });
    // The document was filled before its signal was connected, so the map and revision have to be
    // invalidated by hand.
    contentChanged();
    formatter_.release();
    applyZoom();
    applyWrap();
    // No cursor has position -1, so the check below emits SelChange for a new document even when
    // the caret was at 0 before and still is.
    lastAnchor_ = lastPosition_ = -1;
    checkSelectionChange();
}

void RichTextBox::contentChanged()
{
    mapDirty_ = true;
    // Counts on across documents and is not reset, so a layout cached for an earlier document
    // cannot match a new one that happens to get the same address.
    ++revision_;
}

// The reference is to the member itself: after an edit the next call rebuilds it in place. Code
// that edits must therefore convert its positions before the first change or call map() again.
const TextMap& RichTextBox::map() const
{
    if (mapDirty_) {
        map_.rebuild(*doc_);
        mapDirty_ = false;
    }
    return map_;
}

// Anchor and position are compared separately, so selecting 3 to 8 forwards and then backwards
// counts as a change. An edit that moves neither emits nothing.
void RichTextBox::checkSelectionChange()
{
    const QTextCursor c = editor_->textCursor();
    if (c.anchor() == lastAnchor_ && c.position() == lastPosition_)
        return;
    lastAnchor_ = c.anchor();
    lastPosition_ = c.position();
    emit SelChange();
}

// Document positions, with first never greater than second whichever way the selection was
// dragged.
QPair<int, int> RichTextBox::selectionDoc() const
{
    const QTextCursor c = editor_->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
}

// ---- files and text ----

bool RichTextBox::LoadFile(const QString& path, FileType type, QString* error, LoadedAs* loaded)
{
    // Devices and pipes could feed the box without end.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QFileInfo::exists(path) ? QStringLiteral("Not a file: %1").arg(path)
                                             : QStringLiteral("No such file: %1").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got before a failure, so without this test half a file could be
    // loaded as if whole.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The file is read into a separate document, so a failure on the way leaves the box's present
    // content untouched.
    auto* doc = new QTextDocument(editor_);
    doc->setDefaultFont(defaultFont());
    // Bytes that do not look like RTF are loaded as plain text even when RTF was asked for; loaded
    // tells the caller which way it went and with what encoding.
    if (type == FileType::Rtf && looksLikeRtf(bytes)) {
        const RtfReadResult r = readRtf(bytes, *doc);
        if (!r.ok) {
            delete doc;
            if (error)
                *error = r.error;
            return false;
        }
        if (loaded)
            *loaded = LoadedAs();
    } else {
        PlainTextFormat found;
        QTextCursor(doc).insertText(toDocumentText(decodePlainText(bytes, &found)));
        if (loaded)
            *loaded = LoadedAs{true, found};
    }
    // Filling the document marks it modified; a freshly loaded file must not count as changed.
    doc->setModified(false);
    replaceDocument(doc);
    return true;
}

// format matters for plain text alone. The bytes are complete before the path is touched.
files::WriteResult RichTextBox::SaveFile(const QString& path, FileType type,
                                         const PlainTextFormat& format) const
{
    const QByteArray bytes = type == FileType::Rtf ? writeRtf(*doc_) : encodePlainText(*doc_, format);
    return files::safeReplace(path, bytes);
}

QString RichTextBox::Text() const { return plainText(*doc_); }

// Starts a new document, so earlier formatting and undo steps go with the old one; setSelText() is
// the call that edits in place.
void RichTextBox::setText(const QString& text)
{
    auto* doc = new QTextDocument(editor_);
    doc->setDefaultFont(defaultFont());
    QTextCursor(doc).insertText(toDocumentText(text));
    replaceDocument(doc);
}

// ---- format-keeping replace ----

void RichTextBox::replaceKeepingFormat(int start, int length, const QString& text)
{
    replaceKeepingFormat(std::vector<TextReplacement>{{start, length, text}});
}

// Starts and lengths refer to the text before any of the replacements, and the whole batch is one
// undo step. Taken by value because the list is clamped and sorted here.
void RichTextBox::replaceKeepingFormat(std::vector<TextReplacement> replacements)
{
    const TextMap& m = map();
    struct Range { int docStart, docEnd; const QString* text; };
    std::vector<Range> ranges;
    ranges.reserve(replacements.size());
    for (TextReplacement& r : replacements) {
        // With a text of 10, start 8 and length 5 become 8 and 2, and start 15 becomes 10 with
        // length 0. Bounding the length by what is left avoids a sum that could overflow.
        const int s = qBound(0, r.start, m.length());
        r.length = qBound(0, r.length, m.length() - s);
        r.start = s;
    }
    // Of ranges that start alike, the one given first wins.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const TextReplacement& a, const TextReplacement& b) { return a.start < b.start; });
    int lastEnd = -1;
    for (const TextReplacement& r : replacements) {
        const int s = r.start;
        const int e = s + r.length;
        // Of (0, 4), (2, 3) and (4, 1) the second overlaps the first and is dropped, while the
        // third starts just at its end and stays.
        if (s < lastEnd)
            continue;
        // An insertion of length 0 still claims its position, so a second one at the same start is
        // dropped but one at the next character is kept.
        lastEnd = qMax(e, s + 1);
        // Pictures at the range's edges stay outside it.
        const int ds = m.docPos(s, true);
        // An empty range uses ds for both ends: asking for the position before the pictures could
        // put the end in front of the start.
        const int de = e == s ? ds : qMax(ds, m.docPos(e, false));
        // Keeps pointers to the strings, so replacements must not be reordered or resized from
        // here on.
        ranges.push_back({ds, de, &r.text});
    }
    if (ranges.empty())
        return;
    QTextCursor c(doc_);
    c.beginEditBlock();
    // From the end backwards: each edit leaves the positions before it alone.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        replaceRange(c, it->docStart, it->docEnd, *it->text);
    c.endEditBlock();
}

// Replaces document positions ds to de inside the caller's edit block. It first records what the
// range holds, then either overwrites run by run or removes everything and rebuilds it. For ab, a
// paragraph mark and cd, the runs have offsets 0 and 4 and the mark has offset 2.
void RichTextBox::replaceRange(QTextCursor& cursor, int ds, int de, const QString& newText)
{
    // The range as the Text counts it: runs of characters with their format,
    // paragraph marks (two positions each) and pictures.
    struct Run { int textOff, docPos, len; QTextCharFormat format; };
    struct Picture { int textOff; QTextImageFormat format; };
    std::vector<Run> runs;
    std::vector<int> marks; // Text offsets of the paragraph marks
    std::vector<Picture> pictures;
    int off = 0;
    for (QTextBlock b = doc_->findBlock(ds); b.isValid() && b.position() <= de; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int s = qMax(f.position(), ds), e = qMin(f.position() + f.length(), de);
            if (s >= e)
                continue;
            const QTextCharFormat cf = f.charFormat();
            if (cf.isImageFormat()) {
                // Equal pictures side by side can share one fragment, so each position is recorded
                // as its own picture. off stays put because pictures take no room in the text.
                for (int k = s; k < e; ++k)
                    pictures.push_back({off, cf.toImageFormat()});
                continue;
            }
            runs.push_back({off, s, e - s, cf});
            off += e - s;
        }
        // A block's length includes its closing separator, so this is the separator's position. It
        // belongs to the range only when de lies beyond it.
        const int mark = b.position() + b.length() - 1;
        if (mark >= ds && mark < de) {
            marks.push_back(off);
            off += 2;
        }
    }
    const int oldLength = off;

    // The new text in the document's form, with its paragraph breaks.
    QString text;
    text.reserve(newText.size());
    std::vector<int> breaks; // Text offsets of the breaks; each counts as it was written
    std::vector<int> breakSizes;
    int newLength = 0;
    for (qsizetype i = 0; i < newText.size(); ++i) {
        const char16_t u = newText.at(i).unicode();
        if (u == '\r' || u == '\n' || u == 0x2029) {
            // CR LF is taken as one break of size 2, any other break as size 1, so newLength
            // counts the text as the caller wrote it.
            const bool crlf = u == '\r' && i + 1 < newText.size() && newText.at(i + 1) == QLatin1Char('\n');
            breaks.push_back(newLength);
            breakSizes.push_back(crlf ? 2 : 1);
            text += QChar::ParagraphSeparator;
            newLength += crlf ? 2 : 1;
            if (crlf)
                ++i;
            continue;
        }
        if (u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1)
            continue;
        text += (u == '\v' || u == 0x2028) ? QChar(QChar::LineSeparator) : QChar(u);
        ++newLength;
    }
    const bool sameLength = newLength == oldLength;

    // Same length and the paragraph marks kept in place: every run takes its
    // own characters, so formats, paragraphs and lists stay as they are.
    bool inPlace = sameLength && breaks.size() == marks.size();
    for (size_t k = 0; inPlace && k < marks.size(); ++k)
        inPlace = breaks[k] == marks[k] && breakSizes[k] == 2;
    if (inPlace) {
        // Text offsets map to `text` indexes: each kept mark is one character there for two.
        size_t mark = marks.size();
        for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
            // Drops marks behind the run, leaving the number before it. For a run at offset 4
            // after one mark the index is 4 - 1 = 3, the first character after the separator in
            // text.
            while (mark > 0 && marks[mark - 1] >= r->textOff + r->len)
                --mark;
            const int index = r->textOff - static_cast<int>(mark);
            const QStringView now = QStringView(text).mid(index, r->len);
            cursor.setPosition(r->docPos);
            cursor.setPosition(r->docPos + r->len, QTextCursor::KeepAnchor);
            // Runs whose characters stay the same are skipped, so they add no edit.
            if (cursor.selectedText() != now)
                cursor.insertText(now.toString(), r->format);
        }
        return;
    }

    // Otherwise the range goes and the new text comes in its place: with the
    // old characters' formats position by position when the length is the
    // same, else with the first character's; breaks with the paragraph's format.
    cursor.setPosition(ds);
    // Read before the removal, while the paragraph at ds is still as it was.
    const QTextBlockFormat paragraph = cursor.blockFormat();
    QTextCharFormat first;
    if (!runs.empty()) {
        first = runs.front().format;
    } else {
        // A range without text, empty or holding just pictures, takes the format at the caret
        // instead.
        cursor.setPosition(ds);
        first = cursor.charFormat();
    }
    cursor.setPosition(ds);
    cursor.setPosition(de, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(ds);

    size_t run = 0, picture = 0, brk = 0;
    int at = 0; // Text offset in the new text
    QString pending;
    QTextCharFormat pendingFormat = first;
    // Characters of one format are gathered and inserted together. Anything else that inserts must
    // flush first, or it would land in front of text still pending.
    const auto flush = [&] {
        if (!pending.isEmpty())
            cursor.insertText(pending, pendingFormat);
        pending.clear();
    };
    // Puts pictures back at their old text offsets: one that stood behind three characters comes
    // after three of the new ones.
    const auto placePictures = [&](int upTo) {
        while (picture < pictures.size() && pictures[picture].textOff <= upTo) {
            flush();
            cursor.insertImage(pictures[picture].format);
            ++picture;
        }
    };
    for (const QChar ch : text) {
        placePictures(at);
        QTextCharFormat f = first;
        if (sameLength && !runs.empty()) {
            // Both run offsets and at only grow, so the search goes on from the last run instead
            // of starting over. At a gap left by a mark, the run before it still applies.
            while (run + 1 < runs.size() && runs[run + 1].textOff <= at)
                ++run;
            f = runs[run].format;
        }
        if (ch == QChar::ParagraphSeparator) {
            flush();
            cursor.insertBlock(paragraph, f);
            // Moves on by the size as written, 1 or 2, since the old runs' offsets count marks
            // that way too.
            at += breakSizes[brk++];
            continue;
        }
        if (f != pendingFormat) {
            flush();
            pendingFormat = f;
        }
        pending += ch;
        ++at;
    }
    flush();
    // When the new text is shorter than the old, pictures beyond its end are kept and gathered
    // behind it.
    placePictures(std::numeric_limits<int>::max());
}

// ---- selection ----

int RichTextBox::SelStart() const { return map().textPos(selectionDoc().first); }

// Moving the caret drops the selection, so the start has to be set before the length. A negative
// start counts as 0.
void RichTextBox::setSelStart(int start)
{
    QTextCursor c = editor_->textCursor();
    c.setPosition(map().docPos(qMax(0, start), false));
    editor_->setTextCursor(c);
}

// Subtracts text positions, not document positions: a selection of one letter, a paragraph mark
// and one letter spans 3 in the document but answers 4.
int RichTextBox::SelLength() const
{
    const auto [s, e] = selectionDoc();
    return map().textPos(e) - map().textPos(s);
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor c = editor_->textCursor();
    // Begins at the lower end, so a selection made backwards is turned forwards. A length of 0 or
    // less just leaves the caret there.
    const int s = c.selectionStart();
    c.setPosition(s);
    if (length > 0)
        c.setPosition(map().docPos(map().textPos(s) + length, true), QTextCursor::KeepAnchor);
    editor_->setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    const auto [s, e] = selectionDoc();
    return plainText(*doc_, s, e);
}

void RichTextBox::setSelText(const QString& text)
{
    // Inserting replaces the selection and takes the cursor's format; the caret ends up behind the
    // new text with nothing selected.
    QTextCursor c = editor_->textCursor();
    c.insertText(toDocumentText(text));
    editor_->setTextCursor(c);
}

QString RichTextBox::SelRTF() const
{
    const auto [s, e] = selectionDoc();
    return QString::fromLatin1(writeRtf(*doc_, s, e));
}

void RichTextBox::setSelRTF(const QString& rtf)
{
    // The first 64 characters are enough to tell. Text that is not RTF goes in as plain text.
    if (!looksLikeRtf(rtf.left(64).toLatin1())) {
        setSelText(rtf);
        return;
    }
    // RTF is bytes; characters beyond one byte (RTF that went through a
    // Unicode clipboard) are handed over as \u escapes.
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar c : rtf) {
        if (c.unicode() < 0x100) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            const int u = c.unicode();
            bytes += "\\u" + QByteArray::number(u > 32767 ? u - 65536 : u) + '?';
        }
    }
    // Parsed apart from the box's document, so broken RTF leaves no partial result behind and its
    // source is inserted as text instead.
    QTextDocument part;
    part.setDefaultFont(defaultFont());
    if (!readRtf(bytes, part).ok) {
        setSelText(rtf);
        return;
    }
    QTextCursor c = editor_->textCursor();
    insertDocument(c, part);
    editor_->setTextCursor(c);
}

// ---- character formatting ----

template <class Pred>
Tri RichTextBox::charTri(Pred pred) const
{
    const auto [s, e] = selectionDoc();
    // Without a selection the format that typing would use is what counts.
    if (s == e)
        return pred(editor_->currentCharFormat()) ? Tri::On : Tri::Off;
    bool any = false, all = true, seen = false;
    forEachFragment(*doc_, s, e, [&](const QTextCharFormat& f, int, int) {
        if (f.isImageFormat())
            return;
        const bool v = pred(f);
        any = any || v;
        all = all && v;
        seen = true;
    });
    // A selection of pictures alone has no text to judge, so it is treated like a bare caret. all
    // is still true here and would otherwise answer On.
    if (!seen)
        return pred(editor_->currentCharFormat()) ? Tri::On : Tri::Off;
    return all ? Tri::On : (any ? Tri::Mixed : Tri::Off);
}

template <class T, class Get>
std::optional<T> RichTextBox::charCommon(Get get) const
{
    // Answers the value shared by all text in the selection, or nothing when two pieces differ.
    // The walk cannot be stopped early, so after the first difference the remaining fragments are
    // just passed over.
    const auto [s, e] = selectionDoc();
    if (s == e)
        return get(editor_->currentCharFormat());
    std::optional<T> value;
    bool mixed = false;
    forEachFragment(*doc_, s, e, [&](const QTextCharFormat& f, int, int) {
        if (f.isImageFormat() || mixed)
            return;
        const T v = get(f);
        if (!value)
            value = v;
        else if (!(*value == v))
            mixed = true;
    });
    if (mixed)
        return std::nullopt;
    if (!value)
        return get(editor_->currentCharFormat());
    return value;
}

// The merged format holds just what apply sets, so the text's other attributes stay. Mixed is
// ignored, so writing back the value read from a mixed selection changes nothing.
void RichTextBox::setCharTri(Tri value, void (*apply)(QTextCharFormat&, bool))
{
    if (value == Tri::Mixed)
        return;
    QTextCharFormat f;
    apply(f, value == Tri::On);
    editor_->mergeCurrentCharFormat(f);
}

// Serves edits that depend on each piece's existing format, which one merged format cannot
// express. The pieces are copied first because setting formats can split or join fragments; their
// positions stay valid, since formatting does not change the length.
template <class Edit>
void RichTextBox::editFragments(Edit edit)
{
    const auto [s, e] = selectionDoc();
    if (s == e) {
        QTextCharFormat f = editor_->currentCharFormat();
        edit(f);
        editor_->setCurrentCharFormat(f);
        return;
    }
    struct Piece { int s, e; QTextCharFormat f; };
    std::vector<Piece> pieces;
    forEachFragment(*doc_, s, e, [&](const QTextCharFormat& f, int a, int b) {
        pieces.push_back({a, b, f});
    });
    QTextCursor c(doc_);
    c.beginEditBlock();
    for (Piece& p : pieces) {
        if (p.f.isImageFormat())
            continue;
        edit(p.f);
        c.setPosition(p.s);
        c.setPosition(p.e, QTextCursor::KeepAnchor);
        c.setCharFormat(p.f);
    }
    c.endEditBlock();
}

Tri RichTextBox::SelBold() const
{
    // DemiBold and heavier weights count as bold, though setting bold writes QFont::Bold itself.
    return charTri([](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}
void RichTextBox::setSelBold(Tri v)
{
    setCharTri(v, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}
Tri RichTextBox::SelItalic() const
{
    return charTri([](const QTextCharFormat& f) { return f.fontItalic(); });
}
void RichTextBox::setSelItalic(Tri v)
{
    setCharTri(v, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
}
Tri RichTextBox::SelUnderline() const
{
    return charTri([](const QTextCharFormat& f) { return f.fontUnderline(); });
}
void RichTextBox::setSelUnderline(Tri v)
{
    setCharTri(v, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
}
Tri RichTextBox::SelStrikeThru() const
{
    return charTri([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}
void RichTextBox::setSelStrikeThru(Tri v)
{
    setCharTri(v, [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); });
}

std::optional<OleColor> RichTextBox::SelColor() const
{
    // Text without a colour of its own answers 0, so it matches text explicitly set to that value.
    return charCommon<OleColor>([](const QTextCharFormat& f) -> OleColor {
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            return fromQColor(f.foreground().color());
        return 0;
    });
}
void RichTextBox::setSelColor(OleColor color)
{
    QTextCharFormat f;
    f.setForeground(toQColor(color));
    editor_->mergeCurrentCharFormat(f);
}

std::optional<QString> RichTextBox::SelFontName() const
{
    const QTextDocument* doc = doc_;
    return charCommon<QString>([doc](const QTextCharFormat& f) {
        // Only the first family of a fallback list is compared and reported; without one the
        // document's font answers.
        const QStringList fam = f.fontFamilies().toStringList();
        return fam.isEmpty() ? doc->defaultFont().family() : fam.first();
    });
}
void RichTextBox::setSelFontName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    editor_->mergeCurrentCharFormat(f);
}

std::optional<double> RichTextBox::SelFontSize() const
{
    const QTextDocument* doc = doc_;
    return charCommon<double>([doc](const QTextCharFormat& f) { return pointSizeOf(f, *doc); });
}
void RichTextBox::setSelFontSize(double points)
{
    // Written as a negation so that NaN is refused as well.
    if (!(points > 0) || points > 1638)
        return;
    editFragments([points](QTextCharFormat& f) {
        f.setFontPointSize(points);
        // How an offset is applied depends on the font size, so an existing one has to be worked
        // out again for the new size.
        const int offset = f.intProperty(prop::CharOffsetTwips);
        if (offset != 0)
            applyCharOffset(f, offset, points);
    });
}

std::optional<int> RichTextBox::SelCharOffset() const
{
    return charCommon<int>([](const QTextCharFormat& f) { return f.intProperty(prop::CharOffsetTwips); });
}
void RichTextBox::setSelCharOffset(int twips)
{
    const QTextDocument* doc = doc_;
    twips = qBound(-32767, twips, 32767);
    // Goes piece by piece because each piece may have its own size. The superscript or subscript
    // alignment is reset before the new offset is applied.
    editFragments([twips, doc](QTextCharFormat& f) {
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        applyCharOffset(f, twips, pointSizeOf(f, *doc));
    });
}

// ---- paragraph formatting ----

Tri RichTextBox::SelBullet() const
{
    const auto [s, e] = selectionDoc();
    bool any = false, all = true;
    forEachBlock(*doc_, s, e, [&](const QTextBlock& b) {
        const QTextList* l = b.textList();
        // Numbered lists count as Off, since only the three bullet styles qualify.
        const bool on = l && isBulletStyle(l->format().style());
        any = any || on;
        all = all && on;
    });
    return all ? Tri::On : (any ? Tri::Mixed : Tri::Off);
}

void RichTextBox::setSelBullet(Tri value)
{
    if (value == Tri::Mixed)
        return;
    const auto [s, e] = selectionDoc();
    // Gathered before any change, so that the walk does not run over blocks being reformatted.
    std::vector<QTextBlock> blocks;
    forEachBlock(*doc_, s, e, [&](const QTextBlock& b) { blocks.push_back(b); });
    QTextCursor c(doc_);
    c.beginEditBlock();
    for (const QTextBlock& b : blocks) {
        QTextBlockFormat bf = b.blockFormat();
        // Index -1 takes the paragraph out of whatever list it is in, so turning bullets off also
        // ends numbering. The list format below brings its own indent, hence the 0 for the
        // paragraph.
        bf.setObjectIndex(-1);
        bf.setIndent(0);
        refreshBlockMargins(bf, value == Tri::On);
        c.setPosition(b.position());
        c.setBlockFormat(bf);
    }
    if (value == Tri::On && !blocks.empty()) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        c.setPosition(blocks.front().position());
        // createList() takes in the paragraph at the cursor; the others are added to it, so the
        // selection becomes one list rather than one per paragraph.
        QTextList* list = c.createList(lf);
        for (size_t i = 1; i < blocks.size(); ++i)
            list->add(blocks[i]);
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelAlignment() const
{
    const auto [s, e] = selectionDoc();
    std::optional<int> value;
    bool mixed = false;
    // The callback runs at least once, so value is filled even for a bare caret, from its
    // paragraph.
    forEachBlock(*doc_, s, e, [&](const QTextBlock& b) {
        const int a = alignmentCode(b.blockFormat().alignment());
        if (!value)
            value = a;
        else if (*value != a)
            mixed = true;
    });
    if (mixed)
        return std::nullopt;
    return value;
}

void RichTextBox::setSelAlignment(std::optional<int> alignment)
{
    // No value is what SelAlignment() answers for a mixed selection, so writing that back leaves
    // the paragraphs alone.
    if (!alignment || *alignment < 0 || *alignment > 2)
        return;
    const Qt::Alignment a = *alignment == 1 ? Qt::AlignRight
                          : *alignment == 2 ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
    QTextBlockFormat bf;
    bf.setAlignment(a);
    QTextCursor c = editor_->textCursor();
    c.mergeBlockFormat(bf);
}

// ---- pages and printing ----

int RichTextBox::formatRange(const FormatRange& range, bool render)
{
    // The revision and the map both follow contentChanged(), so the formatter gets a map that fits
    // the document it caches.
    return formatter_.format(*doc_, revision_, map(), range, render);
}

bool RichTextBox::formatRangeComplete() const { return formatter_.complete(); }

void RichTextBox::releaseFormatRange() { formatter_.release(); }

bool RichTextBox::SelPrint(QPagedPaintDevice& device) { return printPages(device, true, 0); }

bool RichTextBox::printPages(QPagedPaintDevice& device, bool selectionOnly, int marginTwips)
{
    auto [s, e] = selectionDoc();
    // Making the range empty selects the whole document below; an empty selection therefore prints
    // everything too.
    if (!selectionOnly)
        s = e;
    std::unique_ptr<QTextDocument> part;
    const QTextDocument* source = doc_;
    TextMap partMap;
    const TextMap* m = &map();
    if (s != e) {
        part = std::make_unique<QTextDocument>();
        part->setDefaultFont(doc_->defaultFont());
        QTextCursor sel(doc_);
        sel.setPosition(s);
        sel.setPosition(e, QTextCursor::KeepAnchor);
        // The selection is copied into a document of its own, with its own map. The pictures' data
        // goes in first, so that the fragment's image names can be found there.
        addPictureResources(*part, pictureResources(*doc_));
        QTextCursor(part.get()).insertFragment(sel.selection());
        partMap.rebuild(*part);
        source = part.get();
        m = &partMap;
    }
    if (device.logicalDpiX() <= 0 || device.logicalDpiY() <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PageFormatter pages;
    FormatRange r;
    r.painter = &painter;
    r.target = &device;
    // The 64-bit factor keeps pixels times 1440 from overflowing int. A width of 4960 pixels at
    // 600 DPI gives 11904 twips.
    r.rc = QRect(0, 0, static_cast<int>(device.width() * 1440LL / device.logicalDpiX()),
                 static_cast<int>(device.height() * 1440LL / device.logicalDpiY()));
    r.rcPage = r.rc;
    if (marginTwips > 0) {
        const QRect inside = marginRect(device.pageLayout(), marginTwips, marginTwips, marginTwips, marginTwips);
        if (inside.isEmpty())
            return false;
        r.rc = inside;
    }
    for (;;) {
        // The source does not change during printing and pages is local, so a fixed revision will
        // do: the first call lays out and later pages reuse it.
        const int next = pages.format(*source, 1, *m, r, true);
        // An answer that does not move on ends the loop, except at the text's end, where trailing
        // pictures may need further pages at the same position.
        if (pages.complete() || next < r.cpMin || (next == r.cpMin && next < m->length()))
            break;
        if (!device.newPage())
            break;
        r.cpMin = next;
    }
    return painter.end();
}

// ---- zoom, colours, wrapping ----

bool RichTextBox::setZoom(int numerator, int denominator)
{
    // 0 over 0 switches zoom off. Other values that are refused leave the present zoom as it was.
    if (numerator == 0 && denominator == 0) {
        zoomNum_ = zoomDen_ = 0;
        applyZoom();
        return true;
    }
    if (numerator <= 0 || denominator <= 0)
        return false;
    const double ratio = static_cast<double>(numerator) / denominator;
    // Both limits are excluded: 63 to 1 is accepted, 64 to 1 is not.
    if (ratio <= 1.0 / 64 || ratio >= 64)
        return false;
    zoomNum_ = numerator;
    zoomDen_ = denominator;
    applyZoom();
    return true;
}

void RichTextBox::getZoom(int& numerator, int& denominator) const
{
    numerator = zoomNum_;
    denominator = zoomDen_;
}

void RichTextBox::applyZoom()
{
    QAbstractTextDocumentLayout* lay = doc_->documentLayout();
    if (zoomNum_ == 0 || zoomDen_ == 0) {
        // The layout is moved to the viewport before the image it was using is freed.
        lay->setPaintDevice(editor_->viewport());
        zoomDevice_.reset();
    } else {
        // Laid out for a device of proportionally higher resolution, the
        // text grows by the ratio while the view still paints 1:1.
        auto device = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        // DPI divided by 0.0254 gives dots per metre: 96 DPI is about 3779.5, and a zoom of 3 to 2
        // makes it 5669, or 144 DPI.
        const double dpmX = editor_->viewport()->logicalDpiX() / 0.0254 * zoomNum_ / zoomDen_;
        const double dpmY = editor_->viewport()->logicalDpiY() / 0.0254 * zoomNum_ / zoomDen_;
        device->setDotsPerMeterX(qMax(1, static_cast<int>(dpmX + 0.5)));
        device->setDotsPerMeterY(qMax(1, static_cast<int>(dpmY + 0.5)));
        // The layout gets the new image before the assignment below destroys the old one, so it
        // does not hold a dangling pointer in between.
        lay->setPaintDevice(device.get());
        zoomDevice_ = std::move(device);
    }
    // Text already laid out has the old sizes, so all of it is marked for a new layout. Wrapping
    // follows because a fixed width depends on the zoom.
    doc_->markContentsDirty(0, doc_->characterCount());
    applyWrap();
}

OleColor RichTextBox::BackColor() const { return backColor_; }

void RichTextBox::setBackColor(OleColor color)
{
    // Kept as given, so BackColor() answers the value that was set and not one converted back from
    // the palette.
    backColor_ = color;
    QPalette p = editor_->palette();
    p.setColor(QPalette::Base, toQColor(color));
    editor_->setPalette(p);
}

int RichTextBox::RightMargin() const { return rightMargin_; }

void RichTextBox::setRightMargin(int twips)
{
    // Negative values become 0, which means wrapping at the widget's width.
    rightMargin_ = qMax(0, twips);
    applyWrap();
}

void RichTextBox::applyWrap()
{
    if (rightMargin_ <= 0) {
        editor_->setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    double px = rightMargin_ / kTwipsPerDocPixel;
    // The wrap width grows with the text, so lines break at much the same places at any zoom: 400
    // pixels become 600 at 3 to 2.
    if (zoomNum_ > 0 && zoomDen_ > 0)
        px = px * zoomNum_ / zoomDen_;
    editor_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    editor_->setLineWrapColumnOrWidth(qMax(1, static_cast<int>(px + 0.5)));
}

// ---- clipboard and pictures ----

void RichTextBox::paste() { insertMime(QGuiApplication::clipboard()->mimeData()); }

void RichTextBox::pasteMime(const QMimeData* mime) { insertMime(mime); }

void RichTextBox::insertMime(const QMimeData* m)
{
    if (!m)
        return;
    // A picture wins over RTF and text offered beside it. If the image cannot be had as a QImage,
    // the other formats still get their turn.
    if (m->hasImage()) {
        const QImage image = qvariant_cast<QImage>(m->imageData());
        if (!image.isNull()) {
            insertPicture(image);
            return;
        }
    }
    for (const char* t : kRtfMimeTypes) {
        const QByteArray data = m->data(QLatin1String(t));
        if (looksLikeRtf(data)) {
            // Latin-1 maps each byte to one character below 0x100, which setSelRTF() turns back
            // into the same byte.
            setSelRTF(QString::fromLatin1(data));
            return;
        }
    }
    // The editor's Copy puts RTF on the clipboard as plain text; a keyboard
    // paste of it must come back formatted, as the editor's Paste does.
    if (m->hasText())
        setSelRTF(m->text());
}

void RichTextBox::insertPicture(const QImage& image)
{
    if (image.isNull())
        return;
    // The picture replaces the selection, and its format is made for the box's document, into
    // which it is inserted.
    QTextCursor c = editor_->textCursor();
    c.insertImage(makePictureFormat(*doc_, image, QByteArray(), 0, 0));
    editor_->setTextCursor(c);
}

// ---- keyboard ----

bool RichTextBox::insertMode() const { return !editor_->overwriteMode(); }

void RichTextBox::setInsertMode(bool insert)
{
    // The signal is sent only for a real change, whether it came from the Insert key or from a
    // caller.
    if (insert == insertMode())
        return;
    editor_->setOverwriteMode(!insert);
    emit insertModeChanged(insert);
}

void RichTextBox::SetFocus() { editor_->setFocus(); }

} // namespace orv::richtext
