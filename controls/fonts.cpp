/*
 * Replaces classic Windows font names with free families and builds fonts from them.
 */
#include "fonts.h"

namespace orv {

QString mappedFontFamily(const QString& face)
{
    struct Pair {
        const char* classic;
        const char* installed;
    };
    static constexpr Pair table[] = {
        {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},  {"Microsoft Sans Serif", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},            {"Tahoma", "DejaVu Sans"},
        {"Small Fonts", "DejaVu Sans"},        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    };
    // The whole name must match, ignoring case: "ARIAL" is mapped, while "Arial Black" comes back
    // unchanged.
    for (const Pair& p : table)
        if (face.compare(QLatin1String(p.classic), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.installed);
    return face;
}

QFont classicFont(const QString& face, double points, bool bold)
{
    QFont f(mappedFontFamily(face));
    // The fractional setter keeps sizes such as 14.25 and 9.75, which whole points would lose.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace orv
