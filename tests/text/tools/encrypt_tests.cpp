// Encrypt and decrypt: the shift and its refusals, and the window's round
// trip of a document through Import, Encrypt, Replace all, Import, Decrypt
// and Replace all with formatting and pictures kept.

#include "mainwindow/frame_harness.h"

#include "tools/form3.h"
#include "tools/module1.h"
#include "tools/text_tools.h"

#include "xpbs.h"

#include <QPlainTextEdit>

using namespace texttest;

namespace {

// Shifts a text holding each accepted code once, then checks the refusals. The shift is 14, so 241
// is the highest code that still fits a byte: 241 + 14 = 255.
TEST(Shift, EveryCodeUpTo241RoundTripsAndTheRestIsRefused)
{
    orv::forms::ScriptedUiServices ui;
    // Message boxes go to the scripted services while this object lives. It is declared after ui,
    // so it is gone before ui is destroyed.
    orv::forms::ScopedUiServices scope(&ui);
    QString all;
    for (int c = 0; c <= 241; ++c)
        all += orv::richtext::cp1252Char(static_cast<unsigned char>(c));
    const QString scrambled = EncryptText(kShiftAmount, all);
    ASSERT_EQ(scrambled.size(), all.size());
    EXPECT_NE(scrambled, all);
    // Code 0 becomes 14, the lowest possible result, which is why the bound is 14.
    for (const QChar c : scrambled) // no shifted code is CR, LF or NUL
        EXPECT_GE(orv::richtext::cp1252Byte(c), 14);
    EXPECT_EQ(DecryptText(kShiftAmount, scrambled), all);
    EXPECT_TRUE(ui.messages.empty());

    struct Case { bool encrypt; QString text; const char* message; };
    // A refusal returns the whole text unchanged and shows one message naming the code: 255 + 14
    // passes a byte, 937 is no cp1252 code, and 13 - 14 is negative. Decrypting an empty text is
    // refused too, with no number in the message.
    const Case cases[] = {
        {true, QString::fromUtf8("abÿ"), "Error: Val255 + 14"},
        {true, QString::fromUtf8("aΩ"), "Error: Val937 + 14"},
        {false, QStringLiteral("x\ry"), "Error: Val13 - 14"},
        {false, QString(), "Error: Val - 14"},
    };
    for (const Case& c : cases) {
        // Messages pile up in the list, so it is emptied before each case to count just this one.
        ui.messages.clear();
        const QString out = c.encrypt ? EncryptText(kShiftAmount, c.text) : DecryptText(kShiftAmount, c.text);
        EXPECT_EQ(out, c.text);
        ASSERT_EQ(ui.messages.size(), 1u) << c.message;
        EXPECT_EQ(ui.messages[0].text, QLatin1String(c.message));
        EXPECT_EQ(ui.messages[0].icon, orv::forms::MsgIcon::Critical);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Text Orvane 1.3"));
    }
    ui.messages.clear();
    EXPECT_EQ(EncryptText(kShiftAmount, QString()), QString()); // empty: no message
    EXPECT_TRUE(ui.messages.empty());
    // No length limit.
    const QString longText(100000, QLatin1Char('a'));
    EXPECT_EQ(DecryptText(kShiftAmount, EncryptText(kShiftAmount, longText)), longText);
}

TEST(Form3Window, ADocumentGoesThroughAndComesBackWithItsFormat)
{
    Harness h;
    registerTextTools(h.frame->toolWindows());
    // Covers a bold word, accented letters, a picture and a non-breaking space, so that both
    // content and format have something to lose.
    loadRtf(h, "{\\rtf1 first {\\b bold} line\\par second \\'e9t\\'e9 " + pictureRtf() + "\\~end\\par}");
    const QString before = h.box()->Text();
    h.clipboard.setText(QStringLiteral("kept"));
    h.frame->encdec_Click();
    auto* form = qobject_cast<Form3*>(h.frame->toolWindows().window(ToolWindow::EncryptDecrypt));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Text Orvane 1.3"));
    EXPECT_EQ(form->size(), QSize(311, 303));
    EXPECT_EQ(form->Command4->Caption(), QStringLiteral("Import all the text"));
    EXPECT_TRUE(form->Text1->toPlainText().isEmpty());

    form->Command4_Click();
    EXPECT_EQ(form->workingText(), before);
    // Encrypt works on the window's own text; the document changes when Replace all is pressed.
    form->Command1_Click();
    EXPECT_NE(form->workingText(), before);
    form->Command3_Click();
    // One character becomes one character, so the length must match, and the text goes back into
    // the same document rather than a new one.
    EXPECT_EQ(h.box()->Text().size(), before.size());
    EXPECT_EQ(h.documents(), 1);
    // Emptied so that the text decrypted next can only have come from the document through Import.
    form->setWorkingText(QString());
    form->Command4_Click();
    form->Command2_Click();
    EXPECT_EQ(form->workingText(), before);
    form->Command3_Click();
    EXPECT_EQ(h.box()->Text(), before);
    // The word bold starts after the six characters of "first " and is four long.
    select(*h.box(), 6, 4);
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
    EXPECT_EQ(pictureCount(*h.box()), 1);
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("kept"));

    // Without a document the transfer buttons do nothing.
    h.frame->mnuFileClose_Click();
    form->Command4_Click();
    form->Command3_Click();
    // Import did not clear the working text, which still holds the last decrypted document.
    EXPECT_EQ(form->workingText(), before);
    form->close();
}

} // namespace
