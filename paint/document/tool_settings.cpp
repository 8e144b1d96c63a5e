/*
 * Answers with the installed settings, or with one shared default object when none is installed.
 */
#include "document/tool_settings.h"

namespace zuvov {

namespace {
ToolSettings* installed = nullptr;
}

ToolSettings& toolSettings()
{
    static DefaultToolSettings defaults;
    return installed ? *installed : defaults;
}

void setToolSettings(ToolSettings* settings) { installed = settings; }

} // namespace zuvov
