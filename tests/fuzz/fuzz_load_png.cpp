// libFuzzer target for LoadPNG: any file gives a true-colour picture within
// the limits, or a refusal with a reason that leaves the picture unchanged;
// where both the fast road and libpng's read a file, their pixels agree.
// Inputs are mostly made PNGs: the signature is put in front when missing.

#include "imagefiles/png_decode.h"
#include "imagefiles/png_file.h"
#include "picture/picture.h"

#include "fuzz_support.h"

#include <cstring>

using fuzzsupport::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::InputFile file;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith(QByteArray(signature, 8)))
        bytes.prepend(signature, 8);
    const QString& path = file.write(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(0xFF102030u);
    const QImage before = picture;
    QString error;
    if (!zuvov::LoadPNG(path, picture, &error)) {
        require(!error.isEmpty(), "a refused PNG comes with a reason");
        require(picture == before, "a refused PNG leaves the picture as it was");
        return 0;
    }
    require(orv::picture::sizeAcceptable(picture.width(), picture.height()), "a loaded PNG is within the limits");
    require(picture.format() == QImage::Format_RGB32, "a loaded PNG is RGB32");
    QImage reference;
    if (zuvov::png::decodeWithLibpng(bytes, reference, &error))
        require(reference == picture, "the fast road and libpng's give the same pixels");
    return 0;
}
