/*
 * Shows a small dialog that writes the typed title into the current user's Internet Explorer key,
 * reports the result and closes. The constructor builds the text box and button, then points the
 * registry object at the key and creates it if it is absent. A click runs onZuruv, which passes
 * root and path explicitly instead of relying on that stored address. Closing also destroys the
 * window, so it must live on the heap and holders need a pointer that notices deletion.
 */
#include "tweaks/ice_cream.h"

#include "about.h"
#include "fonts.h"
#include "forms/ui_services.h"
#include "tweaks/pictures.h"
#include "tweaks/tweak_table.h"
#include "units/units.h"
#include "xpbs.h"

#include <QLineEdit>
#include <QPainter>

namespace zuruv {

using namespace orv::registry;

const QString frmIceCreamParlor::kKeyRoot = QStringLiteral("Software\\Microsoft\\Internet Explorer");
const QString frmIceCreamParlor::kSubkey = QStringLiteral("Main");
// Must stay equal to kKeyRoot, a backslash and kSubkey: the constructor creates the key from the
// two parts, while onZuruv writes through this full path.
const QString frmIceCreamParlor::kKeyPath = QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main");
const QString frmIceCreamParlor::kValueName = QStringLiteral("Window Title");

frmIceCreamParlor::frmIceCreamParlor(Store store, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , reg_(std::make_unique<RegistryRoutines>(std::move(store)))
{
    setObjectName(QStringLiteral("frmIceCreamParlor"));
    setWindowTitle(kTitle);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Tweak)));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    setFixedSize(orv::units::twipsToPixels(QSize(5085, 465)));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Drawn after setFixedSize because it takes its dimensions from size().
    background_ = windowBackground(size());

    text_ = new QLineEdit(QStringLiteral("Microsoft Internet Explorer"), this);
    text_->setObjectName(QStringLiteral("txtNewStartPage"));
    text_->setGeometry(orv::units::twipsToPixels(QRect(120, 120, 3345, 285)));
    button_ = new orv::XpBs(this, QStringLiteral("cmdWriteRemote"));
    button_->setGeometry(orv::units::twipsToPixels(QRect(3540, 120, 1455, 255)));
    button_->setButtonStyle(3);
    button_->setMousePointer(99);
    button_->setCaption(QStringLiteral("Zuruv"));
    connect(button_, &orv::XpBs::Click, this, &frmIceCreamParlor::onZuruv);

    // The key the title goes to is made sure of here.
    reg_->setHkey(HKEY_CURRENT_USER);
    reg_->setKeyRoot(kKeyRoot);
    reg_->setSubkey(kSubkey);
    // KeyExists and CreateKey both work on the address set just above, so the three setters have
    // to run first.
    if (!reg_->KeyExists())
        reg_->CreateKey();
}

frmIceCreamParlor::~frmIceCreamParlor()
{
    reg_->setHkey(HKEY_CURRENT_USER);
    reg_->setKeyRoot(kKeyRoot);
    reg_->setSubkey(kSubkey);
}

void frmIceCreamParlor::onZuruv()
{
    using namespace orv::forms;
    // Comes back empty, the one machine name WriteRemoteRegistryValue accepts.
    const QString machine = modFolderBrowse::LocalMachineName(this);
    // Written first, so the message tells what happened.
    const bool ok = reg_->WriteRemoteRegistryValue(machine, HKEY_CURRENT_USER, kValueName, text_->text(), REG_SZ, kKeyPath);
    if (ok)
        msgBox(QStringLiteral("You don't need to do anything for this tweak. It gets automaticly applied and it works directly."),
               MsgButtons::OK, MsgIcon::Information, kTitle);
    else
        msgBox(QStringLiteral("Failed to change the title"), MsgButtons::OK, MsgIcon::Exclamation, kTitle);
    // Reached after success and failure alike, so a second attempt means opening the dialog again.
    close();
}

void frmIceCreamParlor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

} // namespace zuruv
