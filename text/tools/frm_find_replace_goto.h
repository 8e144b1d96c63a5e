#pragma once
// frmFindReplaceGoto: the Find, Replace and Go to window, owned by the
// frame. Each button searches the active document's whole Text from its
// first character; Replace puts every occurrence's replacement in at once
// through the format-keeping replace (one undo step, nothing rescanned).

#include "tools/tool_window.h"

#include <array>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace orv {
class XpBs;
}

namespace textorvane {

class EditorHost;

class frmFindReplaceGoto : public ToolWindowBase {
    Q_OBJECT
public:
    explicit frmFindReplaceGoto(EditorHost& host, QWidget* owner = nullptr);

    QTabBar* TabStrip1;
    std::array<QWidget*, 3> Tabsa{};
    QLineEdit *txtFind, *txtReplace, *txtReplace2, *txtGoto;
    QPushButton *cmdFind, *cmdReplace, *cmdGoTo;
    QCheckBox *chkCase, *chkCase2, *chkCase3;
    orv::XpBs* cmdOK;
    QFrame* Line1;

    void TabStrip1_Click();
    void cmdFind_Click();
    void cmdReplace_Click();
    void cmdGoTo_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The first occurrence in the active document's Text, or -1 after the
    // not-found message.
    int search(const QString& text, bool matchCase);

    EditorHost& host_;
};

} // namespace textorvane
