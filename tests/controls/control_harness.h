/*
 * Replaces the services that controls reach through global hooks with ones that append a line to a
 * shared log, so a test can compare the exact order of effects. Services installs them when it is
 * created and takes them out when it is destroyed, so it has to exist before the first input is
 * sent. The input helpers deliver events straight to a widget and return after it has handled
 * them, so the log is complete at that point.
 */
#pragma once
// A host window with scripted pointer, sound, shell and link services that
// writes everything the controls do into one ordered log.

#include "links.h"
#include "pointer.h"
#include "shell/shell.h"
#include "sound/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::test {

using Log = std::vector<std::string>;

class LogSound : public sound::SoundBackend {
public:
    explicit LogSound(Log& log) : log_(log) {}
    bool playShort(const QString& path) override
    {
        // Only the file name is logged, so expectations do not depend on the folder; the full path
        // stays in lastPath.
        log_.push_back("sound " + QFileInfo(path).fileName().toStdString());
        lastPath = path;
        return true;
    }
    void stop() override {}
    QString lastPath;

private:
    Log& log_;
};

class LogShell : public shell::ShellBackend {
public:
    explicit LogShell(Log& log) : log_(log) {}
    bool open(const QString& target, const QString& folder, const QString& verb) override
    {
        log_.push_back("shell " + verb.toStdString() + " " + target.toStdString() + " in [" +
                       folder.toStdString() + "]");
        return true;
    }

private:
    Log& log_;
};

// Installs the scripted services for the lifetime of a test.
struct Services {
    // The order of the members matters. The log comes first because both backends hold a reference
    // to it, and the scopes come last so that they are destroyed before the backends they point
    // to.
    Log log;
    ScriptedPointer pointer;
    LogSound sound{log};
    LogShell shell{log};
    sound::ScopedBackend soundScope{&sound};
    shell::ScopedBackend shellScope{&shell};

    Services()
    {
        setPointerService(&pointer);
        // The navigator captures this, so it must be cleared before the object goes, as the
        // destructor does.
        setNavigator([this](const QString& url) { log.push_back("navigate " + url.toStdString()); });
    }
    ~Services()
    {
        setPointerService(nullptr);
        setNavigator({});
    }
};

inline void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Follows Qt's rule for mouse events: a press counts its button among those held, a release no
    // longer does. A move names no button of its own, so there the argument means the button held
    // during a drag.
    Qt::MouseButtons held = (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) ? Qt::NoButton : button;
    if (type == QEvent::MouseMove)
        held = button;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QApplication::sendEvent(w, &e);
}

inline void sendKey(QWidget* w, QEvent::Type type, int key, bool autoRepeat = false,
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Letters get lower case text whatever the modifiers, so Key_C gives "c". Keys other than
    // letters and space carry no text.
    QString text;
    if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(key - Qt::Key_A + 'a');
    QKeyEvent e(type, key, mods, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

} // namespace orv::test
