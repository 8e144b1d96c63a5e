/*
 * Checks the playlist: time formatting, splitting a multiple selection, reading and writing list
 * files, and the toolbar's move, shuffle and clear. Entries count from 1. File dialogs are
 * answered from a queue, so an answer has to be queued before the toolbar click that opens the
 * dialog. The kind passed to ReadList and WriteList is 0 for M3U and 1 for QVL, and 3 writes PLS.
 */
#include "player_fixture.h"

#include "ini/ini.h"
#include "playlist.h"
#include "xx.h"

#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::player;
using playertest::Player;

TEST(Playlist, FormatTimeTable)
{
    const struct {
        long s;
        // Hours appear from 3600 seconds on and may grow past two digits: 360000 / 3600 = 100. A
        // negative time keeps its sign in the seconds field.
        const char* want;
    } t[] = {{59, "00:59"}, {61, "01:01"}, {3600, "01:00:00"}, {360000, "100:00:00"}, {-5, "00:-05"}, {0, "00:00"}};
    for (const auto& r : t)
        EXPECT_EQ(FormatTime(r.s), QString::fromLatin1(r.want)) << r.s;
}

TEST(Playlist, MultiSelectResult)
{
    // A multiple selection arrives as the folder followed by bare names, separated by null
    // characters. Four parts therefore mean three files, and each name is joined to the folder. A
    // single selection has no separator and is already a full path.
    const QString three = QStringLiteral("/music") + QChar(0) + QStringLiteral("a.mp3") + QChar(0) +
                          QStringLiteral("b.mp3") + QChar(0) + QStringLiteral("c.mp3");
    EXPECT_EQ(CountFilesInList(three), 3);
    EXPECT_EQ(GetFileFromList(three, 1), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(GetFileFromList(three, 3), QStringLiteral("/music/c.mp3"));
    EXPECT_EQ(CountFilesInList(QStringLiteral("/music/one.mp3")), 1);
    EXPECT_EQ(GetFileFromList(QStringLiteral("/music/one.mp3"), 1), QStringLiteral("/music/one.mp3"));
}

TEST(Playlist, OpenAddsFilesSkipsEmptyOnesAndReadsM3u)
{
    Player p;
    Form1& f = p.start();
    // e.mp3 has zero bytes and is the file that Open must skip.
    const QString a = p.makeFile(QStringLiteral("a.mp3"), 1), b = p.makeFile(QStringLiteral("b.mp3"), 1),
                  empty = p.makeFile(QStringLiteral("e.mp3"), 1, 0);
    forms::FileDialogResult r;
    r.accepted = true;
    r.fileNames = {a, empty, b};
    r.fileName = a;
    r.filterIndex = 1;
    p.ui.queueFile(r);
    f.toolbarClick(0);
    ASSERT_EQ(f.lists.count(), 2);
    EXPECT_EQ(f.lists.path(2), b);
    // Until a track is played, its title is the path, its shown length is blank and its seconds
    // are "0".
    EXPECT_EQ(f.lists.title(2), b);
    EXPECT_EQ(f.lists.shownLength(2), QString());
    EXPECT_EQ(f.lists.seconds(2), QStringLiteral("0"));
    EXPECT_TRUE(p.ui.fileRequests[0].multiSelect);

    // An M3U with a header, an EXTINF line and a relative path goes in front.
    const QString m3u = p.dir.path() + QStringLiteral("/list.m3u");
    QFile m(m3u);
    m.open(QIODevice::WriteOnly);
    // The comment lines add no entries, and the 12 seconds from EXTINF are not taken over. The
    // relative path is resolved against the folder of the list, even though no such file exists.
    m.write("#EXTM3U\r\n#EXTINF:12,Someone - Song\r\nsub/x.mp3\r\n");
    m.close();
    p.ui.queueFile(m3u, 2);
    f.toolbarClick(0);
    ASSERT_EQ(f.lists.count(), 3);
    EXPECT_EQ(f.lists.path(1), p.dir.path() + QStringLiteral("/sub/x.mp3"));
    EXPECT_EQ(f.lists.shownLength(1), QStringLiteral("0"));
    EXPECT_EQ(f.lists.path(2), a);
}

TEST(Playlist, QvlM3uAndPlsFiles)
{
    Player p;
    Form1& f = p.start();
    const QString qvl = p.dir.path() + QStringLiteral("/x.qvl");
    QFile q(qvl);
    q.open(QIODevice::WriteOnly);
    // A QVL file is a count, here padded with spaces, then three lines per entry: path, title and
    // seconds. The second entry's empty seconds must read as "0".
    q.write(" 2 \r\n/m/one.mp3\r\nOne - First\r\n245.3351\r\n/m/two.mp3\r\nTwo\r\n\r\n");
    q.close();
    f.lists.append(QStringLiteral("/m/old.mp3"), QStringLiteral("0"), QStringLiteral("/m/old.mp3"), QString());
    f.ReadList(qvl, 1);
    ASSERT_EQ(f.lists.count(), 3);
    EXPECT_EQ(f.lists.title(1), QStringLiteral("One - First"));
    // The shown length drops the fraction, 245.3351 s giving 04:05, while the raw text is kept so
    // that writing the list loses nothing.
    EXPECT_EQ(f.lists.shownLength(1), QStringLiteral("04:05"));
    EXPECT_EQ(f.lists.seconds(1), QStringLiteral("245.3351"));
    EXPECT_EQ(f.lists.seconds(2), QStringLiteral("0"));
    EXPECT_EQ(f.lists.path(3), QStringLiteral("/m/old.mp3"));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Playlist time: 04:05"));

    // QVL round trip.
    const QString back = p.dir.path() + QStringLiteral("/back.qvl");
    ASSERT_TRUE(f.WriteList(back, 1));
    QFile bq(back);
    bq.open(QIODevice::ReadOnly);
    // The old entry now comes last, the count is written with its padding, and the empty seconds
    // come out as 0.
    EXPECT_EQ(bq.readAll(), QByteArray(" 3 \r\n/m/one.mp3\r\nOne - First\r\n245.3351\r\n/m/two.mp3\r\nTwo\r\n0\r\n"
                                       "/m/old.mp3\r\n/m/old.mp3\r\n0\r\n"));
    // Save writes M3U under the name given, without adding an extension.
    const QString saved = p.dir.path() + QStringLiteral("/saved");
    p.ui.queueFile(saved, 1);
    f.toolbarClick(1);
    QFile sm(saved);
    ASSERT_TRUE(sm.open(QIODevice::ReadOnly));
    EXPECT_EQ(sm.readAll(), QByteArray("#EXTM3U\r\n/m/one.mp3\r\n/m/two.mp3\r\n/m/old.mp3\r\n"));
    EXPECT_EQ(p.ui.fileRequests.back().title, QStringLiteral("Save"));
    EXPECT_EQ(p.ui.fileRequests.back().filter, QStringLiteral("M3U|*.m3u|"));
    QFile::rename(saved, saved + QStringLiteral(".m3u"));
    f.lists.clear();
    f.ReadList(saved + QStringLiteral(".m3u"), 0);
    EXPECT_EQ(f.lists.count(), 3);
    EXPECT_EQ(f.lists.path(2), QStringLiteral("/m/two.mp3"));
    // A failed write is reported.
    p.ui.queueFile(p.dir.path() + QStringLiteral("/no/such/folder/x.m3u"), 1);
    f.toolbarClick(1);
    ASSERT_FALSE(p.ui.messages.empty());
    EXPECT_TRUE(p.ui.messages.back().text.startsWith(QStringLiteral("The playlist could not be saved")));

    // PLS: exactly the section's two kinds of keys.
    const QString pls = p.dir.path() + QStringLiteral("/x.pls");
    ASSERT_TRUE(f.WriteList(pls, 3));
    // The order matters too: the count first, then the FILE keys numbered from 1.
    EXPECT_EQ(ini::readKeys(pls, QStringLiteral("Playlist")),
              (QStringList{"NumberOfEntries", "FILE1", "FILE2", "FILE3"}));
    EXPECT_EQ(ini::readString(pls, QStringLiteral("Playlist"), QStringLiteral("FILE2")), QStringLiteral("/m/two.mp3"));
    EXPECT_EQ(ini::readString(pls, QStringLiteral("Playlist"), QStringLiteral("NumberOfEntries")), QStringLiteral("3"));
    f.lists.clear();
    // Writing an empty list counts as success but creates no file.
    EXPECT_TRUE(f.WriteList(p.dir.path() + QStringLiteral("/none.qvl"), 1));
    EXPECT_FALSE(QFile::exists(p.dir.path() + QStringLiteral("/none.qvl")));
}

TEST(Playlist, MoveWrapsShuffleKeepsEntriesClearKeepsCounters)
{
    Player p;
    Form1& f = p.start();
    // Path and title are the same text, so after a shuffle each pair can be checked for having
    // stayed together.
    for (const char* n : {"1", "2", "3"})
        f.lists.append(QString::fromLatin1(n), QStringLiteral("0"), QString::fromLatin1(n), QString());
    f.lists.select(1);
    f.toolbarClick(5); // up from the first: swaps with the last
    EXPECT_EQ(f.lists.path(1), QStringLiteral("3"));
    EXPECT_EQ(f.lists.path(3), QStringLiteral("1"));
    // The selection follows the moved entry, so the next click moves the same track back.
    EXPECT_EQ(f.lists.selected(), 3);
    f.toolbarClick(6); // down from the last: swaps with the first
    EXPECT_EQ(f.lists.path(1), QStringLiteral("1"));
    EXPECT_EQ(f.lists.title(1), QStringLiteral("1"));
    f.toolbarClick(2);
    QStringList paths;
    for (int i = 1; i <= 3; ++i) {
        paths << f.lists.path(i);
        EXPECT_EQ(f.lists.path(i), f.lists.title(i));
    }
    // The shuffled order is random, so the paths are sorted first; the check is that none was lost
    // or doubled.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(f.intNumberOfEntries, 3);
    // Sets recognisable values, to show that clearing empties the list but leaves the time label
    // and the current track number alone.
    f.Label3->setText(QStringLiteral("Playlist time: 01:00"));
    f.tracknumberX = 2;
    f.toolbarClick(4);
    EXPECT_EQ(f.lists.count(), 0);
    EXPECT_EQ(f.filename1->topLevelItemCount(), 0);
    EXPECT_EQ(f.tracknumberX, 2);
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Playlist time: 01:00"));
}

TEST(Playlist, M3uInCp1252AndNoSoundServer)
{
    Player p;
    Form1& f = p.start();
    const QString m3u = p.dir.path() + QStringLiteral("/old.m3u");
    QFile m(m3u);
    m.open(QIODevice::WriteOnly);
    // The single byte E9 is e acute in code page 1252 and not valid UTF-8, so the reader has to
    // fall back to the older encoding.
    m.write("/m/caf\xe9.mp3\n\n");
    m.close();
    f.ReadList(m3u, 0);
    ASSERT_EQ(f.lists.count(), 2); // blank lines count, as the format has it
    EXPECT_EQ(f.lists.path(1), QStringLiteral("/m/caf\u00e9.mp3"));

    Player q;
    // Set before the start, since the start itself tries the sound driver and shows the error.
    q.engine.setInitFails(audio::err::driver);
    Form1& g = q.start();
    EXPECT_EQ(g.Titlelbl->text(), QStringLiteral("Can't Find a Free Sound Driver"));
    q.addFile(QStringLiteral("a.wav"), 1);
    // Cleared so that the message checked next must come from the double click and not be left
    // over from the start.
    g.Titlelbl->clear();
    q.doubleClick(1);
    EXPECT_EQ(g.Titlelbl->text(), QStringLiteral("Can't Find a Free Sound Driver"));
    EXPECT_FALSE(g.filetimer.isActive());
}
