/*
 * Keeps one window that is created on demand, and writes integer or text values into a registry
 * store. RegValueSet opens the key first, encodes the QVariant by its type and stores it;
 * WaitToKillServiceTimeout calls it and turns the return code into a message.
 */
#include "tweaks/form1.h"

#include "about.h"
#include "forms/ui_services.h"
#include "tweaks/tweak_table.h"
#include "units/units.h"

namespace zuruv {

using namespace orv::registry;

Form1::Form1(Store store)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , store_(std::move(store))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Tweak)));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(orv::units::twipsToPixels(QSize(4920, 30)));
}

Form1* Form1::instance()
{
    // A widget needs the QApplication to exist, so the first call must come after that; nothing
    // here deletes the window.
    static Form1* form = nullptr;
    if (!form)
        form = new Form1;
    return form;
}

long Form1::RegValueSet(Hkey root, const QString& key, const QString& valueName, const QVariant& value)
{
    // A key that does not open is not created here; its code goes straight back and nothing is
    // written.
    if (const long rc = store_.openKey(root, key))
        return rc;
    Value v;
    v.name = valueName;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::UShort: {
        // Unsigned, so a negative number keeps its bit pattern while being split. The lowest byte
        // goes first: 1000 is 0x3E8 and is stored as E8 03 00 00.
        const auto n = static_cast<std::uint32_t>(value.toInt());
        v.type = REG_DWORD;
        v.data = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            v.data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        store_.setValue(root, key, v);
        break;
    }
    case QMetaType::QString:
        v.type = REG_SZ;
        v.data = textData(value.toString());
        store_.setValue(root, key, v);
        break;
    default:
        break;
    }
    return ERROR_SUCCESS;
}

void Form1::WaitToKillServiceTimeout()
{
    using namespace orv::forms;
    if (RegValueSet(HKEY_LOCAL_MACHINE, QStringLiteral("SYSTEM\\ControlSet001\\Control"),
                    QStringLiteral("WaitToKillServiceTimeout"), QVariant(1000))
        == 0)
        msgBox(QStringLiteral("Done!"), MsgButtons::OK, MsgIcon::Information, kTitle);
    else
        msgBox(QStringLiteral("Error!"), MsgButtons::OK, MsgIcon::Critical, kTitle);
}

} // namespace zuruv
