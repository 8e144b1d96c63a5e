#pragma once
// Where the pointer is and which widget is under it, for the controls' hover
// polls. Tests install a scripted pointer: the offscreen platform's cursor
// does not follow synthetic mouse events.

#include <QPoint>

class QWidget;

namespace orv {

class PointerService {
public:
    virtual ~PointerService() = default;
    // The pointer's position on the screen.
    virtual QPoint pos() const = 0;
    // The widget under a screen position (nullptr when none of ours).
    virtual QWidget* widgetAt(QPoint global) const;
};

// The real cursor.
class CursorPointer : public PointerService {
public:
    QPoint pos() const override;
};

// A pointer the test moves by hand.
class ScriptedPointer : public PointerService {
public:
    QPoint pos() const override { return position; }
    // Puts the pointer over the point `local` of widget `w`.
    void moveTo(const QWidget* w, QPoint local);
    QPoint position{-100000, -100000};
};

// The process-wide service: the real cursor unless one is installed.
PointerService& pointer();
// Installs `service` (not owned); nullptr goes back to the real cursor.
void setPointerService(PointerService* service);

} // namespace orv
