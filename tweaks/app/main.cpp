// tweakorvane: the tweak program. Its tweaks change the suite's own
// registry store (registry.reg in the settings folder).

#include "forms/ui_services.h"
#include "tweaks/form123.h"
#include "tweaks/tweak_table.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tweakorvane"));
    orv::forms::setProgramTitle(zuruv::kTitle);
    zuruv::Form123 window;
    window.show();
    return app.exec();
}
