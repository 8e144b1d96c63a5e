/*
 * Builds the small window that announces an update and opens the download or changes page under
 * the base address. The caption of command1_ doubles as the window's state: the two options set
 * it, and the click handler reads it to decide whether to open the download page before closing.
 * The notes arrive through setNotes and are painted by a label that shows their first line only.
 * Once placed, the window puts itself back whenever it is moved.
 */
#include "launcher/form888.h"

#include "about.h"
#include "color/color.h"
#include "fonts.h"
#include "shell_open.h"
#include "units/units.h"
#include "xpbs.h"

#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTimer>

namespace studio {

using orv::units::twipsToPixels;

namespace {
const QString kCaption = QStringLiteral("Orvane Studio 1.3");

// One text line high: what follows the first line is cut off, never shown
// in part.
class OneLineLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting, so the label's alignment, wrapping and text format have no
    // effect on what is drawn, and markup would appear as plain characters.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Takes what stands before the first carriage return or line feed: "a\r\nb" gives "a", and
        // text that begins with a line break gives an empty line.
        const QString first = text().section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, first);
    }
};
} // namespace

Form888::Form888(QString base, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , base_(std::move(base))
{
    setObjectName(QStringLiteral("Form888"));
    // Closing destroys the window, so it must be created with new, and a pointer kept to it has to
    // be guarded, as Form1 does with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Launcher)));
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // 4290 x 2715 outside, less a fixed single frame.
    setFixedSize(twipsToPixels(QSize(4290 - 90, 2715 - 390)));
    move(twipsToPixels(QPoint(kLeftTwips, kTopTwips)));

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setGeometry(twipsToPixels(QRect(0, 0, 4200, 600)));
    // A plain child widget does not paint its palette's background unless this is set.
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, orv::toQColor(orv::systemColor(14)));
    banner->setPalette(pal);
    auto* icon = new QLabel(banner);
    icon->setPixmap(QPixmap::fromImage(orv::programIcon(orv::Program::Launcher)));
    icon->setGeometry(twipsToPixels(QRect(120, 60, 480, 480)));
    bannerText_ = new QLabel(QStringLiteral("Update Orvane Studio"), banner);
    bannerText_->setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    bannerText_->setGeometry(twipsToPixels(QRect(720, 180, 3360, 255)));

    message_ = new QLabel(QStringLiteral("There is a product update for Orvane Studio"), this);
    message_->setGeometry(twipsToPixels(QRect(120, 720, 3975, 255)));
    download_ = new QRadioButton(QStringLiteral("Download now"), this);
    download_->setObjectName(QStringLiteral("Option1"));
    download_->setGeometry(twipsToPixels(QRect(120, 1020, 1935, 255)));
    // Radio buttons with the same parent exclude each other, so choosing one clears the other.
    // Neither is chosen at first.
    remind_ = new QRadioButton(QStringLiteral("Remind me later"), this);
    remind_->setObjectName(QStringLiteral("Option2"));
    remind_->setGeometry(twipsToPixels(QRect(2160, 1020, 1935, 255)));

    // One line high: the notes beyond their first line are cut off.
    notes_ = new OneLineLabel(this);
    notes_->setObjectName(QStringLiteral("Label3"));
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(false);
    notes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes_->setGeometry(twipsToPixels(QRect(120, 1380, 4095, 255)));

    command1_ = new orv::XpBs(this, QStringLiteral("Command1"));
    command1_->setButtonStyle(3);
    command1_->setMousePointer(99);
    command1_->setCaption(QStringLiteral("Close"));
    command1_->setGeometry(twipsToPixels(QRect(1200, 1800, 1455, 375)));
    // Stays disabled until an option is chosen; until then the window is closed from its title
    // bar.
    command1_->setEnabled(false);
    command2_ = new orv::XpBs(this, QStringLiteral("Command2"));
    command2_->setButtonStyle(3);
    command2_->setMousePointer(99);
    command2_->setCaption(QStringLiteral("Changes"));
    command2_->setGeometry(twipsToPixels(QRect(2760, 1800, 1335, 375)));

    // Below the visible area, as the window carries them.
    auto* box = new QLabel(this);
    box->setObjectName(QStringLiteral("Picture1"));
    // The inner height is 2715 - 390 = 2325 twips, so a top of 2400 lies outside it.
    box->setGeometry(twipsToPixels(QRect(0, 2400, 4095, 2535)));
    auto* note = new QLabel(QStringLiteral("Do not resize this picture box"), this);
    note->setGeometry(twipsToPixels(QRect(120, 5040, 3000, 255)));

    connect(download_, &QRadioButton::toggled, this, [this](bool on) {
        // A change of choice fires toggled on both buttons; only the one switched on may set the
        // caption.
        if (!on)
            return;
        command1_->setCaption(QStringLiteral("Download"));
        command1_->setEnabled(true);
    });
    connect(remind_, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        command1_->setEnabled(true);
        command1_->setCaption(QStringLiteral("Close"));
    });
    connect(command1_, &orv::XpBs::Click, this, [this] {
        // The comparison is exact, so this text and the caption set by the download option must
        // change together. With "Close" nothing is opened and the window just goes.
        if (command1_->Caption() == QLatin1String("Download"))
            orv::ShellOpen(base_ + QStringLiteral("en/download.htm"));
        close();
    });
    // Unlike the other button, this one leaves the window open, so the user can read the changes
    // and then choose.
    connect(command2_, &orv::XpBs::Click, this, [this] { orv::ShellOpen(base_ + QStringLiteral("en/changes.htm")); });
}

void Form888::setNotes(const QString& notes) { notes_->setText(notes); }

// Moving from inside the event would nest another move event in this one, so the correction waits
// for the event loop. A move to the fixed place starts no timer, which ends the cycle.
void Form888::moveEvent(QMoveEvent*)
{
    // The window stays where it opened.
    const QPoint fixed = twipsToPixels(QPoint(kLeftTwips, kTopTwips));
    if (pos() != fixed)
        QTimer::singleShot(0, this, [this, fixed] {
            // The position is tested again because it may have been put right before the timer
            // ran. With this as context, the call is dropped if the window is deleted first.
            if (pos() != fixed)
                move(fixed);
        });
}

} // namespace studio
