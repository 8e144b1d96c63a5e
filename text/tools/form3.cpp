/*
 * Gives the user a scratch text box whose content can be scrambled, unscrambled, fetched from the
 * active document or written back over it. The buttons' handlers meet in two conversions:
 * workingText reads the box with CR LF line breaks, and setWorkingText brings any line break form
 * back to what the box takes.
 */
#include "form3.h"

#include "tools/module1.h"

#include "fonts.h"
#include "xpbs.h"

#include "mainwindow/editor_host.h"
#include "richtext/rich_text_box.h"

#include <QPlainTextEdit>

namespace textorvane {

Form3::Form3(EditorHost& host, QWidget* parent) : ToolWindowBase(4665, 4545, parent), host_(host)
{
    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(twipsRect(120, 120, 4455, 3405));
    Text1->setFont(orv::classicFont(QStringLiteral("Tahoma"), 8.25));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // White and black are set outright so that the box looks the same under any system palette.
    QPalette p = Text1->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(p);
    const auto button = [this](const char* name, const QString& caption, QRect place, void (Form3::*slot)()) {
        auto* b = new orv::XpBs(this, QLatin1String(name));
        b->setCaption(caption);
        b->setGeometry(place);
        connect(b, &orv::XpBs::Click, this, slot);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("Encrypt"), twipsRect(120, 3600, 2175, 375), &Form3::Command1_Click);
    Command2 = button("Command2", QStringLiteral("Decrypt"), twipsRect(2400, 3600, 2175, 375), &Form3::Command2_Click);
    Command4 = button("Command4", QStringLiteral("Import all the text"), twipsRect(120, 4080, 2175, 375), &Form3::Command4_Click);
    Command3 = button("Command3", QStringLiteral("Replace all the text"), twipsRect(2400, 4080, 2175, 375),
                      &Form3::Command3_Click);
}

QString Form3::workingText() const
{
    // Raw: the plain-text form would turn no-break spaces into blanks.
    QString t = Text1->document()->toRawText();
    // Raw text parts paragraphs with the single character U+2029, so each one grows to two
    // characters here.
    t.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return t;
}

void Form3::setWorkingText(const QString& text)
{
    // One line break for each CR LF, lone CR or lone LF.
    QString t = text;
    // The pairs must go first. If lone CRs were replaced before them, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text1->setPlainText(t);
}

void Form3::Command1_Click()
{
    const QString text = workingText();
    const QString result = EncryptText(kShiftAmount, text);
    // An empty result leaves the box as it was, so the user's text is not wiped.
    if (!result.isEmpty())
        setWorkingText(result);
}

void Form3::Command2_Click()
{
    const QString text = workingText();
    // Uses the same shift amount as Command1_Click; the two must stay equal.
    const QString result = DecryptText(kShiftAmount, text);
    if (!result.isEmpty())
        setWorkingText(result);
}

void Form3::Command4_Click()
{
    if (orv::richtext::RichTextBox* box = host_.activeBox())
        setWorkingText(box->Text());
}

void Form3::Command3_Click()
{
    // The range runs from 0 over the document's present length, whatever the length of the new
    // text.
    if (orv::richtext::RichTextBox* box = host_.activeBox())
        box->replaceKeepingFormat(0, static_cast<int>(box->Text().size()), workingText());
}

} // namespace textorvane
