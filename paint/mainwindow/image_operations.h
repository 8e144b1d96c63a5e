#pragma once
// The door to the paint program's image operations: the Image menu's items
// and File > Convert hand their clicks to the registered ImageOperations,
// and the shutdown closes the operations' windows through it. Until an
// implementation registers itself the items are present and follow the
// command state, and a click does nothing.

#include "document/main_window_services.h"

#include <QPointer>

#include <QProgressBar>

namespace zuvov {

class frmImage;

// Pb over the colour box's progress bar widget: the single-precision
// numbers are kept, the widget shows them rounded to its whole steps, a
// maximum of 0 or below as an empty bar.
class WidgetProgressBar : public ProgressBar {
public:
    explicit WidgetProgressBar(QProgressBar* bar) : bar_(bar) {}
    float Max() const override { return max_; }
    void setMax(float max) override;
    float Value() const override { return value_; }
    void setValue(float value) override;
    bool Visible() const override;
    void setVisible(bool visible) override;

private:
    void show();
    QPointer<QProgressBar> bar_;
    float max_ = 100, value_ = 0;
};

// The menu commands the operations carry out, on the active image window.
enum class ImageCommand {
    ImageProperties,
    FlipV,
    FlipH,
    Rotate90,
    Rotate180,
    Rotate270,
    Resize,
    AddBorders,
    BorderWiz,
    FiltBrow,
    IncreaseRed,
    IncreaseGreen,
    IncreaseBlue,
    ReduceRed,
    ReduceGreen,
    ReduceBlue,
    Convert,
};

// The operations' windows, in the order the shutdown closes them among the
// main window's own dialogs.
enum class OperationWindow { frmResize, frmFiltBrow, frmAddBord, frmBWiz, frmImgprops, Form2 };

class ImageOperations {
public:
    virtual ~ImageOperations() = default;
    // `active` is the main window's active image window (nullptr for none;
    // Convert works without one).
    virtual void run(ImageCommand command, frmImage* active) = 0;
    // Closes one of its windows when it is open (its own close handling runs).
    virtual void closeWindow(OperationWindow window) = 0;
};

// The registered operations (not owned), or nullptr.
ImageOperations* imageOperations();
void setImageOperations(ImageOperations* operations);

} // namespace zuvov
