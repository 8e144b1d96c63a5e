/*
 * Switches a program between themed and classic style by writing or deleting a manifest file in
 * the user's data folder. Whether that file exists is the only record of the style, and captions,
 * check marks and icons are derived from it. A bind method stores the control and its kind;
 * Action, called from the control's click, flips the file, offers a restart and has RefreshControl
 * repeat the binding with the stored values. The flag locked_ makes Action return at once while
 * controls are being updated, and it stays set on systems older than Windows XP.
 */
#include "cls_manifestation.h"

#include "cls_os.h"

#include "files/files.h"
#include "forms/ui_services.h"
#include "richtext/codepage.h"
#include "shell/shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace textorvane {

namespace {

const QString kThemes = QStringLiteral("WindowsXP Themes");
const QString kClassic = QStringLiteral("Classic Windows");
const QString kXpOnly = QStringLiteral("WindowsXP only");
const QString kCrLf = QStringLiteral("\r\n");

QString quoted(const QString& v) { return u'"' + v + u'"'; }

QString manifestFor(const QString& name, const QString& version, const QString& description)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=") + quoted(QStringLiteral("1.0")) + QStringLiteral(" encoding=") +
                 quoted(QStringLiteral("UTF-8")) + QStringLiteral(" standalone=") + quoted(QStringLiteral("yes")) +
                 QStringLiteral("?>");
    lines << QStringLiteral("<assembly xmlns=") + quoted(QStringLiteral("urn:schemas-microsoft-com:asm.v1")) +
                 QStringLiteral(" manifestVersion=") + quoted(QStringLiteral("1.0")) + QStringLiteral(">");
    lines << QStringLiteral("<assemblyIdentity  type=") + quoted(QStringLiteral("win32")) +
                 QStringLiteral(" processorArchitecture=") + quoted(QStringLiteral("*")) + QStringLiteral(" version=") +
                 quoted(version) + QStringLiteral(" name=") + quoted(name) + QStringLiteral("/>");
    lines << QStringLiteral("<description>") + description + QStringLiteral("</description>");
    lines << QStringLiteral("<dependency>") << QStringLiteral("<dependentAssembly>");
    // The dependency on version 6 of the common controls is what asks Windows for themed controls;
    // the rest of the manifest only describes the program.
    lines << QStringLiteral("<assemblyIdentity type=") + quoted(QStringLiteral("win32")) + QStringLiteral(" name=") +
                 quoted(QStringLiteral("Microsoft.Windows.Common-Controls")) + QStringLiteral(" version=") +
                 quoted(QStringLiteral("6.0.0.0")) + QStringLiteral(" language=") + quoted(QStringLiteral("*")) +
                 QStringLiteral(" processorArchitecture=") + quoted(QStringLiteral("*"));
    // Continues the tag opened in the previous entry. The line break added by the join separates
    // the two attributes.
    lines << QStringLiteral("publicKeyToken=") + quoted(QStringLiteral("6595b64144ccf1df")) + QStringLiteral("/>");
    lines << QStringLiteral("</dependentAssembly>") << QStringLiteral("</dependency>") << QStringLiteral("</assembly>");
    return lines.join(kCrLf);
}

// The text in the ANSI code page; characters it lacks become "?".
QByteArray ansiBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = orv::richtext::cp1252Byte(c);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// Exact, case-sensitive match on the object name; the first hit wins. An empty key matches the
// first action that has no object name.
QAction* findAction(const QList<QAction*>& actions, const QString& key)
{
    for (QAction* a : actions)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

} // namespace

ClsManifestation::ClsManifestation(const QString& company, const QString& product, const QString& executable,
                                   const QString& comments)
    : executable_(executable), name_(company + u'.' + product + u'.' + executable), description_(comments),
      version_(QStringLiteral("1.0.0.0"))
{
}

bool ClsManifestation::IsWindowsXP()
{
    // The system is asked once and the answer kept. A missing version counts as too old. Version
    // 5.1 gives 5 + 1 / 10.0, and the small tolerance keeps rounding from pushing it below the
    // limit.
    if (!xp_) {
        const std::optional<VersionRecord> v = versionProvider().basic();
        xp_ = v && v->major + v->minor / 10.0 >= 5.1 - 1e-9;
    }
    return *xp_;
}

QString ClsManifestation::ManifestPath() const
{
    // Kept per user: the program's own folder is not writable.
    const QString folder = orv::files::userDataFolder(executable_);
    // The empty path signals that there is no user folder: ManifestExists, WriteManifest and
    // DeleteManifest then all answer false.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(executable_ + QStringLiteral(".exe.manifest"));
}

// On an older system the answer is false even when the file is there, so the controls show the
// classic state.
bool ClsManifestation::ManifestExists()
{
    if (!IsWindowsXP())
        return false;
    const QString path = ManifestPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ClsManifestation::ManifestText() const { return manifestFor(name_, version_, description_); }

// For display only: the summary after the closing tag is not part of the manifest, and
// WriteManifest uses ManifestText instead.
QString ClsManifestation::DemoDisplayManifest() const
{
    return ManifestText() + kCrLf + kCrLf + QString(55, u'_') + QStringLiteral("CUSTOMISATION") + kCrLf +
           QStringLiteral("       NAME: ") + name_ + kCrLf + QStringLiteral("    VERSION: ") + version_ + kCrLf +
           QStringLiteral("DESCRIPTION: ") + description_;
}

// Null for menus and toolbars. StyleText then sets no tooltip, and RestartProgram looks for
// another way to reach the window.
QWidget* ClsManifestation::boundWidget() const
{
    switch (kind_) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::Option:
        return button_;
    case Kind::ListBox:
        return list_;
    default:
        return nullptr;
    }
}

// Kind 0 names the style a click would bring, 1 and 2 are fixed captions, and 3 names the present
// style. With a manifest in place, 0 gives "Classic Windows" and 3 gives "WindowsXP Themes". The
// call also sets a tooltip and may disable controls, depending on kind_ and the stored pointers,
// so bind methods set those first.
QString ClsManifestation::StyleText(int kind)
{
    const bool exists = ManifestExists();
    QString text;
    switch (kind) {
    case 0:
        text = exists ? kClassic : kThemes;
        break;
    case 1:
        text = kThemes;
        break;
    case 2:
        text = kClassic;
        break;
    case 3:
        text = exists ? kThemes : kClassic;
        break;
    default:
        break;
    }
    // A tooltip the program has already given the control is kept.
    if (QWidget* w = boundWidget(); w && w->toolTip().isEmpty())
        w->setToolTip(QStringLiteral("Click to change program style"));
    // On an older system a push button or list box gets a caption saying so, while check boxes,
    // options and menu items keep their caption and are disabled. A toolbar passes through,
    // because ToolBarButton handles its enabling.
    if (!IsWindowsXP()) {
        switch (kind_) {
        case Kind::PushButton:
            if (button_)
                button_->setEnabled(false);
            return kXpOnly;
        case Kind::CheckBox:
        case Kind::Option:
        case Kind::Menu:
            disableBound();
            break;
        case Kind::ListBox:
            locked_ = true;
            return kXpOnly;
        default:
            break;
        }
    }
    return text;
}

// Disables whatever is stored, whatever the kind. That is why the binds for a single check box,
// push button or menu item clear the second pointer: one left from an earlier pair would be
// disabled too.
void ClsManifestation::disableBound()
{
    if (button_)
        button_->setEnabled(false);
    if (button2_)
        button2_->setEnabled(false);
    if (action_)
        action_->setEnabled(false);
    if (action2_)
        action2_->setEnabled(false);
}

void ClsManifestation::about()
{
    orv::forms::msgBox(
        QStringLiteral("ClsManifestation switches a program between the themed and the classic style.\r\n\r\n"
                       "Bind one control with CommandButton, CheckBox, OptionButtons, Menu1item, Menu2items, "
                       "Listbox, ToolBarButton or ToolBarButtonMenu, and call Action from its click. "
                       "Call Manifest when the program's first window starts. "
                       "A new style shows after the program restarts."),
        orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Information, QStringLiteral("ClsManifestation"));
}

void ClsManifestation::Manifest()
{
    // The toolkit styles its controls itself: nothing to initialise when
    // the manifest is there.
    if (!IsWindowsXP())
        orv::forms::msgBox(QStringLiteral("ClsManifestation works only on Windows XP and later."),
                           orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Information,
                           QStringLiteral("ClsManifestation"));
}

// With flag false the control stands for the themes, with true for the classic style. The lock is
// needed because setChecked can emit toggled, and a handler calling Action from it would flip the
// manifest during the update.
void ClsManifestation::SetToggle(QAbstractButton* control, bool flag)
{
    locked_ = true;
    menuCheck_ = true;
    button_ = control;
    if (control) {
        control->setText(flag ? StyleText(2) : StyleText(1));
        const bool exists = ManifestExists();
        // Must precede setChecked, which has no effect on a button that is not checkable.
        control->setCheckable(true);
        // A check box shows whether the manifest exists, whatever the flag. In a pair of options
        // with a manifest present, the first gets true and the second false.
        control->setChecked(qobject_cast<QCheckBox*>(control) ? exists : (flag ? !exists : exists));
    }
    locked_ = !IsWindowsXP();
}

void ClsManifestation::SetToggle(QAction* control, bool flag)
{
    locked_ = true;
    menuCheck_ = true;
    action_ = control;
    if (control) {
        control->setText(flag ? StyleText(2) : StyleText(1));
        const bool exists = ManifestExists();
        control->setCheckable(true);
        control->setChecked(flag ? !exists : exists);
    }
    locked_ = !IsWindowsXP();
}

void ClsManifestation::SetPair(QAbstractButton* first, QAbstractButton* second)
{
    // Stored before the first SetToggle, so that on an older system the StyleText call inside it
    // can already disable both buttons.
    button2_ = second;
    SetToggle(first, false);
    SetToggle(second, true);
    // SetToggle stores its control in button_, so after the second call that is the second button.
    // Putting the first back keeps the order right when RefreshControl passes the pair in again.
    button_ = first;
    button2_ = second;
}

void ClsManifestation::SetPair(QAction* first, QAction* second)
{
    // Same order as for buttons: the second action is stored early for disabling, and both are put
    // back at the end.
    action2_ = second;
    SetToggle(first, false);
    SetToggle(second, true);
    action_ = first;
    action2_ = second;
}

// For an item without a check mark: its caption alone tells which style a click would bring. The
// lock is left as it is, since changing the text does not trigger the action.
void ClsManifestation::SetMenuCaption(QAction* item)
{
    action_ = item;
    if (item)
        item->setText(StyleText(0));
}

void ClsManifestation::CheckBox(QAbstractButton* c)
{
    kind_ = Kind::CheckBox;
    button2_ = nullptr;
    SetToggle(c, false);
}

void ClsManifestation::CommandButton(QAbstractButton* c)
{
    // Kind and button are stored before StyleText runs, as it reads both for the tooltip and for
    // disabling.
    kind_ = Kind::PushButton;
    button_ = c;
    button2_ = nullptr;
    if (c)
        c->setText(StyleText(0));
    locked_ = !IsWindowsXP();
}

void ClsManifestation::OptionButtons(QAbstractButton* c, QAbstractButton* c2)
{
    kind_ = Kind::Option;
    SetPair(c, c2);
}

void ClsManifestation::Menu1item(QAction* m, bool chek)
{
    kind_ = Kind::Menu;
    menuKind_ = 1;
    action2_ = nullptr;
    if (chek) {
        SetToggle(m, false);
    } else {
        // Remembered so that RefreshControl repeats this caption form and not the checkable one.
        menuCheck_ = false;
        SetMenuCaption(m);
    }
}

void ClsManifestation::Menu2items(QAction* m1, QAction* m2)
{
    kind_ = Kind::Menu;
    menuKind_ = 2;
    SetPair(m1, m2);
}

void ClsManifestation::Listbox(QListWidget* l, int item)
{
    locked_ = true;
    kind_ = Kind::ListBox;
    list_ = l;
    listIndex_ = item;
    // A row outside the list changes nothing in it, though the binding is still stored. The row's
    // text is fixed; its selection shows whether the manifest exists.
    if (l && item >= 0 && item < l->count()) {
        l->item(item)->setText(kThemes);
        l->item(item)->setSelected(ManifestExists());
    }
    locked_ = !IsWindowsXP();
}

void ClsManifestation::ToolBarButton(QToolBar* tb, const QString& buttonKey, bool icn, bool txt, bool inverse,
                                     const QString& key1, const QString& key2)
{
    locked_ = true;
    // A button with neither icon nor text would be blank, so the icon is taken.
    if (!icn && !txt)
        icn = true;
    // All the arguments are kept so that RefreshControl can repeat the same call.
    buttonKey_ = buttonKey;
    icn_ = icn;
    txt_ = txt;
    inverse_ = inverse;
    key1_ = key1;
    key2_ = key2;
    toolbarKind_ = 1;
    kind_ = Kind::ToolBar;
    toolbar_ = tb;
    // Leaves the lock set, so Action does nothing until a control is bound.
    if (!tb)
        return;
    const bool exists = ManifestExists();
    if (QAction* button = findAction(tb->actions(), buttonKey)) {
        // Without inverse the button names the style a click would bring, with inverse the present
        // one. If no text is wanted, any existing text is cleared.
        button->setText(txt ? StyleText(inverse ? 3 : 0) : QString());
        if (icn) {
            // key1 pictures the classic style, key2 the themes.
            const bool themesShown = inverse ? exists : !exists;
            // The picture follows the same rule as the caption: with a manifest and no inverse,
            // themesShown is false and key1 goes with "Classic Windows".
            const QString key = themesShown ? key2 : key1;
            // Without an image source the icon is empty, but the key is still recorded on the
            // button.
            button->setIcon(images_ ? images_(key) : QIcon());
            button->setProperty("imageKey", key);
        }
    }
    tb->setEnabled(IsWindowsXP());
    locked_ = !IsWindowsXP();
}

void ClsManifestation::ToolBarButtonMenu(QToolBar* tb, const QString& buttonKey, bool subToggle, bool icn, bool txt,
                                         bool inverse, const QString& key1, const QString& key2)
{
    // Does the caption, the icon and the storing of arguments. It also sets toolbarKind_ to 1, may
    // disable the bar and may release the lock, so the lines after it must follow this call.
    ToolBarButton(tb, buttonKey, icn, txt, inverse, key1, key2);
    toolbarKind_ = 2;
    subToggle_ = subToggle;
    locked_ = true;
    if (!tb)
        return;
    const bool xp = IsWindowsXP();
    const bool exists = ManifestExists();
    QAction* button = findAction(tb->actions(), buttonKey);
    QMenu* menu = button ? button->menu() : nullptr;
    if (menu) {
        // Here key1 and key2 serve twice: as picture keys for the button and as object names of
        // the menu's items.
        if (QAction* first = findAction(menu->actions(), key1)) {
            first->setText(kThemes);
            if (subToggle) {
                // Both styles stay listed, and only the one not in force can be chosen: with a
                // manifest, the themes item is disabled and the classic item enabled.
                first->setEnabled(xp && !exists);
                if (QAction* second = findAction(menu->actions(), key2)) {
                    second->setText(kClassic);
                    second->setEnabled(xp && exists);
                }
            } else {
                // With a single switching item, the fixed caption set above is replaced by the
                // style a click would bring.
                first->setText(StyleText(0));
                first->setEnabled(xp);
            }
        }
    }
    // Takes back the disabling done by ToolBarButton on an older system, so the bar's other
    // buttons stay usable; the menu items and the lock still hold back the switch.
    tb->setEnabled(true);
    locked_ = !xp;
}

bool ClsManifestation::WriteManifest()
{
    const QString path = ManifestPath();
    if (path.isEmpty())
        return false;
    // A failed write leaves things as they were: no change.
    return orv::files::safeReplace(path, ansiBytes(ManifestText() + kCrLf)).ok;
}

// A file that is already absent counts as no change, so no restart is offered.
bool ClsManifestation::DeleteManifest()
{
    const QString path = ManifestPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return orv::files::removeFile(path);
}

// True only when the user agreed and the restart was begun; an unchanged manifest asks nothing.
bool ClsManifestation::AskRestart(bool changed)
{
    if (!changed)
        return false;
    const orv::forms::MsgAnswer a = orv::forms::msgBox(
        QStringLiteral("Changing a manifest file has no effect until you restart the program.") + kCrLf +
            QStringLiteral(" Do you wish to restart now?"),
        orv::forms::MsgButtons::YesNo, orv::forms::MsgIcon::Exclamation);
    if (a != orv::forms::MsgAnswer::Yes)
        return false;
    RestartProgram();
    return true;
}

void ClsManifestation::RestartProgram()
{
    // The new instance is started before this one closes, so for a moment both may run.
    const QString folder = orv::files::programFolder();
    orv::shell::openWithHandler(QDir(folder).filePath(executable_), folder, QStringLiteral("open"));
    // The running instance closes its window the ordinary way, so nothing
    // open in it is lost.
    QWidget* w = boundWidget();
    // A bound menu item leaves neither widget nor toolbar. The quit is then queued, so Action can
    // finish before the event loop ends.
    if (!w && toolbar_)
        w = toolbar_;
    if (w && w->window())
        w->window()->close();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Repeats the bind call that matches the stored kind, so captions and marks follow the manifest's
// new state.
void ClsManifestation::RefreshControl()
{
    locked_ = true;
    switch (kind_) {
    case Kind::PushButton:
        if (button_)
            button_->setText(StyleText(0));
        break;
    case Kind::CheckBox:
        SetToggle(button_.data(), false);
        break;
    case Kind::Option:
        SetPair(button_.data(), button2_.data());
        break;
    case Kind::Menu:
        // The one-item form needs menuCheck_ to tell a checkable item from one that only changes
        // its caption.
        if (menuKind_ == 1)
            Menu1item(action_, menuCheck_);
        else
            Menu2items(action_, action2_);
        break;
    case Kind::ListBox:
        Listbox(list_, listIndex_);
        break;
    case Kind::ToolBar:
        // The strings are passed as references to the class's own fields; assigning them to
        // themselves leaves them unchanged.
        if (toolbarKind_ == 1)
            ToolBarButton(toolbar_, buttonKey_, icn_, txt_, inverse_, key1_, key2_);
        else
            ToolBarButtonMenu(toolbar_, buttonKey_, subToggle_, icn_, txt_, inverse_, key1_, key2_);
        break;
    case Kind::None:
        break;
    }
    locked_ = !IsWindowsXP();
}

void ClsManifestation::Action()
{
    // Stops calls that come from the class's own updates, and all switching on older systems.
    if (locked_)
        return;
    const bool changed = ManifestExists() ? DeleteManifest() : WriteManifest();
    AskRestart(changed);
    // Runs even after a restart was chosen, because the window may refuse to close. After a first
    // write, a push button changes from "WindowsXP Themes" to "Classic Windows".
    if (changed)
        RefreshControl();
}

void ClsManifestation::DemoVB6Manifest()
{
    // A manifest for the outside development environment, under its own identity.
    const QString ownName = name_, ownVersion = version_, ownDescription = description_;
    // ManifestText reads these fields, so they are swapped for the duration of this method.
    name_ = QStringLiteral("Microsoft.VisualBasic.VB6");
    version_ = QStringLiteral("6.0.0.0");
    description_ = QStringLiteral("Visual Basic 6 IDE");
    using orv::forms::MsgAnswer;
    using orv::forms::MsgButtons;
    using orv::forms::MsgIcon;
    const QString title = QStringLiteral("ClsManifestation");
    // The second question shows the finished text and appears only after a yes to the first; a no
    // to either writes nothing.
    if (orv::forms::msgBox(QStringLiteral("Make a manifest file that gives the development environment the "
                                          "WindowsXP themes?"),
                           MsgButtons::YesNo, MsgIcon::Question, title) == MsgAnswer::Yes &&
        orv::forms::msgBox(ManifestText() + kCrLf + kCrLf + QStringLiteral("Write this manifest now?"),
                           MsgButtons::YesNo, MsgIcon::Question, title) == MsgAnswer::Yes) {
        const QString folder = orv::files::userDataFolder(executable_);
        // An empty folder gives an empty path, which leads to the failure message below.
        const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("VB6.EXE.manifest"));
        if (!path.isEmpty() && orv::files::safeReplace(path, ansiBytes(ManifestText() + kCrLf)).ok)
            orv::forms::msgBox(QStringLiteral("The manifest is written to ") + QDir::toNativeSeparators(path) +
                                   QStringLiteral(". Copy it into the folder of VB6.EXE."),
                               MsgButtons::OK, MsgIcon::Information, title);
        else
            orv::forms::msgBox(QStringLiteral("The manifest could not be written."), MsgButtons::OK,
                               MsgIcon::Exclamation, title);
    }
    // Every path must reach this point: otherwise the program's next own manifest would carry the
    // borrowed identity.
    name_ = ownName;
    version_ = ownVersion;
    description_ = ownDescription;
}

} // namespace textorvane
