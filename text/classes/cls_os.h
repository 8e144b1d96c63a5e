#pragma once
// clsOS: the system's name, version and edition as text, asked once when an
// instance is made. The version facts come from a provider: on Linux the
// basic query fails, so every member stays empty; tests give other answers.

#include <QString>

#include <optional>

namespace textorvane {

struct VersionRecord {
    int major = 0, minor = 0, build = 0, platform = 0;
    QString csd; // the service-pack text as reported, NULs and all
};

struct ExtendedVersionRecord {
    VersionRecord basic;
    int servicePackMajor = 0, servicePackMinor = 0;
    int suiteMask = 0;
    int productType = 0; // 1 workstation, 2 domain controller, 3 server
};

class VersionProvider {
public:
    virtual ~VersionProvider() = default;
    // Empty when the query fails.
    virtual std::optional<VersionRecord> basic() = 0;
    virtual std::optional<ExtendedVersionRecord> extended() = 0;
    virtual bool tabletPC() = 0;
};

// The provider instances ask (this system's: the basic query fails).
VersionProvider& versionProvider();
// Installs `provider` (not owned; nullptr goes back to this system's).
void setVersionProvider(VersionProvider* provider);

class clsOS {
public:
    clsOS();

    QString OS_Name;
    QString OS_Version;
    QString OS_Build;
    QString OS_Additional;
    QString OS_ServicePack;
    QString OS_Suite;
    QString OS_ProductType;
};

} // namespace textorvane
