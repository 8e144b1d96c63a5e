/*
 * Shows a small settings window for the recent-file limit and the undo limit, and keeps both in
 * the settings table. The constructor builds the controls, connects the clicks and then loads the
 * stored values. Edits stay in the controls until OK, which writes every value, passes the new
 * file limit to the callback and closes the window. Closing it by the title bar stores nothing.
 */
#include "mainwindow/frm_prefs.h"

#include "mainwindow/settings_table.h"

#include "document/main_window_services.h"

#include "about.h"
#include "basic/basic.h"
#include "check.h"
#include "color/color.h"
#include "units/units.h"
#include "xpbs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>

namespace zuvov {

namespace {

// Layout figures are in twips, 1440 to the inch: at 96 dpi a width of 4590 becomes 306 pixels.
QRect twips(int left, int top, int width, int height)
{
    using namespace orv::units;
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

QLabel* label(QWidget* parent, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    // Lets the background drawn by paintEvent show behind the text.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    l->move(orv::units::twipsToPixelsX(left), orv::units::twipsToPixelsY(top));
    return l;
}

// A stored index outside its list takes the list's default entry.
void setIndex(QComboBox* list, int index, int fallback)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : fallback);
}

} // namespace

frmPrefs::frmPrefs(std::function<void(int)> setMRUlimit, QWidget* parent)
    : QDialog(parent), setMRUlimit_(std::move(setMRUlimit))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // Closing destroys the window, so a holder needs a guarded pointer such as QPointer and must
    // create a new window next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(0, 0, 4590, 1530).size());

    Label1 = label(this, QStringLiteral("Limit recently file list to"), 120, 165);
    Combo1 = new QComboBox(this);
    // The settings store an entry's position, not its number, so inserting or reordering entries
    // changes what saved settings mean.
    Combo1->addItems({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"),
                      QStringLiteral("15")});
    Combo1->setGeometry(twips(2880, 120, 855, 315));
    Label4 = label(this, QStringLiteral("files."), 3840, 150);

    Check5 = new orv::Check(this, QStringLiteral("Check5"));
    Check5->setCaption(QString());
    Check5->setBackColor(orv::systemColor(orv::syscolor::ButtonFace));
    Check5->setGeometry(twips(240, 480, 200, 200));
    Label2 = label(this, QStringLiteral("Unlimited undo/redo buffer"), 480, 480);
    Label5 = label(this, QStringLiteral("Limit undo/redo buffer to"), 120, 760);
    Combo2 = new QComboBox(this);
    Combo2->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                      QStringLiteral("25"), QStringLiteral("30")});
    Combo2->setGeometry(twips(2880, 720, 855, 315));
    Label6 = label(this, QStringLiteral("steps."), 3840, 780);
    // Matches the default of Check5, which is checked, meaning no limit.
    Label5->setEnabled(false);
    Combo2->setEnabled(false);
    Label6->setEnabled(false);

    Command1 = new orv::XpBs(this, QStringLiteral("Command1"));
    Command1->setButtonStyle(3);
    Command1->setMousePointer(99);
    Command1->setCaption(QStringLiteral("OK"));
    Command1->setGeometry(twips(120, 1080, 2055, 375));

    // Outside the client area: the user never sees or reaches it.
    Check4 = new QCheckBox(this);
    // The stored 0 to 2 is cast straight to Qt::CheckState, so 1 is held as PartiallyChecked and
    // OK writes it back as 1.
    Check4->setTristate(true);
    Check4->move(orv::units::twipsToPixelsX(8640), orv::units::twipsToPixelsY(6240));
    Check4->setFocusPolicy(Qt::NoFocus);

    connect(Check5, &orv::Check::Click, this, &frmPrefs::Check5_Click);
    connect(Command1, &orv::XpBs::Click, this, &frmPrefs::Command1_Click);
    // Comes last, since it fills controls that must already exist.
    Form_Load();
}

void frmPrefs::Form_Load()
{
    // A value outside 0 to 2 (written by hand) is read as checked.
    auto boxValue = [](int v) { return v >= 0 && v <= 2 ? v : 1; };
    Check4->setCheckState(static_cast<Qt::CheckState>(boxValue(readNumber(settingkeys::SavePrompt, "0"))));
    Check5->setValue(boxValue(readNumber(settingkeys::Undoredo, "1")));
    // Without a stored value, position 1 selects "5"; a stored 9 is past the five entries and also
    // falls back to "5".
    setIndex(Combo1, readNumber(settingkeys::MRUlist, "1"), 1);
    setIndex(Combo2, readNumber(settingkeys::UndoSteps, "0"), 0);
}

void frmPrefs::Check5_Click()
{
    // Only 1 means unlimited; both 0 and 2 enable the step list.
    const bool limited = Check5->value() != 1;
    Label5->setEnabled(limited);
    Combo2->setEnabled(limited);
    Label6->setEnabled(limited);
}

void frmPrefs::Command1_Click()
{
    using orv::basic::NumText;
    writeSetting(settingkeys::SavePrompt, NumText(static_cast<int>(Check4->checkState())));
    writeSetting(settingkeys::Undoredo, NumText(Check5->value()));
    writeSetting(settingkeys::MRUlist, NumText(Combo1->currentIndex()));
    writeSetting(settingkeys::UndoSteps, NumText(Combo2->currentIndex()));
    if (setMRUlimit_)
        setMRUlimit_(listNumber(Combo1));
    close();
}

int frmPrefs::listNumber(const QComboBox* list)
{
    // Entries must stay numeric text, because the number is parsed from the caption.
    return orv::basic::CInt(orv::basic::Val(list->currentText()));
}

void frmPrefs::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, orv::dialogBackground(size()));
}

} // namespace zuvov
