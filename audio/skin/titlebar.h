#pragma once
// WMTitleBar: the caption strip of a borderless window. One widget holds
// every constituent (icon, caption and its shadow, the three bar pictures,
// the minimise and close buttons); they are windowless, kept as boxes in
// twips and hit-tested front to back. A press of any button on the icon, the
// caption or a bar picture drags the host window (window_mover.h); the
// buttons raise ClickMin / ClickClose.

#include "forms/property_bag.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace orv::skin {

class WMTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit WMTitleBar(QWidget* parent = nullptr);

    // The constituents, front to back.
    enum Part { CaptionLabel, ShadowLabel, IconImage, MinImage, LeftImage, CloseImage, RightImage, MidImage, None };

    QString Caption() const { return caption_; }
    void setCaption(const QString& text);
    bool HasClose() const { return hasClose_; }
    void setHasClose(bool flag);
    bool HasMin() const { return hasMin_; }
    void setHasMin(bool flag);
    QImage Icon() const { return icon_; }
    void setIcon(const QImage& picture); // reports "Ico"
    void SizeIt() { layoutStrip(); }

    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    // Geometry in twips, as laid out last; hidden parts give a null box.
    QRect partTwips(Part p) const;
    bool partVisible(Part p) const;
    // Which look a button shows: 0 normal, 1 hover, 2 pressed.
    int minLook() const { return minLook_; }
    int closeLook() const { return closeLook_; }
    bool overTimerActive() const { return tmrOver_.isActive(); }
    // The constituent under a point of the widget (pixels).
    Part partAt(QPoint pixel) const;
    // The caption's width in twips (the auto-sized label).
    int captionWidthTwips() const;

    // The caption's left for a strip of width w, caption width wc and icon
    // right edge i (twips), halves to even.
    static int captionLeftFor(int mode, int w, int wc, int i);
    // One tick of the hover timer.
    void tmrOverTick();

signals:
    void ClickClose();
    void ClickMin();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void layoutStrip();
    int CaptionLeft(int mode) const;
    bool CursorOverBar() const;
    void DragParent();
    QFont captionFont() const;

    QString caption_;
    bool hasClose_ = true, hasMin_ = true;
    QImage icon_;
    QRect box_[None];
    int minLook_ = 0, closeLook_ = 0;
    Part pressed_ = None;
    QTimer tmrOver_;
};

} // namespace orv::skin
