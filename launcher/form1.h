#pragma once
// Form1: the launcher window. Four program icons and Uninstall on a white
// panel, a gradient strip, a toolbar (Website, Update, Help, About...) and a
// status bar whose first panel tells the update status.

#include "launcher/form888.h"
#include "launcher/starter.h"
#include "launcher/update.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QToolButton;

namespace studio {

class UserControl2;
class UserControl3;

inline const QString kTitle = QStringLiteral("Orvane Studio 1.3");
// The settings store's program title and section of the two addresses.
inline const QString kSettingsApp = QStringLiteral("Orvane Studio 1.3");
inline const QString kSettingsSection = QStringLiteral("Settings");

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The rows: Audio, Zuvov, Text, Zuruv, Uninstall.
    QLabel* icon(int row) const { return icons_.value(row); }
    QLabel* label(int row) const { return labels_.value(row); }
    QLabel* hint() const { return hint_; }
    QToolButton* toolButton(int i) const { return tools_.value(i); }
    UserControl3* UserControl31() const { return strip_; }
    UserControl2* UserControl21() const { return panel_; }
    QLabel* statusPanel() const { return status_; }
    Form888* updateWindow() const { return form888_; }
    bool checking() const { return running_; }

    // The update check; `manual` for the Update button. A second check
    // while one runs is ignored. The result arrives on this thread.
    void checkForUpdate(bool manual);

    // Stand-ins for tests.
    void setStarter(ProcessStarter* s) { starter_ = s; }
    UpdateLimits limits;
    Version local = localVersion();
    std::function<void()> onUnload;

    // The program file an icon starts (row 0 to 3).
    static QString programFile(int row);

signals:
    // A check has ended (whatever its outcome).
    void checkDone();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startProgram(int row);
    void uninstall();
    void website();
    void applyOutcome(const UpdateOutcome& outcome, bool manual, const QString& base);
    void stopWorker();

    QList<QLabel*> icons_, labels_;
    QList<QToolButton*> tools_;
    QLabel* hint_ = nullptr;
    QLabel* status_ = nullptr;
    UserControl3* strip_ = nullptr;
    UserControl2* panel_ = nullptr;
    QPointer<Form888> form888_;
    DetachedStarter realStarter_;
    ProcessStarter* starter_ = &realStarter_;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

} // namespace studio
