#pragma once
// The desktop's notification area: one icon with a tooltip, and what the user
// does with the mouse on it. The real backend is QSystemTrayIcon
// (StatusNotifierItem over D-Bus where a watcher runs, else the X11 XEmbed
// tray); tests install a recording backend that shows nothing.
//
// show() tells the truth: with no notification area it returns false, shows
// nothing, and a later call tries again.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace orv::shell {

// What the user did on the icon, as the desktop reports it.
enum class TrayAction { Click, DoubleClick, Context, MiddleClick };

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Adds the icon; false (and nothing shown) when there is no notification area.
    virtual bool show() = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    virtual void setIcon(const QImage& icon) = 0;
    virtual void setToolTip(const QString& tip) = 0;
    // Called on the user-interface thread for every action on the shown icon.
    std::function<void(TrayAction)> onAction;
};

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    virtual std::unique_ptr<TrayIcon> create() = 0;
};

// QSystemTrayIcon.
class QtTrayBackend : public TrayBackend {
public:
    std::unique_ptr<TrayIcon> create() override;
};

// Icons that live only in memory; `available` decides what show() answers.
class RecordingTrayBackend : public TrayBackend {
public:
    class Icon : public TrayIcon {
    public:
        ~Icon() override { hide(); if (owner && owner->last == this) owner->last = nullptr; }
        bool show() override;
        void hide() override
        {
            if (shown && owner)
                --owner->shownIcons;
            shown = false;
        }
        bool isShown() const override { return shown; }
        void setIcon(const QImage& i) override { icon = i; }
        void setToolTip(const QString& t) override { tip = t; }
        // The desktop reports an action.
        void act(TrayAction a)
        {
            if (onAction)
                onAction(a);
        }
        RecordingTrayBackend* owner = nullptr;
        bool shown = false;
        QImage icon;
        QString tip;
        int showCalls = 0;
    };
    std::unique_ptr<TrayIcon> create() override;
    // The most recently created icon (the backend does not own it).
    Icon* last = nullptr;
    bool available = true;
    // Icons shown now (a destroyed icon is gone from the area).
    int shownIcons = 0;
};

TrayBackend& trayBackend();
// Installs `b` (not owned; nullptr goes back to the real one).
void setTrayBackend(TrayBackend* b);

} // namespace orv::shell
