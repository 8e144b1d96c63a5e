/*
 * Lays out a stack of sections: a click toggles one, restack derives each top from the heights
 * above it, and other sections close from the bottom up when the stack outgrows the panel.
 */
#include "mainwindow/accordion.h"

#include "document/tool_state.h"

namespace zuvov {

Accordion::Accordion()
{
    height.fill(kClosed);
    top[0] = kFirstTop;
    restack();
}

void Accordion::restack()
{
    for (int j = 1; j < kSections; ++j)
        top[j] = top[j - 1] + height[j - 1];
}

int Accordion::click(int i, int panelHeight, int curTool)
{
    if (i < 0 || i >= kSections)
        return curTool;
    int selected = curTool;
    if (isOpen(i)) {
        height[i] = kClosed;
    } else {
        height[i] = kOpenHeight[i];
        switch (i) {
        case 0: selected = tool::Pen; break;
        case 1: selected = tool::Shapes; break;
        case 2: selected = curTool == tool::FreeSelect ? tool::FreeSelect : tool::Select; break;
        case 3: selected = tool::ColorShift; break;
        default: break;
        }
    }
    restack();
    // With sections 2 and 3 open the bottom is 4710; if 3 was just clicked in a 4500 panel,
    // closing 2 gives 4010 and the loop stops.
    if (bottom() > panelHeight) {
        for (int j = kSections - 1; j >= 1; --j) {
            if (j == i)
                continue;
            height[j] = kClosed;
            restack();
            if (bottom() < panelHeight)
                break;
        }
    }
    return selected;
}

} // namespace zuvov
