#pragma once
// The base of the paint program's dialogs: a fixed-size modal dialog titled
// with the program's title, its client area given in twips, painted with
// the suite's dialog background, with helpers that place controls in twips
// the way the dialogs' tables give them. Labels, frames and option buttons
// on it carry the back colour &H00FAF6EF. Enter clicks the dialog's OK
// button; Escape closes it as its close box does (closeEvent runs).

#include "color/color.h"
#include "xpbs.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QGroupBox;
class QRadioButton;

namespace orv {

class Check;

class ImageDialog : public QDialog {
    Q_OBJECT
public:
    // The back colour of labels, frames and option buttons on the background.
    static constexpr OleColor kControlBack = 0x00FAF6EFu;

    // `clientTwips` is the client area (width, height) in twips.
    ImageDialog(const QString& title, QSize clientTwips, QWidget* parent = nullptr);

    // The button Enter clicks (none: Enter does nothing).
    void setOkButton(XpBs* ok) { ok_ = ok; }
    XpBs* okButton() const { return ok_; }

    const QImage& background() const { return background_; }

    // Places a widget by its twips (left, top, width, height).
    static void place(QWidget* w, int left, int top, int width, int height);

protected:
    QLabel* addLabel(const QString& name, const QString& text, int left, int top, int width, int height,
                     bool bold = false);
    // An XpBs in button style 3 that draws over the background.
    XpBs* addButton(const QString& name, const QString& caption, int left, int top, int width, int height);
    Check* addCheck(const QString& name, const QString& caption, int left, int top, int width, int height);
    QRadioButton* addOption(const QString& name, const QString& caption, int left, int top, int width,
                            int height);
    QGroupBox* addFrame(const QString& name, const QString& caption, int left, int top, int width, int height);
    // Gives a control the dialog's control back colour.
    static void controlBack(QWidget* w);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage background_;
    XpBs* ok_ = nullptr;
};

} // namespace orv
