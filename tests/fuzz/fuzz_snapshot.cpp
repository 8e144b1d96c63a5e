// libFuzzer target for the undo-snapshot reader: any file gives an opaque
// RGB32 picture no larger than the file could hold (a snapshot stores four
// bytes a pixel) or the picture loader's limits allow, or a null picture
// and a reason.

#include "document/snapshot_file.h"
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
    static fuzzsupport::InputFile file;
    const QString& path = file.write(data, size);
    QString error;
    const QImage image = zuvov::readSnapshot(path, &error);
    if (image.isNull()) {
        require(!error.isEmpty(), "an unreadable snapshot comes with a reason");
        return 0;
    }
    require(image.format() == QImage::Format_RGB32, "a snapshot reads as RGB32");
    const qint64 pixels = qint64(image.width()) * image.height();
    require(pixels * 4 + 54 <= qint64(size) || orv::picture::sizeAcceptable(image.width(), image.height()),
            "a snapshot is no larger than its file or the loader's limits");
    for (int y = 0; y < image.height(); y += std::max(1, image.height() / 16))
        require(qAlpha(image.pixel(0, y)) == 255, "a snapshot is opaque");
    return 0;
}
