// Open, Save and the recent files: cancels, failures and their messages,
// plain-text saves in the file's own encoding, RTF that LibreOffice reads.

#include "frame_harness.h"

#include "db/recent_files.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace texttest;

namespace {

// Compared letter for letter with what the program shows. The open message ends in a colon because
// a path always follows in these tests, while the save message also appears alone, after a cancel,
// and gets its colon and path only on a failure.
const QString kOpenError = QStringLiteral("An error occured by opening the file: ");
const QString kSaveError = QStringLiteral("An error occured by saving the file");

TEST(Open, CancelClosesOnlyAWindowItMade)
{
    Harness h;
    h.box()->setText(QStringLiteral("kept"));
    // No file is queued, which the scripted dialog treats as a cancel. The window was there before
    // the command, so it must stay with its text.
    h.frame->mnuFileOpen_Click(); // cancelled
    ASSERT_EQ(h.documents(), 1);
    EXPECT_EQ(h.box()->Text(), QStringLiteral("kept"));
    ASSERT_EQ(h.ui.fileRequests.size(), 1u);
    EXPECT_EQ(h.ui.fileRequests[0].title, QStringLiteral("Open"));
    EXPECT_TRUE(h.ui.fileRequests[0].filter.startsWith(QLatin1String("RTF|*.rtf|TXT|*.txt|")));
    EXPECT_TRUE(h.ui.fileRequests[0].filter.endsWith(QLatin1String("CTL|*.ctl|")));

    h.frame->mnuFileClose_Click();
    ASSERT_EQ(h.documents(), 0);
    h.frame->mnuFileOpen_Click(); // makes one, cancelled: none again
    // A closed window may be waiting for its deferred deletion, which needs an event loop that
    // this test doesn't run. Sending those events by hand settles the count first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.documents(), 0);
    EXPECT_TRUE(h.ui.messages.empty());

    // Picked: loaded into the window it made; no second window.
    const QString doc = h.path(QStringLiteral("a.rtf"));
    ASSERT_TRUE(writeFile(doc, "{\\rtf1 from file\\par}"));
    h.ui.queueFile(doc);
    h.frame->mnuFileOpen_Click();
    ASSERT_EQ(h.documents(), 1);
    EXPECT_EQ(h.box()->Text(), QStringLiteral("from file"));
    h.ui.queueFile(doc);
    // With a document already active the file is loaded into it, so the count stays at 1.
    h.frame->mnuFileOpen_Click();
    EXPECT_EQ(h.documents(), 1);
}

TEST(Open, UnreadableFilesAndPipesGiveTheMessageAndKeepTheText)
{
    Harness h;
    h.box()->setText(QStringLiteral("kept"));
    const QString fifo = h.path(QStringLiteral("pipe.rtf"));
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    // The command has to notice that it is no ordinary file before it tries.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = h.path(QStringLiteral("locked.rtf"));
    ASSERT_TRUE(writeFile(locked, "{\\rtf1 secret\\par}"));
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Root can read a file whatever its permission bits say, so the locked file would open and
    // can't serve as a bad one.
    const bool root = geteuid() == 0;
    QStringList bad = {fifo, h.path(QStringLiteral("missing.rtf"))};
    if (!root)
        bad << locked;
    for (const QString& path : bad) {
        // Emptied for each path, so that exactly one message belongs to this attempt.
        h.ui.messages.clear();
        h.ui.queueFile(path);
        QElapsedTimer timer;
        timer.start();
        h.frame->mnuFileOpen_Click();
        // The missing file and the pipe must both fail promptly. The limit catches a wait that
        // ends late, since a read that blocks for good would not get this far.
        EXPECT_LT(timer.elapsed(), 2000);
        ASSERT_EQ(h.ui.messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(h.ui.messages[0].text, kOpenError + path);
        EXPECT_EQ(h.ui.messages[0].icon, orv::forms::MsgIcon::Critical);
        EXPECT_EQ(h.ui.messages[0].title, kTitle);
        EXPECT_EQ(h.box()->Text(), QStringLiteral("kept"));
    }
}

TEST(RecentFiles, NewestThreeAreListedAndOpenIntoTheActiveDocument)
{
    // The window is built but not loaded yet, so the list can be filled before Load() reads it.
    Harness h(false);
    {
        QDir().mkpath(QFileInfo(h.database()).path());
        // The inner block closes this store before the window opens the same database.
        orv::db::RecentFiles store(h.database());
        ASSERT_TRUE(store.open());
        for (int i = 1; i <= 5; ++i) {
            const QString p = h.path(QStringLiteral("row%1.rtf").arg(i));
            ASSERT_TRUE(writeFile(p, "{\\rtf1 row " + QByteArray::number(i) + "\\par}"));
            ASSERT_TRUE(store.add(p));
        }
    }
    h.frame->Load();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(h.frame->mnuRecent[k]->isVisible());
        // Rows were added from 1 to 5, so the newest come first: k = 0 shows row5, k = 1 row4 and
        // k = 2 row3. The number after the ampersand is the entry's shortcut key.
        EXPECT_EQ(h.frame->mnuRecent[k]->text(), QStringLiteral("&%1. %2").arg(k + 1).arg(h.path(QStringLiteral("row%1.rtf").arg(5 - k))));
    }
    EXPECT_TRUE(h.frame->mnuRecentBar->isVisible());
    // The third entry is row3. Opening it moves it to the front, and the order becomes row3, row5,
    // row4.
    h.frame->mnuRecent[2]->trigger();
    EXPECT_EQ(h.box()->Text(), QStringLiteral("row 3"));
    // Opened again, it is the newest now.
    EXPECT_EQ(h.frame->mnuRecent[0]->text(), QStringLiteral("&1. ") + h.path(QStringLiteral("row3.rtf")));
    h.frame->mnuFileClose_Click();
    // Entry 1 is therefore row5, not row4 as it was when the window loaded. With the only document
    // closed, the command has to make one to load it into.
    h.frame->mnuRecent[1]->trigger(); // no document: a new one
    EXPECT_EQ(h.documents(), 1);
    EXPECT_EQ(h.box()->Text(), QStringLiteral("row 5"));
    // A successful Save records its file too.
    h.ui.queueFile(h.path(QStringLiteral("saved.rtf")));
    h.frame->mnuFileSaveAs_Click();
    EXPECT_EQ(h.frame->mnuRecent[0]->text(), QStringLiteral("&1. ") + h.path(QStringLiteral("saved.rtf")));
}

TEST(Save, TheMessagesOfCancelAndFailure)
{
    Harness h;
    h.box()->setText(QStringLiteral("text"));
    // Unlike a cancelled Open, a cancelled Save does give a message, and it names no path because
    // none was picked.
    h.frame->mnuFileSaveAs_Click(); // cancelled
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text, kSaveError);
    EXPECT_EQ(h.ui.messages[0].icon, orv::forms::MsgIcon::Critical);
    EXPECT_EQ(h.ui.fileRequests[0].title, QStringLiteral("Save"));

    // A target that cannot be replaced: a read-only file (root may write
    // anything, so a folder stands in there), the old one intact.
    const QString target = h.path(QStringLiteral("old.rtf"));
    if (geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(target));
        // The file inside plays the part of the old contents: if the folder were replaced or
        // emptied, the read below would show it.
        ASSERT_TRUE(writeFile(target + QStringLiteral("/inside"), "old contents"));
    } else {
        ASSERT_TRUE(writeFile(target, "old contents"));
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0444), 0);
    }
    h.ui.queueFile(target);
    h.frame->mnuFileSaveAs_Click();
    // One message from the cancel above and one from this failure; the second one names the path.
    ASSERT_EQ(h.ui.messages.size(), 2u);
    EXPECT_EQ(h.ui.messages[1].text, kSaveError + QStringLiteral(": ") + target);
    // A save that fails must not have cut or emptied what was there, and the document stays open
    // with its text, so nothing is lost on either side.
    EXPECT_EQ(readFile(geteuid() == 0 ? target + QStringLiteral("/inside") : target), QByteArray("old contents"));
    EXPECT_EQ(h.documents(), 1);
    EXPECT_EQ(h.box()->Text(), QStringLiteral("text"));
}

TEST(Save, OtherNamesAskAndEachAnswerDoesItsPart)
{
    using orv::forms::MsgAnswer;
    // A null start means that no file may appear at all, which is the case for Cancel.
    struct Case { MsgAnswer answer; const char* startsWith; bool written; };
    const Case cases[] = {
        {MsgAnswer::Yes, "plain\nline", true},
        {MsgAnswer::No, "{\\rtf1", true},
        {MsgAnswer::Cancel, nullptr, false},
    };
    for (const Case& c : cases) {
        Harness h;
        // The box holds a two-character break, but plain text from a document that was not loaded
        // from a file is written with a single "\n".
        h.box()->setText(QStringLiteral("plain\r\nline"));
        const QString target = h.path(QStringLiteral("notes.txt"));
        h.ui.queueFile(target);
        h.ui.queueAnswer(c.answer);
        h.frame->mnuFileSaveAs_Click();
        ASSERT_EQ(h.ui.messages.size(), 1u);
        EXPECT_EQ(h.ui.messages[0].text,
                  QStringLiteral("notes.txt is not an RTF file. Save it as plain text? Formatting and pictures "
                                 "are not kept in plain text."));
        EXPECT_EQ(h.ui.messages[0].buttons, orv::forms::MsgButtons::YesNoCancel);
        // Yes and No both write under the name that was picked, "notes.txt". The answer changes
        // only the contents, so No leaves RTF behind a .txt name.
        EXPECT_EQ(QFile::exists(target), c.written);
        if (c.startsWith)
            EXPECT_TRUE(readFile(target).startsWith(c.startsWith)) << readFile(target).toStdString();
    }
    // ".RTF" and no extension are RTF without asking.
    for (const char* name : {"upper.RTF", "bare"}) {
        Harness h;
        h.box()->setText(QStringLiteral("x"));
        h.ui.queueFile(h.path(QLatin1String(name)));
        h.frame->mnuFileSaveAs_Click();
        EXPECT_TRUE(h.ui.messages.empty()) << name;
        // The path read back is the picked one, so "bare" must be written as it is, with no
        // extension added.
        EXPECT_TRUE(readFile(h.path(QLatin1String(name))).startsWith("{\\rtf1")) << name;
    }
}

TEST(Save, APlainTextFileComesBackByteForByte)
{
    Harness h;
    // 0xE9 and 0x80 are é and € in Windows-1252 and don't form valid UTF-8 here. A save in any
    // other encoding, or one that changes the "\r\n" breaks, would alter the bytes.
    const QByteArray ini("[Section]\r\nK\xE9y=\x80 value\r\nOther=2\r\n");
    const QString path = h.path(QStringLiteral("settings.ini"));
    ASSERT_TRUE(writeFile(path, ini));
    h.ui.queueFile(path);
    h.frame->mnuFileOpen_Click();
    ASSERT_EQ(h.box()->Text(), QString::fromUtf8("[Section]\r\nKéy=€ value\r\nOther=2\r\n"));
    h.ui.queueFile(path);
    // The .ini name leads to the plain-text question, and Yes picks the path that has to keep the
    // file's encoding.
    h.ui.queueAnswer(orv::forms::MsgAnswer::Yes);
    h.frame->mnuFileSaveAs_Click();
    // Compared as hex, so a failure prints bytes that can be read even where they aren't
    // printable.
    EXPECT_EQ(readFile(path).toHex(), ini.toHex());
}

// Empty when LibreOffice isn't installed, which the test below uses to skip itself.
QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Has LibreOffice turn an RTF file into HTML and returns the HTML, so the checks rest on another
// program's reading of the file. The profile lies in the test's folder, which keeps the run apart
// from an office already open and from the user's settings.
QString convertToHtml(const QString& rtf, const QString& folder)
{
    QProcess p;
    p.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                        QStringLiteral("--outdir"), folder, rtf});
    // The first start has to build that profile and can be slow, hence 90 seconds. After that the
    // process is killed and the caller's checks on the HTML decide.
    if (!p.waitForFinished(90000))
        p.kill();
    // The converter names its result after the input, so typed.rtf becomes typed.html in the same
    // folder.
    return QString::fromUtf8(readFile(folder + QLatin1Char('/') + QFileInfo(rtf).completeBaseName() +
                                      QStringLiteral(".html")));
}

TEST(LibreOffice, TypedBoldAndCentredTextReadsBackThere)
{
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    Harness h;
    h.frame->show();
    QTest::keyClicks(h.box()->editor(), QStringLiteral("Hello "));
    // Nothing is selected, so this switches bold for the text typed next. The second call ends it,
    // and " world" comes out plain.
    h.frame->b_Click();
    QTest::keyClicks(h.box()->editor(), QStringLiteral("strong"));
    h.frame->b_Click();
    QTest::keyClicks(h.box()->editor(), QStringLiteral(" world"));
    h.frame->alignment_Click(2);
    const QString rtf = h.path(QStringLiteral("typed.rtf"));
    h.ui.queueFile(rtf);
    h.frame->mnuFileSaveAs_Click();
    // An .rtf name must save without a question, and a failure message would show here before the
    // slow conversion starts.
    ASSERT_TRUE(h.ui.messages.empty());
    const QString html = convertToHtml(rtf, h.dir.path());
    EXPECT_TRUE(html.contains(QLatin1String("Hello"))) << html.toStdString();
    // LibreOffice may put white space inside the tag, and may write the centring as an attribute
    // or as a style, so the patterns accept these forms.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<b>\\s*strong\\s*</b>")))) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<p[^>]*align=\"center\"|text-align: center"))))
        << html.toStdString();

    // And an RTF LibreOffice wrote opens and goes back with both.
    Harness again;
    const QString theirs = again.path(QStringLiteral("theirs.html"));
    // HTML is only a simple way to get a centred paragraph with a bold word into LibreOffice,
    // which then writes the RTF that is opened here.
    ASSERT_TRUE(writeFile(theirs, "<html><body><p align=\"center\">mid <b>heavy</b> end</p></body></html>"));
    QProcess p;
    p.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + again.dir.path() + QStringLiteral("/profile"),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("rtf:Rich Text Format"),
                        QStringLiteral("--outdir"), again.dir.path(), theirs});
    // Without the converted file there is nothing to open, so the test stops here instead of
    // failing on each later check.
    ASSERT_TRUE(p.waitForFinished(90000));
    again.ui.queueFile(again.path(QStringLiteral("theirs.rtf")));
    again.frame->mnuFileOpen_Click();
    EXPECT_EQ(again.box()->Text(), QStringLiteral("mid heavy end"));
    // Saved under a new name, so its HTML becomes back.html. Saved over theirs.rtf it would
    // convert to theirs.html, the very file the test began with.
    const QString back = again.path(QStringLiteral("back.rtf"));
    again.ui.queueFile(back);
    again.frame->mnuFileSaveAs_Click();
    const QString html2 = convertToHtml(back, again.dir.path());
    EXPECT_TRUE(html2.contains(QRegularExpression(QStringLiteral("<b>\\s*heavy\\s*</b>")))) << html2.toStdString();
    EXPECT_TRUE(html2.contains(QRegularExpression(QStringLiteral("<p[^>]*align=\"center\"|text-align: center"))))
        << html2.toStdString();
}

} // namespace
