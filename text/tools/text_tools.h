#pragma once
// The editor's tool windows, registered with the frame's tool-window registry.

namespace textorvane {

class ToolWindows;

void registerTextTools(ToolWindows& tools);

} // namespace textorvane
