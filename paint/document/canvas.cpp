/*
 * Hands out canvases from one stored factory; a factory that returns null for a window also leads
 * to PointerCanvas.
 */
#include "document/canvas.h"

namespace zuvov {

namespace {
CanvasFactory& factory()
{
    static CanvasFactory f;
    return f;
}
} // namespace

void setCanvasFactory(CanvasFactory f) { factory() = std::move(f); }

std::unique_ptr<Canvas> makeCanvas(frmImage& form)
{
    if (factory())
        if (auto c = factory()(form))
            return c;
    return std::make_unique<PointerCanvas>(form);
}

} // namespace zuvov
