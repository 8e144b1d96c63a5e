/*
 * Holds the registered ImageOperations pointer and drives a QProgressBar from float values; setMax
 * and setValue store theirs and have show apply both, so either may come first.
 */
#include "mainwindow/image_operations.h"

#include "basic/basic.h"

#include <QProgressBar>

#include <algorithm>

namespace zuvov {

namespace {
ImageOperations* registered = nullptr;
}

ImageOperations* imageOperations() { return registered; }
void setImageOperations(ImageOperations* operations) { registered = operations; }

void WidgetProgressBar::setMax(float max)
{
    max_ = max;
    show();
}

void WidgetProgressBar::setValue(float value)
{
    value_ = value;
    show();
}

bool WidgetProgressBar::Visible() const { return bar_ && bar_->isVisibleTo(bar_->parentWidget()); }

void WidgetProgressBar::setVisible(bool visible)
{
    if (bar_)
        bar_->setVisible(visible);
}

void WidgetProgressBar::show()
{
    if (!bar_)
        return;
    // Rounds halves to the even number, so 2.5 shows as 2 and 3.5 as 4, and keeps the value
    // between 0 and the maximum.
    const double top = std::max(0.0, orv::basic::roundHalfEven(max_));
    const double at = std::clamp(orv::basic::roundHalfEven(value_), 0.0, top);
    bar_->setRange(0, static_cast<int>(std::min(top, 2147483647.0)));
    bar_->setValue(static_cast<int>(at));
}

} // namespace zuvov
