/*
 * Checks the dialog services from two sides: a scripted service that answers from queues and
 * records each request, and QtUiServices running real modal dialogs. Functions such as msgBox and
 * pickColor go to whatever ui() returns, and ScopedUiServices replaces that for its own lifetime.
 * A real dialog blocks its caller, so whenModal has to be armed before the call; its timer then
 * fires inside the dialog's event loop and works the dialog from there. Filter parsing and the
 * button sets are plain functions and are tested without a dialog.
 */
#include "forms/ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace orv::forms;

TEST(FilterString, ParsesBasicFilters)
{
    // labels and patterns run in parallel, one entry for each filter expected from the string.
    struct Case {
        const char* filter;
        QStringList labels;
        QList<QStringList> patterns;
    };
    // Labels and pattern lists alternate between bars. A closing bar or semicolon adds no empty
    // entry, commas inside a label are left alone, a label with nothing after it gets "*", and an
    // empty string gives no filters.
    const Case cases[] = {
        {"BMP|*.bmp|JPG|*.jpg|", {"BMP", "JPG"}, {{"*.bmp"}, {"*.jpg"}}},
        {"BMP|*.bmp|JPG|*.jpg", {"BMP", "JPG"}, {{"*.bmp"}, {"*.jpg"}}},
        {"Zuvov Orvane files (*.ovc)|*.ovc", {"Zuvov Orvane files (*.ovc)"}, {{"*.ovc"}}},
        {"JPEG, JPG, GIF, BMP, WMF|*.jpeg;*.jpg;*.gif;*.bmp;*.wmf;",
         {"JPEG, JPG, GIF, BMP, WMF"},
         {{"*.jpeg", "*.jpg", "*.gif", "*.bmp", "*.wmf"}}},
        {"M3U|*.m3u|", {"M3U"}, {{"*.m3u"}}},
        {"All|", {"All"}, {{"*"}}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const auto filters = parseFilter(QString::fromUtf8(c.filter));
        // Has to stop the test on a mismatch, because the loop below indexes the expected lists by
        // the parsed size.
        ASSERT_EQ(filters.size(), c.labels.size()) << c.filter;
        for (qsizetype i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].label, c.labels[i]) << c.filter;
            EXPECT_EQ(filters[i].patterns, c.patterns[i]) << c.filter;
        }
    }
    const auto open = parseFilter(QStringLiteral("BMP|*.bmp|JPG|*.jpg|GIF|*.gif|ICO|*.ico|WMF|*.wmf|EMF|*.emf|PNG|*.png|"));
    ASSERT_EQ(open.size(), 7);
    EXPECT_EQ(open[7 - 1].label, QStringLiteral("PNG")) << "index 7 is PNG, 1-based";
    // Qt wants the patterns separated by spaces inside parentheses, so the semicolon does not
    // survive.
    EXPECT_EQ(toQtNameFilters(parseFilter(QStringLiteral("A|*.a;*.b|"))), QStringList{"A (*.a *.b)"});
}

TEST(MessageBoxes, ButtonSetsAndEscapeAnswers)
{
    EXPECT_EQ(answersOf(MsgButtons::YesNoCancel), (QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}));
    // The numbers matter as well as the names: 6 and 7 are the values Windows uses for Yes and No.
    EXPECT_EQ(static_cast<int>(MsgAnswer::Yes), 6);
    EXPECT_EQ(static_cast<int>(MsgAnswer::No), 7);
    // Escape gives Cancel (2) where there is one and OK (1) for a lone OK button. YesNo has no
    // escape answer, which is reported as 0.
    EXPECT_EQ(escapeAnswerOf(MsgButtons::YesNoCancel), 2);
    EXPECT_EQ(escapeAnswerOf(MsgButtons::OK), 1);
    EXPECT_EQ(escapeAnswerOf(MsgButtons::YesNo), 0);
}

// The program title is shared by the whole process, so it is set before each test and cleared
// after it; otherwise the title would leak into tests that run later.
class UiServicesTest : public ::testing::Test {
protected:
    void SetUp() override { setProgramTitle(QStringLiteral("Zuvov Orvane 1.3")); }
    void TearDown() override { setProgramTitle({}); }
};

TEST_F(UiServicesTest, ScriptedAnswersInOrderAndRecordsWhatWasAsked)
{
    ScriptedUiServices scripted;
    // Declared after scripted and therefore destroyed before it, so ui() does not refer to a dead
    // object at any point.
    ScopedUiServices use(&scripted);
    // Each kind of dialog has its own queue: the second message box below finds its queue empty
    // although the file and colour answers are still waiting.
    scripted.queueAnswer(MsgAnswer::Cancel);
    scripted.queueFile(QStringLiteral("/tmp/a b.png"), 3);
    scripted.queueColor(0x00FF8000);

    EXPECT_EQ(msgBox(QStringLiteral("Do you want to save the changes to Zuvov Orvane 1.3?"), MsgButtons::YesNoCancel),
              MsgAnswer::Cancel);
    EXPECT_EQ(msgBox(QStringLiteral("Zooming"), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Zooming Help")),
              MsgAnswer::OK) << "empty queue: the default button";

    FileDialogRequest save;
    save.kind = FileDialogRequest::Save;
    save.filter = QStringLiteral("BMP|*.bmp|JPG|*.jpg|PNG|*.png|");
    const FileDialogResult r1 = ui().fileDialog(save);
    EXPECT_TRUE(r1.accepted);
    EXPECT_EQ(r1.fileName, QStringLiteral("/tmp/a b.png"));
    EXPECT_EQ(r1.fileNames, QStringList{"/tmp/a b.png"});
    EXPECT_EQ(r1.filterIndex, 3);
    // Set to something other than the default, so that the cancelled result shows it passes the
    // given index through.
    save.filterIndex = 2;
    const FileDialogResult r2 = ui().fileDialog(save);
    EXPECT_FALSE(r2.accepted) << "empty queue cancels";
    EXPECT_EQ(r2.filterIndex, 2) << "a cancel keeps the index it was given";

    EXPECT_EQ(pickColor(), 0x00FF8000);
    // The colour queue is used up, so this is a cancel. It is -1 because 0 is a real colour,
    // black.
    EXPECT_EQ(pickColor(), -1);
    FontRequest fr;
    fr.initial.name = QStringLiteral("Arial");
    const FontDialogResult font = ui().fontDialog(fr);
    EXPECT_FALSE(font.accepted);
    EXPECT_EQ(font.font.name, QStringLiteral("Arial"));

    ASSERT_EQ(scripted.messages.size(), 2u);
    // The call gave no title, so the program's title was filled in before the request was
    // recorded.
    EXPECT_EQ(scripted.messages[0].title, QStringLiteral("Zuvov Orvane 1.3")) << "the program's title";
    EXPECT_EQ(scripted.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(scripted.messages[1].title, QStringLiteral("Zooming Help"));
    EXPECT_EQ(scripted.messages[1].icon, MsgIcon::Information);
    // Requests are recorded whether or not an answer was queued: one accepted and one cancelled
    // make two.
    EXPECT_EQ(scripted.fileRequests.size(), 2u);
    EXPECT_EQ(scripted.colorRequests.size(), 2u);
    EXPECT_EQ(scripted.fontRequests.size(), 1u);
}

TEST_F(UiServicesTest, ScopedServicesPutThePreviousOnesBack)
{
    ScriptedUiServices outer, inner;
    {
        ScopedUiServices a(&outer);
        {
            ScopedUiServices b(&inner);
            EXPECT_EQ(&ui(), &inner);
        }
        EXPECT_EQ(&ui(), &outer);
    }
    // With both scopes closed the Qt services are back, which also relies on earlier tests having
    // restored them.
    EXPECT_NE(dynamic_cast<QtUiServices*>(&ui()), nullptr);
}

namespace {

// Runs `act` on the first modal dialog of type T once it is up.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    // On the heap because it must outlive this function: the caller opens the dialog only after
    // whenModal has returned.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Null both when no dialog is up and when it is of another type; the next tick simply
        // tries again.
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so one arming handles one dialog and cannot take the next.
            timer->stop();
            // The timer is still emitting timeout here, so it must not be deleted on the spot.
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace

TEST_F(UiServicesTest, QtMessageBoxCarriesTheTitleAndMapsTheAnswer)
{
    QtUiServices qt;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Capturing locals by reference works because messageBox blocks in this same test while the
    // callback runs. The values are copied out while the box is still up.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    MessageRequest r;
    r.text = QStringLiteral("Are you sure you want to clear the Clipboard?");
    r.icon = MsgIcon::Question;
    r.buttons = MsgButtons::YesNo;
    EXPECT_EQ(qt.messageBox(r), MsgAnswer::No);
    EXPECT_EQ(title, QStringLiteral("Zuvov Orvane 1.3"));
    EXPECT_EQ(text, r.text);
    EXPECT_EQ(icon, QMessageBox::Question);

    // Rejecting is what Escape or the window's close button does. The set becomes YesNoCancel
    // because YesNo has no escape answer.
    whenModal<QMessageBox>([](QMessageBox* box) { box->reject(); });
    r.buttons = MsgButtons::YesNoCancel;
    EXPECT_EQ(qt.messageBox(r), MsgAnswer::Cancel) << "closing the box is Cancel";
}

TEST_F(UiServicesTest, QtFileDialogTakesAndReportsTheOneBasedFilterIndex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QtUiServices qt;
    QStringList filters;
    QString selectedAtStart, title, folder;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        selectedAtStart = d->selectedNameFilter();
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        // Position 6 counted from zero is PNG, so the result must report 7. The request's 2 is
        // likewise position 1, JPG.
        d->selectNameFilter(filters.at(6));
        d->selectFile(dir.filePath(QStringLiteral("pic.png")));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    FileDialogRequest open;
    open.filter = QStringLiteral("BMP|*.bmp|JPG|*.jpg|GIF|*.gif|ICO|*.ico|WMF|*.wmf|EMF|*.emf|PNG|*.png|");
    open.filterIndex = 2;
    open.initialFolder = dir.path();
    const FileDialogResult r = qt.fileDialog(open);
    ASSERT_EQ(filters.size(), 7);
    EXPECT_EQ(selectedAtStart, QStringLiteral("JPG (*.jpg)"));
    EXPECT_EQ(title, QStringLiteral("Open"));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.filterIndex, 7);
    // Only the name is compared, since the dialog may spell the folder differently.
    EXPECT_EQ(QFileInfo(r.fileName).fileName(), QStringLiteral("pic.png"));

    whenModal<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject"); });
    open.filterIndex = 99;
    const FileDialogResult cancelled = qt.fileDialog(open);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_EQ(cancelled.filterIndex, 1) << "an index out of range selects the first filter";
}

TEST_F(UiServicesTest, QtColourDialogGivesTheColourOrMinusOne)
{
    QtUiServices qt;
    whenModal<QColorDialog>([](QColorDialog* d) {
        // Three different components expose a swapped byte order: 1 + 2 * 256 + 3 * 65536 is
        // 0x00030201.
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    EXPECT_EQ(qt.colorDialog({}), 0x00030201) << "red in the low byte";
    whenModal<QColorDialog>([](QColorDialog* d) { d->reject(); });
    ColorRequest start;
    start.useInitial = true;
    // A starting colour is given so that a cancel which returned it instead of -1 would be caught.
    start.initial = 0x00112233;
    EXPECT_EQ(qt.colorDialog(start), -1);
}

TEST_F(UiServicesTest, QtFontDialogGivesFontEffectsAndColour)
{
    QtUiServices qt;
    QString title;
    int colourCount = 0;
    // These start at values the checks below reject, so a callback that leaves early cannot pass
    // by accident.
    bool startItalic = true;
    int startWeight = 0;
    // Waits for a plain QDialog because the QFontDialog sits inside it as a child, next to the
    // colour list.
    whenModal<QDialog>([&](QDialog* d) {
        title = d->windowTitle();
        auto* fonts = d->findChild<QFontDialog*>();
        auto* colour = d->findChild<QComboBox*>(QStringLiteral("fontColor"));
        // Closes the dialog even when a part is missing; otherwise fontDialog would not return and
        // the test would hang.
        if (!fonts || !colour) {
            d->reject();
            return;
        }
        colourCount = colour->count();
        QFont f = fonts->currentFont();
        startItalic = f.italic();
        startWeight = f.weight();
        f.setStyleName(QStringLiteral("Bold")); // as the user picks it in the style list
        f.setBold(true);
        f.setUnderline(true);
        f.setPointSize(14);
        fonts->setCurrentFont(f);
        colour->setCurrentIndex(colour->findText(QStringLiteral("Red")));
        d->accept();
    });
    FontRequest r;
    r.initial.name = QStringLiteral("DejaVu Sans");
    r.initial.size = 10;
    r.initial.color = orv::RGB(1, 2, 3); // not in the list: offered as its own entry
    const FontDialogResult res = qt.fontDialog(r);
    EXPECT_EQ(title, QStringLiteral("Font"));
    // Sixteen listed colours plus the extra entry for RGB(1, 2, 3).
    EXPECT_EQ(colourCount, 17);
    EXPECT_FALSE(startItalic) << "a plain font starts on a plain style";
    EXPECT_EQ(startWeight, QFont::Normal);
    ASSERT_TRUE(res.accepted);
    EXPECT_TRUE(res.font.bold);
    EXPECT_TRUE(res.font.underline);
    EXPECT_FALSE(res.font.italic);
    EXPECT_DOUBLE_EQ(res.font.size, 14.0);
    EXPECT_EQ(res.font.color, orv::RGB(255, 0, 0));

    whenModal<QDialog>([](QDialog* d) { d->reject(); });
    const FontDialogResult cancelled = qt.fontDialog(r);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_EQ(cancelled.font.color, orv::RGB(1, 2, 3)) << "a cancel changes nothing";
}

TEST_F(UiServicesTest, ScriptedPrinterDialogRecordsTheRequest)
{
    ScriptedUiServices scripted;
    PrintResult yes;
    yes.accepted = true;
    yes.selectionOnly = true;
    scripted.queuePrint(yes);
    PrintRequest r;
    r.presetSelection = true;
    // Takes the single queued answer; the same request on the next line finds the queue empty and
    // is refused.
    EXPECT_TRUE(scripted.printerDialog(r, nullptr).selectionOnly);
    EXPECT_FALSE(scripted.printerDialog(r, nullptr).accepted);
    ASSERT_EQ(scripted.printRequests.size(), 2u);
    EXPECT_TRUE(scripted.printRequests[0].presetSelection);
    // No whenModal is armed here, so the call must return by itself: a modal dialog would block
    // the test.
    EXPECT_FALSE(QtUiServices().printerDialog(r, nullptr).accepted) << "no printer, no dialog";
}
