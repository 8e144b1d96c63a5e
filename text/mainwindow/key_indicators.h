#pragma once
// Caps Lock and Num Lock as the keyboard's indicators show them, read from
// the X server (XKB). Unknown where there is no X display.

#include <functional>
#include <optional>

namespace textorvane {

struct KeyIndicators {
    std::optional<bool> caps;
    std::optional<bool> num;
};

using KeyIndicatorSource = std::function<KeyIndicators()>;

// The X server's indicators (one connection, opened on first use).
KeyIndicators readKeyIndicators();

} // namespace textorvane
