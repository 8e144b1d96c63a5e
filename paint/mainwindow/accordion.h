#pragma once
// The tool panel's accordion: five sections stacked under each other, each
// either closed (its head only, 300 twips) or open at its own height.
// Plain numbers in twips, so the layout can be checked without a window.

#include <array>

namespace zuvov {

struct Accordion {
    static constexpr int kSections = 5;
    static constexpr int kClosed = 300;
    static constexpr int kFirstTop = 310;
    static constexpr std::array<int, kSections> kOpenHeight{2100, 2150, 1000, 2500, 780};

    std::array<int, kSections> top{};
    std::array<int, kSections> height{};

    Accordion();
    bool isOpen(int i) const { return height[i] > kClosed; }
    int bottom() const { return top[4] + height[4]; }
    void restack();

    // A click on section i's head with the panel `panelHeight` high; returns
    // the tool the click selects (`curTool` when it selects none).
    int click(int i, int panelHeight, int curTool);
};

} // namespace zuvov
