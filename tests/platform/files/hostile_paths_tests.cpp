// Every reader and writer of a user's file against hostile paths and
// failing folders. Readers: a FIFO, a folder, an endless device, a dangling
// link and a link loop must each fail within a second with a reason, and
// together cost little memory. Writers: a read-only or immutable file, an
// immutable or missing folder, a full disk and a folder moved away during
// the save must each leave the old file intact, no temporary behind, and a
// reason that names the file and the cause.

#include "audio/audio.h"
#include "files/files.h"
#include "ini/ini.h"
#include "picture/picture.h"
#include "richtext/rich_text_box.h"
#include "settings/settings.h"

#include "document/snapshot_file.h"
#include "imagefiles/jpg_file.h"
#include "imagefiles/png_file.h"

#include "file_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orv::testing::readAll;
using orv::testing::writeAll;

// On Linux ru_maxrss is in kilobytes and marks the highest use so far; it does not fall when
// memory is freed. The difference of two calls thus shows a new peak in between, however short it
// was.
qint64 peakResidentKb()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
}

// Makes the hostile thing at `path`; false when it cannot be made here.
enum class Hostile { Fifo, Folder, DevZero, Dangling, Loop };
// The second member is the name shown in the failure trace.
const std::pair<Hostile, const char*> kHostile[] = {
    {Hostile::Fifo, "a FIFO"},
    {Hostile::Folder, "a folder"},
    {Hostile::DevZero, "/dev/zero"},
    {Hostile::Dangling, "a dangling link"},
    {Hostile::Loop, "a link loop"},
};

bool makeHostile(Hostile kind, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
    case Hostile::Fifo: return ::mkfifo(p.constData(), 0600) == 0;
    case Hostile::Folder: return ::mkdir(p.constData(), 0700) == 0;
    // A link to the device serves as well as a device node, which only root could create.
    case Hostile::DevZero: return ::symlink("/dev/zero", p.constData()) == 0;
    // Nothing here creates a file ending in ".nowhere", so the link leads to no file.
    case Hostile::Dangling: return ::symlink((p + ".nowhere").constData(), p.constData()) == 0;
    // The link names itself, so following it ends with the system's error for too many links.
    case Hostile::Loop: return ::symlink(p.constData(), p.constData()) == 0;
    }
    return false;
}

// Should a reader block on a FIFO, this opens the other end after a while,
// so the test fails on its clock instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            // 100 rounds of 30 ms make about 3 seconds, well past the 1 second a reader is
            // allowed. A blocked reader is let go only after it has already failed the time check;
            // the short steps let the destructor stop the wait early.
            for (int i = 0; i < 100 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            while (!done_) {
                // Without O_NONBLOCK this open would itself wait for a reader. With it, the open
                // fails at once when nobody reads; when a reader is blocked, opening and closing
                // gives it an end of file. The loop repeats because a reader may open the path
                // again.
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
    }
    ~FifoWatchdog()
    {
        // The flag must be set before the join, or the loop would not end. The thread notices it
        // after at most one 30 ms sleep.
        done_ = true;
        thread_.join();
    }

private:
    QByteArray path_;
    // Written by the test's thread and read by the watchdog's, hence atomic.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A reader: true when it read something; the reason in *why when the
// reader gives one (an empty reason fails the test for those that do).
struct Reader {
    const char* name;
    // False for readers that answer with a default value and have no way to report a reason; the
    // test then does not look at *why.
    bool givesReason;
    std::function<bool(const QString& path, QString* why)> read;
};

// Wraps seven unlike interfaces in one form, so a single loop can try each on each hostile path. A
// new reader of user files belongs in this list.
std::vector<Reader> readers()
{
    return {
        {"picture loader", true, [](const QString& p, QString* why) { return !orv::picture::loadPicture(p, why).isNull(); }},
        {"LoadPNG", true, [](const QString& p, QString* why) {
             QImage img;
             return zuvov::LoadPNG(p, img, why);
         }},
        {"undo snapshot", true, [](const QString& p, QString* why) { return !zuvov::readSnapshot(p, why).isNull(); }},
        {"INI reader", false, [](const QString& p, QString*) {
             // Getting the default back means that no value was read; the section list is asked as
             // well, since it reads the file by another call.
             return orv::ini::readString(p, "S", "k", "<default>") != "<default>" || !orv::ini::readSections(p).isEmpty();
         }},
        {"settings store", false, [](const QString& p, QString*) {
             // The store's file is the hostile path.
             orv::settings::setRoot(QFileInfo(p).absolutePath());
             // For h20.ini the application name is h20, which leads the store to that same file
             // under the root set above.
             const QString app = QFileInfo(p).completeBaseName();
             const bool got = orv::settings::GetSetting(app, "S", "k", "<default>") != "<default>"
                              || !orv::settings::GetAllSettings(app, "S").empty();
             // The root holds for the whole process, so it is reset before the result goes back.
             orv::settings::setRoot(QString());
             return got;
         }},
        {"rich-text box", true, [](const QString& p, QString* why) {
             orv::richtext::RichTextBox box;
             return box.LoadFile(p, orv::richtext::RichTextBox::FileType::Rtf, why);
         }},
        {"audio stream", true, [](const QString& p, QString* why) {
             // Made on first use and kept for the later calls, so the engine starts once and not
             // for each path. The null sink needs no sound device.
             static const std::unique_ptr<orv::audio::AudioEngine> engine = [] {
                 orv::audio::EngineConfig cfg;
                 cfg.sink = orv::audio::EngineConfig::Sink::Null;
                 return orv::audio::createRealEngine(cfg);
             }();
             const orv::audio::Handle h =
                 engine->BASS_StreamCreateFile(false, p.toStdString(), 0, 0, orv::audio::StreamDecode);
             if (h) {
                 engine->BASS_StreamFree(h);
                 return true;
             }
             // The engine's reason is its error code.
             *why = QStringLiteral("error %1").arg(engine->BASS_ErrorGetCode());
             // A failed open with error code 0 returns true here and so fails the test: an engine
             // that gives no handle must also set an error.
             return engine->BASS_ErrorGetCode() == 0;
         }},
    };
}

} // namespace

TEST(HostilePaths, EveryReaderFailsAtOnceWithAReasonAndLittleMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 before = peakResidentKb();
    int n = 0;
    for (const Reader& reader : readers()) {
        for (const auto& [kind, kindName] : kHostile) {
            SCOPED_TRACE(testing::Message() << reader.name << " on " << kindName);
            // Seven readers by five kinds give h0.ini to h34.ini, a new path each time. The suffix
            // is shared because the settings store looks for an .ini file.
            const QString path = dir.filePath(QStringLiteral("h%1.ini").arg(n++));
            ASSERT_TRUE(makeHostile(kind, path));
            // Started before the read, since the reader may block in this same thread. It runs for
            // the other kinds too, where its opening attempts do no harm.
            FifoWatchdog watchdog(path);
            QElapsedTimer clock;
            clock.start();
            QString why;
            EXPECT_FALSE(reader.read(path, &why));
            EXPECT_LT(clock.elapsed(), 1000);
            if (reader.givesReason)
                EXPECT_FALSE(why.isEmpty());
            // lstat shows whether the reader removed or replaced the FIFO or folder while turning
            // it down.
            if (kind == Hostile::Fifo || kind == Hostile::Folder) {
                struct stat st {};
                ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
                EXPECT_TRUE(kind == Hostile::Fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << "left as it was";
            }
        }
    }
    const qint64 grownKb = peakResidentKb() - before;
    // The 64 MB bound covers all 35 reads together. A reader that kept taking in /dev/zero would
    // pass it soon.
    EXPECT_LT(grownKb, 64 * 1024) << "peak resident size grew by " << grownKb << " KB";

    // The reasons say what the path is.
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_TRUE(makeHostile(Hostile::Fifo, fifo));
    QString why;
    EXPECT_TRUE(orv::picture::loadPicture(fifo, &why).isNull());
    EXPECT_EQ(why, QStringLiteral("%1 is not a file.").arg(fifo));
    const QString loop = dir.filePath("loop.png");
    ASSERT_TRUE(makeHostile(Hostile::Loop, loop));
    QImage img;
    EXPECT_FALSE(zuvov::LoadPNG(loop, img, &why));
    // The part after the colon is the system's own text for the error, here the one for a link
    // loop.
    EXPECT_EQ(why, QStringLiteral("Cannot open %1: Too many levels of symbolic links").arg(loop));
}

namespace {

// A writer of a user's file: writes new contents over `path`; the reason in
// *why on failure.
struct Writer {
    const char* name;
    std::function<bool(const QString& path, QString* why)> write;
};

// QImage leaves these pixels unset, so each user fills them before saving.
QImage picture() { return QImage(200, 200, QImage::Format_RGB32); }

std::vector<Writer> writers()
{
    return {
        {"safe replace", [](const QString& p, QString* why) {
             // 100000 bytes exceed the whole 64 KiB (65536 bytes) of the small disk used below, so
             // the write cannot fit even if the old file gave up its space.
             const auto r = orv::files::safeReplace(p, QByteArray(100000, 'n'));
             *why = r.error;
             return r.ok;
         }},
        {"INI writer", [](const QString& p, QString* why) {
             return orv::ini::writeString(p, "S", QStringLiteral("k"), QString(100000, 'n'), why);
         }},
        {"BMP writer", [](const QString& p, QString* why) {
             QImage img = picture();
             img.fill(Qt::red);
             const auto r = orv::picture::savePicture(img, p);
             *why = r.error;
             return r.ok;
         }},
        {"PNG writer", [](const QString& p, QString* why) {
             QImage img = picture();
             // Varied pixels keep the PNG from shrinking to almost nothing, as a picture of one
             // colour would. qRgb uses the low 8 bits of each value, so the products wrap.
             for (int y = 0; y < img.height(); ++y)
                 for (int x = 0; x < img.width(); ++x)
                     img.setPixel(x, y, qRgb(x * 7 + y, y * 13 ^ x, x * y));
             return zuvov::SavePNG(img, p, why);
         }},
        {"JPEG writer", [](const QString& p, QString* why) {
             QImage img = picture();
             img.fill(Qt::blue);
             zuvov::JpegError e;
             const bool ok = zuvov::SaveJPG(img, p, 100, &e);
             *why = e.description;
             return ok;
         }},
        {"JPEG file writer", [](const QString& p, QString* why) {
             QImage img = picture();
             img.fill(Qt::green);
             return zuvov::WriteJpegFile(img, p, 100, why);
         }},
        {"rich-text box", [](const QString& p, QString* why) {
             orv::richtext::RichTextBox box;
             box.setText(QStringLiteral("new words ").repeated(100)); // the full disk has no byte left
             const auto r = box.SaveFile(p, orv::richtext::RichTextBox::FileType::Rtf);
             *why = r.error;
             return r.ok;
         }},
    };
}

// The folder's entries other than the expected ones (a temporary left).
QStringList strays(const QString& folder, const QStringList& expected)
{
    // Hidden and system entries count as well, since a temporary file may have a dot name.
    // Expected names that are absent are passed over: only what is too much is returned.
    QStringList out = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : expected)
        out.removeAll(e);
    return out;
}

// A program that is missing, takes longer than 10 seconds, crashes or ends with another code than
// 0 gives false, so callers can use it to find out whether a tool works here.
bool runs(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A 64 KiB file system filled to the last byte, with `old.txt` on it.
class FullDisk {
public:
    explicit FullDisk(const QString& where) : where_(where)
    {
        QDir().mkpath(where);
        // Mounting needs root. When it fails, ok() stays false and the caller reports the case as
        // skipped.
        if (::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, "size=64k") != 0)
            return;
        mounted_ = true;
        // The old file has to go in first, while there is still room for it.
        writeAll(where + "/old.txt", "old");
        QFile filler(where + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        // At most 16 blocks of 4096 bytes fit into 64 KiB. The flush after each write pushes the
        // bytes out of Qt's buffer, so the lack of space ends the loop and does not stay hidden
        // until the close.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }
    ~FullDisk()
    {
        // Detaching works even if something on the disk is still open. It has to happen before the
        // QTemporaryDir around it deletes its tree.
        if (mounted_)
            ::umount2(QFile::encodeName(where_).constData(), MNT_DETACH);
    }
    bool ok() const { return mounted_; }

private:
    QString where_;
    bool mounted_ = false;
};

} // namespace

TEST(HostilePaths, EveryWriterKeepsTheOldFileLeavesNoTemporaryAndSaysWhy)
{
    const bool root = ::geteuid() == 0;
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Runs the current writer once on a target that must refuse it, then checks the old bytes,
        // the folder's entries and the message. The message has to contain the full path and the
        // system's words for the cause, so a general "cannot save" is not enough.
        auto check = [&](const char* situation, const QString& folder, const QString& target, const char* cause,
                         bool oldExists) {
            SCOPED_TRACE(situation);
            QString why;
            EXPECT_FALSE(writer.write(target, &why));
            if (oldExists)
                EXPECT_EQ(readAll(target), QByteArray("old"));
            else
                EXPECT_FALSE(QFileInfo::exists(target));
            // In the missing-folder case there is nothing to list.
            if (QFileInfo(folder).isDir()) {
                // The filler exists only on the full disk; naming it in the other cases changes
                // nothing, as strays() ignores absent names.
                QStringList expected{QFileInfo(target).fileName(), QStringLiteral("filler")};
                EXPECT_EQ(strays(folder, expected), QStringList()) << "no temporary is left";
            }
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(target))) << why.toStdString();
            EXPECT_TRUE(why.contains(QLatin1String(cause))) << why.toStdString();
        };

        // A file marked read-only (as root too).
        const QString locked = dir.filePath("locked.txt");
        writeAll(locked, "old");
        // The mode alone does not stop a replacement: renaming over a file asks for rights on the
        // folder, and root passes over the bits anyway. The writer has to look at the mode itself
        // and refuse.
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
        // This check lists dir itself, so it comes before "sealed" and "full" are made there; they
        // would count as strays.
        check("read-only file", dir.path(), locked, "Permission denied", true);
        ::chmod(QFile::encodeName(locked).constData(), 0644);
        QFile::remove(locked);

        // A missing folder.
        check("missing folder", dir.filePath("gone"), dir.filePath("gone/new.txt"), "No such file or directory", false);

        // Immutable file and folder (root, on a file system that has the flag).
        const QString sealed = dir.filePath("sealed");
        QDir().mkpath(sealed);
        const QString immutable = sealed + "/immutable.txt";
        writeAll(immutable, "old");
        // chattr also fails on file systems without the flag, and the case is then skipped as it
        // is without root.
        if (root && runs("chattr", {"+i", immutable})) {
            check("immutable file", sealed, immutable, "Operation not permitted", true);
            // The flag comes off the file first, so the next refusal can stem only from the
            // folder. Not even root can delete a flagged file, and the temporary folder has to be
            // cleared later.
            runs("chattr", {"-i", immutable});
            if (runs("chattr", {"+i", sealed})) {
                check("immutable folder", sealed, immutable, "Operation not permitted", true);
                runs("chattr", {"-i", sealed});
            }
        } else {
            std::printf("[ SKIPPED  ] %s: immutable files need root and chattr\n", writer.name);
        }

        // A full disk.
        {
            // The inner block unmounts the disk before the next writer starts and before dir is
            // removed.
            FullDisk disk(dir.filePath("full"));
            if (disk.ok())
                check("full disk", dir.filePath("full"), dir.filePath("full/old.txt"), "No space left on device", true);
            else
                std::printf("[ SKIPPED  ] %s: a full file system needs mount (root)\n", writer.name);
        }
    }
}

TEST(HostilePaths, AFolderMovedAwayDuringTheSaveKeepsNoTemporary)
{
    // Every writer above goes through one of these two; the move happens
    // while the new contents are being written.
    for (bool byPath : {false, true}) {
        SCOPED_TRACE(byPath ? "writer by path" : "writer by device");
        QTemporaryDir dir;
        const QString folder = dir.filePath("docs");
        const QString moved = dir.filePath("moved");
        QDir().mkpath(folder);
        const QString target = folder + "/letter.rtf";
        writeAll(target, "old");
        // Renaming the folder takes along the old file and the temporary one. The paths the save
        // began with then lead nowhere, while files already open stay usable.
        auto moveAway = [&] { return ::rename(QFile::encodeName(folder).constData(), QFile::encodeName(moved).constData()) == 0; };
        const orv::files::WriteResult r =
            byPath ? orv::files::safeReplaceViaPath(target,
                                                    [&](const QString& temp, QString&) {
                                                        QFile f(temp);
                                                        f.open(QIODevice::WriteOnly);
                                                        f.write("new");
                                                        f.close();
                                                        // The writer reports success when the move worked,
                                                        // so the failure has to be noticed afterwards, when
                                                        // the temporary file is to take the target's name.
                                                        return moveAway();
                                                    })
                   : orv::files::safeReplace(target, [&](QIODevice& out, QString&) {
                         out.write("new");
                         return moveAway();
                     });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(target)) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains("No such file or directory")) << r.error.toStdString();
        EXPECT_EQ(readAll(moved + "/letter.rtf"), QByteArray("old"));
        // The temporary file's first path no longer leads to it, so deleting by that path alone
        // would leave it behind here.
        EXPECT_EQ(strays(moved, {"letter.rtf"}), QStringList()) << "no temporary is left in the moved folder";
    }
}
