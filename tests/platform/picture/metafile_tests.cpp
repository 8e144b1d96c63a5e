// The metafile check before the WMF library: lying headers and damaged
// bitmap records are refused at once, through the picture loader and
// through a rich-text document's picture.

#include "picture/picture.h"
#include "richtext/rtf_reader.h"

#include "damaged_fixtures.h"
#include "picture_fixtures.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orv::picture;

namespace {

QByteArray withColoursUsed(QByteArray dib, quint32 used)
{
    qToLittleEndian<quint32>(used, dib.data() + 32);
    return picfix::wmfWithDib(dib);
}

} // namespace

TEST(MetafileCheck, LyingHeadersAndDamagedBitmapRecordsAreRefusedAtOnce)
{
    QByteArray pastEnd = picfix::wmf(100, 50);
    qToLittleEndian<quint32>(5000, pastEnd.data() + 22 + 18 + 10 + 10); // the brush record's size
    // The library played on for as long as the header's size said (found by
    // the fuzz target: a size of 2 words hung it, one of 2 GB reserved 12 GB).
    QByteArray tinySize = picfix::wmf(100, 50);
    qToLittleEndian<quint32>(2, tinySize.data() + 22 + 6);
    QByteArray hugeSize = picfix::wmf(100, 50);
    qToLittleEndian<quint32>(0x7FFFFFFF, hugeSize.data() + 22 + 6);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"largest record of 4 GB in 24 bytes", picfix::wmfHugeLargestRecord(), "largest record"},
        {"a record past the end", pastEnd, "past the end"},
        {"a size of 4 bytes", tinySize, "a size of 4 bytes"},
        {"a size of 4 GB", hugeSize, "a size of 4294967294 bytes"},
        {"a rectangle become a bitmap record", picfix::wmfWithDibRecord(), "cut short"},
        {"bitmap header of 64 bytes", picfix::wmfWithDib(picfix::dib(64, 2, 2, 1, 24, 16)), "header of 64"},
        {"bitmap of 2 planes", picfix::wmfWithDib(picfix::dib(40, 2, 2, 2, 24, 16)), "2 planes"},
        {"bitmap of 7 bits", picfix::wmfWithDib(picfix::dib(40, 2, 2, 1, 7, 16)), "7 bits"},
        {"bitmap of 40000 x 2", picfix::wmfWithDib(picfix::dib(40, 40000, 2, 1, 24, 16)), "40000 x 2"},
        {"bitmap larger than its record", picfix::wmfWithDib(picfix::dib(40, 100, 100, 1, 24, 16)), "larger than its record"},
        // Found by the picture loader's fuzz target: the library reserved
        // 12 GB for the colour table of a 2 x 2 picture.
        {"bitmap of 4 billion colours", withColoursUsed(picfix::dib(40, 2, 2, 1, 24, 16), 0xFFFA0000u), "colours"},
        {"palette bitmap of 300 colours", withColoursUsed(picfix::dib(40, 2, 2, 1, 8, 8), 300), "300 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        QString error;
        EXPECT_FALSE(validateWmf(c.bytes, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        error.clear();
        EXPECT_TRUE(loadPictureData(c.bytes, &error).isNull());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_LT(clock.elapsed(), 5000);
    }
    EXPECT_EQ(picfix::wmfHugeLargestRecord().size(), 24);

    // Sound bitmap records, with and without a colour table, still draw.
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const qint64 stride = ((2 * bits + 31) / 32) * 4;
        const QByteArray good = picfix::wmfWithDib(picfix::dib(40, 2, 2, 1, bits, stride * 2));
        QString error;
        EXPECT_TRUE(validateWmf(good, &error)) << error.toStdString();
        EXPECT_EQ(loadPictureData(good, &error).size(), QSize(100, 50)) << error.toStdString();
    }
}

TEST(MetafileCheck, ADamagedMetafileInARichTextDocumentDropsOnlyThePicture)
{
    // The reader used to hang in the metafile library on this picture.
    const QByteArray wmf = picfix::wmfWithDibRecord();
    // A rich-text \wmetafile picture is the metafile without its placeable header.
    const QByteArray rtf = "{\\rtf1\\ansi before {\\pict\\wmetafile8\\picw2646\\pich1323 " + wmf.mid(22).toHex()
                           + "} after\\par}";
    QElapsedTimer clock;
    clock.start();
    QTextDocument doc;
    const orv::richtext::RtfReadResult r = orv::richtext::readRtf(rtf, doc);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pictures, 0);
    EXPECT_EQ(r.droppedPictures, 1);
    EXPECT_TRUE(doc.toPlainText().contains("before")) << doc.toPlainText().toStdString();
    EXPECT_TRUE(doc.toPlainText().contains("after"));
}

TEST(MetafileCheck, EmfHeadersAndRecordsAreCheckedToo)
{
    // A description placed outside the header was read wherever it pointed
    // (found by the picture loader's fuzz target): it is left out.
    for (auto [count, offset] : {std::pair{0u, 178u}, std::pair{40u, 88u}, std::pair{2u, 0xFFFFFFF0u}}) {
        SCOPED_TRACE(offset);
        QByteArray emf = picfix::emf(100, 50);
        qToLittleEndian<quint32>(count, emf.data() + 60);
        qToLittleEndian<quint32>(offset, emf.data() + 64);
        QString error;
        const QImage img = loadPictureData(emf, &error);
        ASSERT_EQ(img.size(), QSize(100, 50)) << error.toStdString();
        EXPECT_EQ(img.pixel(20, 25), qRgb(255, 0, 0));
    }
    QByteArray pastEnd = picfix::emf(100, 50);
    qToLittleEndian<quint32>(4000, pastEnd.data() + 88 + 4); // the first record's size
    QString error;
    EXPECT_TRUE(loadPictureData(pastEnd, &error).isNull());
    EXPECT_TRUE(error.contains("past the end")) << error.toStdString();
}
