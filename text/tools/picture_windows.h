#pragma once
// frmImageOpen, the insert-picture window, and Form195, the sticky note.
// Insert puts the chosen picture at the active document's caret in place
// of the selection and leaves the clipboard alone.

#include "tools/tool_window.h"

#include <QImage>

class QLabel;
class QLineEdit;

namespace orv {
class XpBs;
}
namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class EditorHost;

class frmImageOpen : public ToolWindowBase {
    Q_OBJECT
public:
    explicit frmImageOpen(EditorHost& host, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text1;
    orv::XpBs* Command1;
    QLabel* Picture1;
    orv::XpBs* Command2;

    const QImage& picture() const { return picture_; }

    void Command1_Click(); // "..."
    void Command2_Click(); // "Insert"

private:
    EditorHost& host_;
    QImage picture_;
};

// Where the note opens: its design place, moved inside the available area
// where that would leave it (it has no title bar to drag it back by).
QPoint stickyNotePlace(const QRect& available, QSize size);

class Form195 : public QWidget {
    Q_OBJECT
public:
    explicit Form195(QWidget* parent = nullptr);

    QLabel* Label1;
    orv::richtext::RichTextBox* RichTextBox1;
    QLabel* Picture1; // the close picture

    void Picture1_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace textorvane
