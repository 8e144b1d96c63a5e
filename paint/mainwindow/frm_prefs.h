#pragma once
// The preferences window: the recent-file limit, unlimited or limited undo
// and the number of undo steps. Its controls are also the live holders the
// rest of the program reads (the main window's recent-file limit, the image
// window's ask-to-save box, the undo step list); it is created hidden and
// loads itself from the settings store.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace orv {
class Check;
class XpBs;
}

namespace zuvov {

class frmPrefs : public QDialog {
    Q_OBJECT
public:
    // `setMRUlimit` receives the recent-file limit on OK.
    explicit frmPrefs(std::function<void(int)> setMRUlimit, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* Combo1;   // 3, 5, 7, 10, 15
    QLabel* Label4;
    orv::Check* Check5;  // unlimited undo
    QLabel* Label2;
    QLabel* Label5;
    QComboBox* Combo2;   // 5, 10, ... 30
    QLabel* Label6;
    orv::XpBs* Command1; // OK
    QCheckBox* Check4;   // ask to save on close: never reachable

    void Form_Load();
    void Check5_Click();
    void Command1_Click();

    // The number a list shows ("5" gives 5).
    static int listNumber(const QComboBox* list);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> setMRUlimit_;
};

} // namespace zuvov
