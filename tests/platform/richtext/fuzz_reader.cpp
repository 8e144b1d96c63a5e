// libFuzzer target for the RTF reader: any bytes must read without a
// crash, a leak or an overrun, and what the writer makes of the result
// must read back to the same plain text.

#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"
#include "richtext/text_map.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Most inputs should get past the header check.
    if (!orv::richtext::looksLikeRtf(bytes))
        bytes.prepend("{\\rtf1 ");
    QTextDocument first;
    if (!orv::richtext::readRtf(bytes, first).ok)
        return 0;
    const QByteArray written = orv::richtext::writeRtf(first);
    for (char c : written)
        if (static_cast<unsigned char>(c) >= 0x80)
            std::abort();
    QTextDocument second;
    if (!orv::richtext::readRtf(written, second).ok)
        std::abort();
    if (orv::richtext::plainText(first) != orv::richtext::plainText(second))
        std::abort();
    return 0;
}
