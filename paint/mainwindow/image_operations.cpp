#include "mainwindow/image_operations.h"

namespace zuvov {

namespace {
ImageOperations* registered = nullptr;
}

ImageOperations* imageOperations() { return registered; }
void setImageOperations(ImageOperations* operations) { registered = operations; }

} // namespace zuvov
