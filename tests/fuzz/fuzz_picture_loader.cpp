// libFuzzer target for the picture loader by content: any bytes give a
// picture within the limits, in one of the loader's two formats, or no
// picture and a reason.

#include "picture/picture.h"

#include "fuzz_support.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const QImage image = orv::picture::loadPictureData(bytes, &error);
    if (image.isNull()) {
        require(!error.isEmpty(), "a refused picture comes with a reason");
        return 0;
    }
    require(orv::picture::sizeAcceptable(image.width(), image.height()), "a loaded picture is within the limits");
    require(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied,
            "a loaded picture is RGB32 or premultiplied ARGB32");
    return 0;
}
