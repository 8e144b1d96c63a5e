#pragma once
// XTab: the tweak window's tab control. A white strip of tabs along the top
// (the active one white, the others shaded from white to RGB(240, 240, 234),
// captions in "MS Sans Serif" 8.25, bold on the active tab), an outer border
// in RGB(145, 156, 155), and one page per tab of which only the selected one
// is shown. Children of a page are placed in the control's own coordinates,
// the strip included.

#include <QList>
#include <QRect>
#include <QWidget>

namespace zuruv {

class XTab : public QWidget {
    Q_OBJECT
public:
    XTab(const QStringList& captions, QWidget* parent = nullptr);

    // The strip's height in pixels.
    static constexpr int kStripHeight = 20;

    int count() const { return static_cast<int>(pages_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int i);
    QWidget* page(int i) const { return pages_.value(i); }
    QString caption(int i) const { return captions_.value(i); }
    void setTabEnabled(int i, bool on);
    bool isTabEnabled(int i) const { return enabled_.value(i, false); }
    // The tab's rectangle in the strip, pixels.
    QRect tabRect(int i) const;

    // Puts `w` (a child of page i) at twips (x, y) of the control.
    void place(int i, QWidget* w, int xTwips, int yTwips, int wTwips, int hTwips);

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QStringList captions_;
    QList<QWidget*> pages_;
    QList<bool> enabled_;
    int current_ = 0;
};

} // namespace zuruv
