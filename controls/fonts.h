#pragma once
// The classic Windows faces the programs name, mapped to fonts a Linux
// desktop has (metric-compatible Liberation faces where there is one).

#include <QFont>
#include <QString>

namespace orv {

// The installed family that stands in for `face` ("Arial", "Verdana",
// "Tahoma", "MS Sans Serif", ...); other names are returned unchanged.
QString mappedFontFamily(const QString& face);
QFont classicFont(const QString& face, double points, bool bold = false);

} // namespace orv
