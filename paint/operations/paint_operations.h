#pragma once
// The paint program's image operations: the Image menu's commands and File
// > Convert, registered with the main window as its ImageOperations.

#include "mainwindow/image_operations.h"

#include <QPointer>

#include <functional>

class QDialog;

namespace zuvov {

class Form2;
class frmAddBord;
class frmBWiz;
class frmImgprops;
class frmResize;
class frmFiltBrow;
class frmImage;

class PaintOperations : public ImageOperations {
public:
    PaintOperations();
    ~PaintOperations() override;

    void run(ImageCommand command, frmImage* active) override;
    void closeWindow(OperationWindow window) override;

    // How the modal dialogs run (tests and the command-line tool answer
    // them); by default they run modally on the screen.
    void setModalRunner(std::function<void(QDialog&)> runner) { modal_ = std::move(runner); }

    // The commands, on one image window.
    void mnuFlip(frmImage& form, bool horizontal);
    void mnuRotate180(frmImage& form);
    void mnuQuarterTurn(frmImage& form, double angle);
    // Mode 0-2 Increase color, 3-5 Reduce color (red, green, blue).
    void mnuColorStep(frmImage& form, int mode);
    void mnuFiltBrow(frmImage& form);
    void mnuBorderWiz(frmImage& form);
    void mnuAddBorders(frmImage& form);
    void mnuResize(frmImage& form);
    void mnuImageProperties(frmImage& form);
    // File > Convert: the converter, modeless; brought forward when open.
    void convert_Click();
    Form2* converter() const;

private:
    void runModal(QDialog& dialog);

    std::function<void(QDialog&)> modal_;
    QPointer<frmFiltBrow> browser_;
    QPointer<frmBWiz> wizard_;
    QPointer<frmAddBord> borders_;
    QPointer<frmResize> resize_;
    QPointer<frmImgprops> properties_;
    QPointer<Form2> converter_;
};

// Centres a dialog on the main window (when it has one).
void centreOnMainWindow(QWidget& dialog);

} // namespace zuvov
