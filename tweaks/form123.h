#pragma once
// Form123: the tweak program's main window. Seventeen tweak rows on the
// seven tabs of two tab controls, each armed by its check box; Zuruv and
// Undo merge the row's tweak file into the registry store; the session
// toolbar refreshes Explorer, logs off, shuts down or restarts, each armed
// by a small check box; the top toolbar opens the store, the help and the
// About box.

#include "registry/registry.h"
#include "tweaks/ice_cream.h"
#include "tweaks/info_forms.h"
#include "tweaks/tweak_table.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace orv {
class XpBs;
}

namespace zuruv {

class XTab;

class Form123 : public QWidget {
    Q_OBJECT
public:
    explicit Form123(orv::registry::Store store = orv::registry::Store::user(), QWidget* parent = nullptr);
    ~Form123() override;

    struct Row {
        const TweakRow* def = nullptr;
        QCheckBox* check = nullptr;
        QLabel* dot = nullptr;       // null: the row has no dot
        orv::XpBs* zuruv = nullptr;
        orv::XpBs* undo = nullptr;   // null: the row has no Undo
    };
    const QList<Row>& rows() const { return rows_; }

    XTab* XTab1() const { return tabs_[0]; }
    XTab* XTab2() const { return tabs_[1]; }
    // The session toolbar in its order: Check21 / vexp, Check20 / afmelden,
    // Check19 / afsluiten, Check18 / opnieuwopstarten.
    QCheckBox* sessionCheck(int i) const { return sessionChecks_.value(i); }
    QToolButton* sessionButton(int i) const { return sessionButtons_.value(i); }
    // The top toolbar: Registry Editor, Help, About.
    QToolButton* toolButton(int i) const { return toolButtons_.value(i); }
    QLabel* File() const { return file_; }
    QLabel* Label2() const { return label2_; }
    InfoForm* form2() const { return form2_; }
    InfoForm* form3() const { return form3_; }
    frmIceCreamParlor* ieTitleDialog() const { return ie_; }

    // Stand-ins for tests: the terminator the Refresh button runs, and what
    // closing the window does after it closed the program's other windows
    // (ends the event loop).
    std::function<void(const QString&)> terminator;
    std::function<void()> onUnload;

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildToolbars();
    void buildRows();
    void armRow(const Row& row);
    void applyTweak(const Row& row, bool undo);
    void refreshExplorer();
    void endSession(int which);
    void registryEditor();
    void showInfo(int which);

    orv::registry::Store store_;
    QImage background_;
    XTab* tabs_[2] = {nullptr, nullptr};
    QList<Row> rows_;
    QList<QCheckBox*> sessionChecks_;
    QList<QToolButton*> sessionButtons_;
    QList<QToolButton*> toolButtons_;
    QLabel* file_ = nullptr;
    QLabel* label2_ = nullptr;
    QPointer<InfoForm> form2_, form3_;
    QPointer<frmIceCreamParlor> ie_;
};

} // namespace zuruv
