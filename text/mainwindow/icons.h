#pragma once
// The editor's toolbar pictures, drawn here in code, 16 x 16.

#include <QIcon>
#include <QString>

namespace textorvane::icons {

// The picture of a toolbar command, known by its tooltip ("New", "Bold"...).
QIcon toolbarIcon(const QString& tooltip);

} // namespace textorvane::icons
