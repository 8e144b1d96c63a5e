#pragma once
// Form1: the tweak program's hidden window, owner of what the shell opens,
// with the registry writer RegValueSet.

#include "registry/registry.h"

#include <QVariant>
#include <QWidget>

namespace zuruv {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(orv::registry::Store store = orv::registry::Store::user());

    // The one hidden window, loaded on first use and kept until the end.
    static Form1* instance();

    // Stores `value` in the existing key `key` below `root`: an integer as
    // a DWORD, a text as a string; any other kind stores nothing. The key's
    // open code when it does not open (2 for a missing key), else 0.
    long RegValueSet(orv::registry::Hkey root, const QString& key, const QString& valueName, const QVariant& value);

    // Sets WaitToKillServiceTimeout to 1000 and says "Done!" or "Error!".
    // Nothing in the program calls it.
    void WaitToKillServiceTimeout();

private:
    orv::registry::Store store_;
};

} // namespace zuruv
