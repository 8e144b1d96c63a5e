/*
 * Puts an icon in the notification area through Qt, or only pretends to for tests, depending on
 * which backend is current. Callers create an icon from trayBackend(), set onAction and call
 * show(); mouse actions then come back through that callback.
 */
#include "shell/tray.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace orv::shell {

namespace {

class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon()
    {
        // onAction is read at each activation, so it may be set or replaced after construction;
        // while it is empty, actions are dropped.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            if (!onAction)
                return;
            switch (r) {
            case QSystemTrayIcon::Trigger: onAction(TrayAction::Click); break;
            case QSystemTrayIcon::DoubleClick: onAction(TrayAction::DoubleClick); break;
            case QSystemTrayIcon::Context: onAction(TrayAction::Context); break;
            case QSystemTrayIcon::MiddleClick: onAction(TrayAction::MiddleClick); break;
            default: break;
            }
        });
    }
    bool show() override
    {
        // isVisible() says true even where no tray exists; ask the desktop.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        icon_.show();
        return true;
    }
    void hide() override { icon_.hide(); }
    bool isShown() const override { return icon_.isVisible(); }
    void setIcon(const QImage& image) override { icon_.setIcon(QIcon(QPixmap::fromImage(image))); }
    void setToolTip(const QString& tip) override { icon_.setToolTip(tip); }

private:
    QSystemTrayIcon icon_;
};

QtTrayBackend& realBackend()
{
    static QtTrayBackend b;
    return b;
}

TrayBackend* current = nullptr;

} // namespace

std::unique_ptr<TrayIcon> QtTrayBackend::create() { return std::make_unique<QtTrayIcon>(); }

bool RecordingTrayBackend::Icon::show()
{
    ++showCalls;
    if (!owner || !owner->available)
        return false;
    // Only a change from hidden to shown counts: two show() calls give showCalls 2 but shownIcons
    // 1, and one hide() brings it back to 0.
    if (!shown)
        ++owner->shownIcons;
    shown = true;
    return true;
}

std::unique_ptr<TrayIcon> RecordingTrayBackend::create()
{
    auto icon = std::make_unique<Icon>();
    // The icon keeps a plain pointer and uses it in its destructor, so the backend must outlive
    // its icons.
    icon->owner = this;
    last = icon.get();
    return icon;
}

TrayBackend& trayBackend() { return current ? *current : realBackend(); }
void setTrayBackend(TrayBackend* b) { current = b; }

} // namespace orv::shell
