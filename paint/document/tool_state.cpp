/*
 * Holds the single shared state, built on first use.
 */
#include "document/tool_state.h"

namespace zuvov {

ToolState& toolState()
{
    static ToolState state;
    return state;
}

void resetToolState() { toolState() = ToolState{}; }

} // namespace zuvov
