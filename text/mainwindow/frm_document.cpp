/*
 * Wraps one rich-text box in a document window, passes its selection signal on with the window
 * attached, and redoes the layout on each resize.
 */
#include "frm_document.h"

#include "units/units.h"

namespace textorvane {

const QString kTitle = QStringLiteral("Text Orvane 1.3");

frmDocument::frmDocument(QWidget* parent) : QWidget(parent), rtfText(new orv::richtext::RichTextBox(this))
{
    setWindowTitle(kTitle);
    connect(rtfText, &orv::richtext::RichTextBox::SelChange, this, [this] { emit SelChange(this); });
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    using namespace orv::units;
    // The 200 twips are both 100-twip borders: a 3000-twip window gives a 2800-twip box and,
    // before rounding, a right margin of 2400.
    const int width = pixelsToTwipsX(this->width()) - 200;
    const int height = pixelsToTwipsY(this->height()) - 200;
    if (width >= 0 && height >= 0)
        rtfText->setGeometry(twipsToPixelsX(100), twipsToPixelsY(100), twipsToPixelsX(width), twipsToPixelsY(height));
    const int margin = pixelsToTwipsX(rtfText->width()) - 400;
    if (margin >= 0)
        rtfText->setRightMargin(margin);
}

void frmDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

} // namespace textorvane
