#pragma once
// The editing commands on one document's rich-text box: toggles, offsets,
// case, time and date, selection and the clipboard. Menus, buttons and
// hidden keys all run these; without a document there is nothing to call.

#include "richtext/rich_text_box.h"

#include <QDateTime>
#include <QLocale>

namespace textorvane {

using orv::richtext::RichTextBox;
using orv::richtext::Tri;

// The opposite of the current value; a mixed selection is left as it is.
void toggleBold(RichTextBox& box);
void toggleItalic(RichTextBox& box);
void toggleUnderline(RichTextBox& box);
// Bullets on where there are none, off where all have them; mixed: nothing.
// Answers the state now (Mixed when nothing changed).
Tri toggleBullets(RichTextBox& box);
// The offset becomes 0 when it is +40 (-40), else +40 (-40).
void toggleSuperscript(RichTextBox& box);
void toggleSubscript(RichTextBox& box);

// Each character of the whole text in its upper (lower) case form, one for
// one (so "ß" stays), formatting and pictures kept; one undo step.
void changeCase(RichTextBox& box, bool upper);
QString caseMapped(const QString& text, bool upper);

// The current time in the short time format, one blank, the short date.
QString timeAndDateText(const QDateTime& now, const QLocale& locale);
void insertTimeAndDate(RichTextBox& box, const QDateTime& now, const QLocale& locale);

void selectAll(RichTextBox& box);

// Copy: the selection as RTF and plain text; nothing selected: nothing.
void copySelection(RichTextBox& box);
void cutSelection(RichTextBox& box);
// The clipboard's picture, else RTF, else text; nothing usable: nothing.
void pasteClipboard(RichTextBox& box);

// Print: the printer dialog ("Print", no page range, "selection" preset
// with a selection), then the dialog's choice printed inside 1400-twip
// margins. Without a printer there is no dialog; a cancel prints nothing.
void printWithDialog(RichTextBox& box);

} // namespace textorvane
