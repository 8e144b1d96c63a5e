/*
 * Lets the user browse folders, previews the chosen picture and writes it to a new file.
 * showFolder fills the lists, File1_Click loads the preview and records the source path, its kind
 * and the loaded flag, and Command1_Click works from those three. Bitmaps, icons, cursors and
 * metafiles are written with their own bytes; other pictures are decoded and written as a 24-bit
 * bitmap. The written format thus follows the source's content, and the target's extension is
 * adjusted to it.
 */
#include "operations/form2.h"

#include "document/file_helpers.h"
#include "document/main_window_services.h"

#include "files/files.h"
#include "forms/stretch_image.h"
#include "forms/ui_services.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStorageInfo>

namespace zuvov {

namespace {

using orv::picture::Kind;

QString title() { return QString::fromLatin1(kProgramTitle); }

// Whether the picture's own bytes are written (else a 24-bit bitmap).
bool writtenAsRead(Kind k)
{
    return k == Kind::Bmp || k == Kind::Dib || k == Kind::Ico || k == Kind::Cur || k == Kind::Wmf || k == Kind::Emf;
}

// The extensions that name the written format, the first one preferred.
QStringList extensionsOf(Kind k)
{
    switch (k) {
    case Kind::Dib: return {"dib", "bmp", "rle"};
    case Kind::Ico: return {"ico"};
    case Kind::Cur: return {"cur"};
    case Kind::Wmf: return {"wmf"};
    case Kind::Emf: return {"emf"};
    default: return {"bmp", "dib", "rle"};
    }
}

// Names what is really written: a picture outside the kinds of writtenAsRead is reported as BMP,
// whatever its source was.
QString formatName(Kind k) { return writtenAsRead(k) ? orv::picture::kindName(k) : QStringLiteral("BMP"); }

// The picture of the "Convert image" button, 29 x 30 pixels: two sheets
// and an arrow from one to the other.
QImage convertPicture()
{
    QImage img(29, 30, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the sheets are drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(1, 1, 12, 16);
    p.setBrush(QColor(200, 220, 250));
    p.drawRect(15, 12, 12, 16);
    p.setPen(QPen(QColor(40, 120, 40), 2));
    p.drawLine(8, 20, 8, 25);
    p.drawLine(8, 25, 13, 25);
    p.drawLine(11, 22, 14, 25);
    p.drawLine(11, 28, 14, 25);
    return img;
}

} // namespace

// Keeps a name whose extension fits the written format, in upper or lower case, and otherwise puts
// the preferred extension in its place. For a Bmp source "a.rle" stays and "a.gif" becomes
// "a.bmp"; for a Dib source it becomes "a.dib". A name without an extension is returned as typed,
// and so is one that ChangeExtension gives no result for.
QString convertedName(const QString& typed, Kind kind)
{
    const QString ext = ExtensionOf(typed).toLower();
    if (ext.isEmpty())
        return typed;
    const QStringList names = extensionsOf(writtenAsRead(kind) ? kind : Kind::Bmp);
    if (names.contains(ext))
        return typed;
    return ChangeExtension(typed, names.first()).value_or(typed);
}

// The signals are connected after the drive list is filled, since adding the first entry changes
// its current index and would already open a folder. The first folder shown is the working
// directory, whatever the drive list displays.
Form2::Form2(QWidget* parent) : orv::ImageDialog(title(), QSize(8145, 3840), parent)
{
    setObjectName(QStringLiteral("Form2"));
    setModal(false);
    setWindowFlag(Qt::Tool, true); // kept out of the task bar
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    place(Drive1, 120, 120, 4095, 315);
    // The root and the home folder always come first; the mounted volumes follow, without
    // repeating a path already listed.
    QStringList drives{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && !drives.contains(v.rootPath()))
            drives << v.rootPath();
    Drive1->addItems(drives);
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    place(Dir1, 120, 480, 4095, 1665);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    place(File1, 120, 2160, 4095, 1590);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    place(frame, 4320, 120, 3720, 2880);
    Image1 = new orv::forms::StretchImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(true);
    // Leaves 15 units free inside the frame on each side: the frame ends at 8040 across and the
    // picture at 8025.
    place(Image1, 4320 + 15, 120 + 15, 3735 - 45, 2895 - 45);
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("Convert image"), 4320, 3120, 3735, 615);
    Command1->setPicture(orv::ButtonPicture::bitmap(convertPicture()));
    // This label and the list under it are placed at 6960, below the dialog's height of 3840, so
    // they are out of sight at that size.
    Label1 = addLabel(QStringLiteral("Label1"), QStringLiteral("Files in Sequence"), 1200, 6960, 4095, 375);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    place(List1, 960, 6960, 4095, 1035);
    clearmemory();

    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    // The path is copied out of the item before the call, because showFolder clears Dir1 and so
    // deletes the item.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Dir1_Change(item->data(Qt::UserRole).toString());
    });
    connect(File1, &QListWidget::itemClicked, this, [this] { File1_Click(); });
    // Row changes cover the keyboard, while itemClicked covers a click on the row that is already
    // current. A click on another row runs File1_Click through both, with the same file.
    connect(File1, &QListWidget::currentRowChanged, this, [this] { File1_Click(); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { File1_DblClick(); });
    connect(Command1, &orv::XpBs::Click, this, &Form2::Command1_Click);
    showFolder(QDir::currentPath());
}

// Empties the sequence but leaves one blank slot, which the first double-click fills.
void Form2::clearmemory()
{
    sequenceCount = 0;
    sequence = QStringList{QString()};
}

// Only the root ends in a slash after cleanPath, so "/" and "a" give "/a", while "/home" and "a"
// give "/home/a".
QString Form2::fullPath(const QString& name) const
{
    return folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + QLatin1Char('/') + name;
}

// The folder is tested before anything changes, so after a failure the lists and folder_ still
// show the earlier one. The loaded picture is not touched either way: source_ holds a full path,
// and converting still works after a change of folder.
bool Form2::showFolder(const QString& path)
{
    QDir dir(path);
    if (!dir.exists() || !dir.isReadable()) {
        orv::forms::msgBox(QStringLiteral("The folder %1 cannot be read.").arg(path), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Exclamation, title());
        return false;
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Must be set before the lists are filled, since fullPath builds the subfolders' paths from
    // it.
    folder_ = QDir::cleanPath(dir.absolutePath());
    Dir1->clear();
    // The folder's parents from the root down, then its subfolders.
    QStringList chain;
    // cdUp fails at the root and ends the loop. Prepending turns the climb around: "/home/a" gives
    // "/", "/home", "/home/a".
    for (QDir up(folder_);; ) {
        chain.prepend(QDir::cleanPath(up.absolutePath()));
        if (!up.cdUp())
            break;
    }
    for (const QString& c : chain) {
        // The item shows only the last part of the path and carries the whole path as data. The
        // root has no last part, so it is shown as it is.
        auto* item = new QListWidgetItem(c == QLatin1String("/") ? c : QFileInfo(c).fileName(), Dir1);
        item->setData(Qt::UserRole, c);
    }
    // At this point the last row is the open folder itself; the subfolders are added after it.
    Dir1->setCurrentRow(Dir1->count() - 1);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(QStringLiteral("  ") + s, Dir1);
        item->setData(Qt::UserRole, fullPath(s));
    }
    // Clearing and filling can change the current row, which would run File1_Click on a half-built
    // list.
    const QSignalBlocker block(File1);
    File1->clear();
    File1->addItems(files);
    return true;
}

void Form2::Drive1_Change() { showFolder(Drive1->currentText()); }

void Form2::Dir1_Change(const QString& path) { showFolder(path); }

void Form2::File1_Click()
{
    QListWidgetItem* item = File1->currentItem();
    if (!item)
        return;
    const QString path = fullPath(item->text());
    QFile f(path);
    QByteArray bytes;
    // One byte beyond 64 MiB is enough to tell that a file is too large without reading the rest.
    if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
        bytes = f.read(64LL * 1024 * 1024 + 1);
    const QImage picture = bytes.size() > 64LL * 1024 * 1024 ? QImage() : orv::picture::loadPictureData(bytes);
    if (picture.isNull()) {
        // The old preview, path and kind stay in place; the flag alone stops Command1_Click and
        // File1_DblClick from using them.
        loaded = 0;
        return;
    }
    Image1->setPicture(picture.convertToFormat(QImage::Format_RGB32));
    source_ = path;
    // The kind comes from the bytes and not from the file name, so a misnamed file is still
    // written in its real format.
    kind_ = orv::picture::detectKind(bytes);
    loaded = 1;
}

// Puts the current file at the end of the sequence and notes it in List1. The list grows only as
// needed: the first file takes the blank slot, the second needs a new one. Command1_Click does not
// use the sequence.
void Form2::File1_DblClick()
{
    if (!loaded || !File1->currentItem())
        return;
    const QString path = fullPath(File1->currentItem()->text());
    const int count = static_cast<int>(sequenceCount);
    while (sequence.size() <= count)
        sequence.append(QString());
    sequence[count] = path;
    List1->addItem(QStringLiteral("Image loaded... ") + path);
    sequenceCount += 1;
}

void Form2::Command1_Click()
{
    if (!loaded)
        return;
    using namespace orv::forms;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = QStringLiteral("Save");
    request.filter = QStringLiteral("GIF|*.gif|DIB|*.dib|ICO|*.ico|CUR|*.cur|WMF|*.wmf|EMF|*.emf|RLE|*.rle");
    request.initialFolder = folder_;
    const FileDialogResult answer = ui().fileDialog(request);
    if (!answer.accepted || FileNameOf(answer.fileName).isEmpty())
        return;
    const QString target = convertedName(answer.fileName, kind_);
    // The question is asked here for the adjusted name, which may differ from the one chosen in
    // the dialog: "a.gif" may have become "a.bmp".
    if (QFileInfo::exists(target)) {
        const MsgAnswer a = msgBox(FileNameOf(target) + QStringLiteral(" already exists. Do you want to replace it?"),
                                   MsgButtons::YesNo, MsgIcon::Exclamation, title());
        if (a != MsgAnswer::Yes)
            return;
    }
    QByteArray bytes;
    QString reason;
    if (writtenAsRead(kind_)) {
        // The source is read again from disk, because the preview holds only converted pixels and
        // not the file's bytes.
        QFile f(source_);
        if (!f.open(QIODevice::ReadOnly)) {
            reason = f.errorString();
        } else {
            bytes = f.readAll();
        }
    } else {
        const QImage picture = orv::picture::loadPicture(source_, &reason);
        if (!picture.isNull())
            bytes = orv::picture::encodeBmp24(picture);
    }
    // One test covers a source that cannot be opened, is empty or cannot be decoded. A read that
    // yields nothing sets no reason, hence the general text.
    if (bytes.isEmpty()) {
        msgBox(reason.isEmpty() ? QStringLiteral("The picture could not be read again.") : reason, MsgButtons::OK,
               MsgIcon::None, title());
        return;
    }
    // All bytes are in memory by now, so the target may be the source file itself.
    const orv::files::WriteResult written = orv::files::safeReplace(target, bytes);
    if (!written.ok) {
        msgBox(written.error, MsgButtons::OK, MsgIcon::None, title());
        return;
    }
    msgBox(QStringLiteral("File succesfully converted!\n") + target + QStringLiteral(" (") + formatName(kind_)
               + QStringLiteral(")"),
           MsgButtons::OK, MsgIcon::Information, title());
}

} // namespace zuvov
