#pragma once
// The update check: versions, and the check itself (two fetches below the
// update address), run off the window thread.

#include "net/net.h"

#include <QString>

#include <array>
#include <optional>

namespace studio {

// MAJOR.MINOR.REVISION, compared per component.
struct Version {
    std::array<long, 3> parts{0, 0, 0};
    auto operator<=>(const Version&) const = default;
};

// The launcher's own version, from the build.
Version localVersion();

// Reads "app.txt": "MAJOR.MINOR.REVISION" as it stands, or the one-dot
// form read as major, one minor digit and the revision ("1.31" = 1.3.1,
// "1.30" and "1.3" = 1.3.0, "1.312" = 1.3.12), or a lone major. Blanks and
// line ends around it go; anything else (letters, signs, exponents, empty
// parts) is no version.
std::optional<Version> parseVersion(const QString& text);

struct UpdateOutcome {
    enum Kind {
        Silent,   // empty, malformed, not a 200 answer, a failed fetch
        NoUpdate,
        Update,
    };
    Kind kind = Silent;
    QString notes;   // for Update: news.txt, every LF made CR LF
};

struct UpdateLimits {
    orv::net::FetchOptions app;
    orv::net::FetchOptions news;
    UpdateLimits();
};

// The whole check against `base` (the update folder, ending in "/").
UpdateOutcome runUpdateCheck(const QString& base, const Version& local, const UpdateLimits& limits);

// Notes as the window shows them: every line feed preceded by a CR.
QString notesText(const QByteArray& news);

} // namespace studio
