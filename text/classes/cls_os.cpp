/*
 * Turns the version facts of a provider into display texts, all of it inside the constructor of
 * clsOS. The basic record picks the name, version and build; only some of its branches go on to
 * ask for the extended record, which yields the service pack, the suite list and the edition. A
 * failed query ends the work early and leaves the remaining members empty. The provider is one
 * pointer shared by the whole program, so a replacement has to be installed before the instance
 * that should see it is made.
 */
#include "cls_os.h"

namespace textorvane {

namespace {

class SystemVersion : public VersionProvider {
public:
    std::optional<VersionRecord> basic() override { return std::nullopt; }
    std::optional<ExtendedVersionRecord> extended() override { return std::nullopt; }
    bool tabletPC() override { return false; }
};

VersionProvider* installed = nullptr;

QString unknown(int major, int minor)
{
    return QStringLiteral("Unknown OS Version %1.%2").arg(major).arg(minor);
}

// Type 2 is answered first for 4.x and 5.0 to 5.2, so the branches for those versions only meet
// types 1 and 3. Combinations without a rule, such as 5.2 with type 1, give an empty text.
QString productType(const ExtendedVersionRecord& x, bool tablet)
{
    const int major = x.basic.major, minor = x.basic.minor, type = x.productType;
    const bool enterprise = x.suiteMask & 0x2, personal = x.suiteMask & 0x200;
    const bool datacenter = x.suiteMask & 0x80, web = x.suiteMask & 0x400;
    if (type < 1 || type > 3)
        return {};
    if (type == 2 && (major == 4 || (major == 5 && minor <= 2)))
        return QStringLiteral("Domain Controller");
    if (major == 4 || (major == 5 && minor == 0)) {
        if (type == 1)
            return major == 4 ? QStringLiteral("Workstation") : QStringLiteral("Professional");
        return enterprise ? QStringLiteral("Advanced Server") : QStringLiteral("Server");
    }
    if (major == 5 && minor == 1) {
        if (type == 3)
            return QStringLiteral("Server");
        // The personal bit is tested before the tablet flag, so a machine with both counts as
        // "Home Edition".
        if (personal)
            return QStringLiteral("Home Edition");
        if (tablet)
            return x.servicePackMajor == 2 ? QStringLiteral("Tablet PC 2005 Edition") : QStringLiteral("Tablet PC Edition");
        return QStringLiteral("Professional Edition");
    }
    if (major == 5 && minor == 2 && type == 3) {
        // Several suite bits can be set at once and the first match wins: a mask of 0x82 holds
        // both 0x80 and 0x2 and gives "DataCenter Server".
        if (datacenter)
            return QStringLiteral("DataCenter Server");
        if (enterprise)
            return QStringLiteral("Enterprise Server");
        if (web)
            return QStringLiteral("Web Server");
        return QStringLiteral("Server");
    }
    return {};
}

} // namespace

VersionProvider& versionProvider()
{
    static SystemVersion system;
    return installed ? *installed : system;
}

// The caller keeps ownership, so the provider must live until it is replaced or reset with
// nullptr.
void setVersionProvider(VersionProvider* provider) { installed = provider; }

clsOS::clsOS()
{
    VersionProvider& provider = versionProvider();
    const std::optional<VersionRecord> v = provider.basic();
    if (!v)
        return;
    QString csd = v->csd;
    csd.remove(QChar(0));
    const QString upper = csd.toUpper();
    bool extended = false;
    switch (v->major) {
    case 3:
        OS_Name = v->platform == 2 ? QStringLiteral("Windows NT 3.%1").arg(v->minor) : unknown(3, v->minor);
        break;
    case 4:
        if (v->minor == 0) {
            if (v->platform == 1) {
                OS_Name = upper.contains(QLatin1Char('B')) || upper.contains(QLatin1Char('C'))
                              ? QStringLiteral("Windows 95 OSR2")
                              : QStringLiteral("Windows 95");
            } else if (v->platform == 2) {
                OS_Name = QStringLiteral("Windows NT 4.0");
                // A text comparison, not a numeric one: "SERVICE PACK 6A" sorts after "SERVICE
                // PACK 6" and passes, while "SERVICE PACK 5" and an empty text do not.
                extended = upper.trimmed().compare(QLatin1String("SERVICE PACK 6")) >= 0;
            } else {
                OS_Name = unknown(4, 0) + QStringLiteral(" Platform %1").arg(v->platform);
            }
        } else if (v->minor == 10) {
            OS_Name = upper.contains(QLatin1Char('A')) ? QStringLiteral("Windows 98 SE") : QStringLiteral("Windows 98");
        } else if (v->minor == 90) {
            OS_Name = QStringLiteral("Windows ME");
        } else {
            OS_Name = unknown(4, v->minor);
        }
        break;
    case 5:
        // Set before the minor version is looked at, so an unknown 5.x also gets its extended
        // facts.
        extended = true;
        switch (v->minor) {
        case 0: OS_Name = QStringLiteral("Windows 2000"); break;
        case 1: OS_Name = QStringLiteral("Windows XP"); break;
        case 2: OS_Name = QStringLiteral("Windows .NET"); break;
        default: OS_Name = unknown(5, v->minor); break;
        }
        break;
    default: OS_Name = unknown(v->major, v->minor); break;
    }
    OS_Version = QStringLiteral("%1.%2").arg(v->major).arg(v->minor);
    OS_Build = QString::number(v->build);
    OS_Additional = csd;
    if (!extended)
        return;
    const std::optional<ExtendedVersionRecord> x = provider.extended();
    if (!x)
        return;
    if (x->servicePackMajor > 0 || x->servicePackMinor > 0)
        OS_ServicePack = QStringLiteral("Service Pack %1.%2").arg(x->servicePackMajor).arg(x->servicePackMinor);
    static const std::pair<int, const char*> suites[] = {
        {0x4, "Microsoft BackOffice components are installed ,"},
        {0x8, "Communications Server installed ,"},
        {0x80, "Datacenter Server is installed ,"},
        {0x40, "Embedded NT installed ,"},
        {0x100, "Single User ,"},
        {0x1, "Microsoft Small Business Server is installed ,"},
        {0x20, "Microsoft Small Business Server is installed with the restrictive client license in force ,"},
        {0x10, "Terminal Services is installed ,"},
    };
    // The table's order, not the bit values, sets the order of the text: a mask of 0x110 gives
    // "Single User ," and then "Terminal Services is installed ,".
    for (const auto& [bit, text] : suites)
        if (x->suiteMask & bit)
            OS_Suite += QLatin1String(text);
    // Drops the comma that ends the last entry; an empty list is left alone.
    if (OS_Suite.size() > 2)
        OS_Suite.chop(1);
    // The edition is judged by the version inside the extended record, not by the basic one used
    // above, so a provider has to fill in both.
    OS_ProductType = productType(*x, provider.tabletPC());
}

} // namespace textorvane
