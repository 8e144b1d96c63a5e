/*
 * Carries out editing commands on a box passed in by the caller: character formats, bullets, case,
 * date, clipboard and printing. No state is kept here; each command reads what it needs from the
 * box, the clipboard or the printer and acts through the box's own setters. The toggles decide by
 * the current selection, while the case change works on the whole text.
 */
#include "editing_commands.h"

#include "clipboard/clipboard.h"

#include "forms/ui_services.h"
#include "printer/printer.h"

#include <QMimeData>
#include <QPointer>
#include <QPrinter>

namespace textorvane {

namespace {

// Mixed would come out as On, so the callers filter it out beforehand.
Tri opposite(Tri t) { return t == Tri::On ? Tri::Off : Tri::On; }

} // namespace

// A selection that is partly bold is left as it is, since it has no single opposite; italic and
// underline follow the same rule.
void toggleBold(RichTextBox& box)
{
    const Tri now = box.SelBold();
    if (now != Tri::Mixed)
        box.setSelBold(opposite(now));
}

void toggleItalic(RichTextBox& box)
{
    const Tri now = box.SelItalic();
    if (now != Tri::Mixed)
        box.setSelItalic(opposite(now));
}

void toggleUnderline(RichTextBox& box)
{
    const Tri now = box.SelUnderline();
    if (now != Tri::Mixed)
        box.setSelUnderline(opposite(now));
}

// Returns the state that was asked for, without reading it back from the box, or Mixed when
// nothing was changed.
Tri toggleBullets(RichTextBox& box)
{
    const Tri now = box.SelBullet();
    if (now == Tri::Mixed)
        return Tri::Mixed;
    box.setSelBullet(opposite(now));
    return opposite(now);
}

// Any offset other than exactly 40 becomes 40, so subscript text at -40 turns straight into
// superscript; toggleSubscript mirrors this.
void toggleSuperscript(RichTextBox& box)
{
    box.setSelCharOffset(box.SelCharOffset() == std::optional<int>(40) ? 0 : 40);
}

void toggleSubscript(RichTextBox& box)
{
    box.setSelCharOffset(box.SelCharOffset() == std::optional<int>(-40) ? 0 : -40);
}

// The result always has the length of the input, which changeCase relies on to keep formats in
// place. Each code unit maps to one unit, so "ß" stays a single character in upper case.
QString caseMapped(const QString& text, bool upper)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A surrogate pair is mapped as one code point, because its halves have no case of their
        // own; the extra step of i then passes the second half.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, out.at(i + 1));
            const char32_t mapped = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            if (QChar::requiresSurrogates(mapped)) {
                out[i] = QChar(QChar::highSurrogate(mapped));
                out[i + 1] = QChar(QChar::lowSurrogate(mapped));
            }
            ++i;
            continue;
        }
        out[i] = upper ? c.toUpper() : c.toLower();
    }
    return out;
}

void changeCase(RichTextBox& box, bool upper)
{
    const QString text = box.Text();
    const QString mapped = caseMapped(text, upper);
    if (mapped != text)
        box.replaceKeepingFormat(0, static_cast<int>(text.size()), mapped);
}

QString timeAndDateText(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.time(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.date(), QLocale::ShortFormat);
}

void insertTimeAndDate(RichTextBox& box, const QDateTime& now, const QLocale& locale)
{
    box.setSelText(timeAndDateText(now, locale));
}

void selectAll(RichTextBox& box)
{
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(box.Text().size()));
    box.SetFocus();
}

void copySelection(RichTextBox& box)
{
    if (box.SelLength() <= 0)
        return;
    orv::clipboard::clipboard().setText(box.SelText(), box.SelRTF().toLatin1());
}

void cutSelection(RichTextBox& box)
{
    if (box.SelLength() <= 0)
        return;
    // The copy has to come first, because the next line empties the selection it reads.
    copySelection(box);
    box.setSelText(QString());
}

void pasteClipboard(RichTextBox& box)
{
    // The box takes a picture, else RTF, else text, from what is offered.
    const orv::clipboard::Clipboard& c = orv::clipboard::clipboard();
    // Lives only for this call, so the box must take what it wants before pasteMime returns.
    QMimeData offered;
    if (c.hasImage())
        offered.setImageData(c.image());
    if (c.hasRtf())
        offered.setData(QLatin1String(orv::clipboard::kRtfMime), c.rtf());
    if (c.hasText())
        offered.setText(c.text());
    box.pasteMime(&offered);
}

void printWithDialog(RichTextBox& box)
{
    QPrinter* device = orv::printer::current().device();
    if (!device)
        return;
    // Turns null if the box is destroyed while the dialog is open; after the dialog, use only this
    // pointer and not the reference.
    QPointer<RichTextBox> guard(&box);
    orv::forms::PrintRequest request;
    request.title = QStringLiteral("Print");
    request.allowPageRange = false;
    request.allowSelection = true;
    request.presetSelection = box.SelLength() > 0;
    const orv::forms::PrintResult r = orv::forms::ui().printerDialog(request, device);
    if (!r.accepted || !guard)
        return;
    guard->printPages(*device, r.selectionOnly, 1400);
}

} // namespace textorvane
