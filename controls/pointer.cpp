/*
 * Supplies one pointer source for the whole process: the installed service, or else the real
 * cursor.
 */
#include "pointer.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace orv {

namespace {
// Borrowed, so whoever installs a service must reset this before destroying it.
PointerService* g_installed = nullptr;
} // namespace

QWidget* PointerService::widgetAt(QPoint global) const { return QApplication::widgetAt(global); }

QPoint CursorPointer::pos() const { return QCursor::pos(); }

void ScriptedPointer::moveTo(const QWidget* w, QPoint local) { position = w->mapToGlobal(local); }

PointerService& pointer()
{
    static CursorPointer real;
    return g_installed ? *g_installed : real;
}

void setPointerService(PointerService* service) { g_installed = service; }

} // namespace orv
