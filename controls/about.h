#pragma once
// frmAbout: the About box of each program of the suite. Shown modeless;
// showing it again while it is open brings it forward; OK or the close box
// destroys it, and the next About command makes a new one.

#include "xpbs.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class QLabel;

namespace orv {

enum class Program { Paint, Text, Audio, Tweak, Launcher };

// Places and texts of one program's box; rectangles in twips (left, top,
// width, height), the window's size as its client area.
struct AboutLayout {
    QString title;
    QString description;   // as the label holds it ("&&" for one "&")
    QSize window;
    QRect icon, titleLabel, descriptionLabel, okButton;
    QString okName;        // the OK button's instance name
    bool backColorE0 = false; // back colour &HE0E0E0 (audio and tweak program)
    bool dialogBorder = true; // fixed dialog border (else fixed single)
    bool inTaskBar = true;
};
const AboutLayout& aboutLayout(Program p);

// The program's icon (drawn here) and the shared dialog background.
QImage programIcon(Program p, int size = 32);
QImage dialogBackground(QSize size);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Program p, QWidget* parent = nullptr);
    ~frmAbout() override;

    // The About command: shows the program's box modeless, making it if
    // there is none, and brings it forward.
    static frmAbout* showAbout(Program p, QWidget* parent = nullptr);
    // The box if it exists; with `createHidden`, one is made (hidden) when
    // there is none: the owner window the paint program and the text
    // editor give the shell.
    static frmAbout* instance(Program p, bool createHidden = false, QWidget* parent = nullptr);

    Program program() const { return program_; }
    XpBs* okButton() const { return ok_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    QLabel* iconBox() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Program program_;
    QImage background_;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    XpBs* ok_ = nullptr;
};

} // namespace orv
