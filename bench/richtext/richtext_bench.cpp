// Load and save of generated RTF documents of 1, 2.5 and 5 MB: many
// paragraphs of formatted runs, as a long report would have. The times
// should grow in proportion to the size.

#include "richtext/rich_text_box.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Times the RTF reader, the writer and a file round trip through the box on the same three
// documents, so throughput can be compared across sizes. The text is built once, on first use and
// before a timing loop starts, then shared by reference. Whole paragraphs are added until the
// target is reached, so a document overshoots it by less than one paragraph plus the closing
// brace.
QByteArray generated(qsizetype targetBytes)
{
    QByteArray s = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                   "{\\f2\\fmodern Courier New;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue180;}\r\n";
    s.reserve(targetBytes + 1024);
    int i = 0;
    while (s.size() < targetBytes) {
        s += "\\pard";
        if (i % 7 == 0)
            s += "\\qc";
        // The cycles of 7, 3 and 5 vary alignment, font and size between neighbours: paragraph 7
        // is centred, in font 1 at \fs22, which is 11 points.
        s += "\\plain\\f" + QByteArray::number(i % 3) + "\\fs" + QByteArray::number(20 + i % 5) +
             " Paragraph " + QByteArray::number(i) + " has {\\b bold words} and {\\i\\cf1 red italic ones}, "
             "a caf\\'e9 or two and {\\ul\\cf2 underlined blue text} before it ends.\\par\r\n";
        ++i;
    }
    return s + "}";
}

// All three documents are built on the first call, whichever index is asked for. The index is not
// checked and must be 0, 1 or 2.
const QByteArray& document(int sizeIndex)
{
    static const QByteArray docs[] = {generated(1000000), generated(2500000), generated(5000000)};
    return docs[sizeIndex];
}

void BM_Read(benchmark::State& state)
{
    const QByteArray& rtf = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh document each pass, so its construction and destruction count in the time.
        QTextDocument doc;
        benchmark::DoNotOptimize(orv::richtext::readRtf(rtf, doc).ok);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["MB"] = rtf.size() / 1e6;
}

void BM_Write(benchmark::State& state)
{
    const QByteArray& rtf = document(static_cast<int>(state.range(0)));
    QTextDocument doc;
    orv::richtext::readRtf(rtf, doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(orv::richtext::writeRtf(doc).size());
    // Throughput is counted in bytes of the source RTF, not of the text written.
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["MB"] = rtf.size() / 1e6;
}

// Through the box, files included: what File > Open and File > Save cost.
void BM_BoxLoadSave(benchmark::State& state)
{
    const QByteArray& rtf = document(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.rtf"));
    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    QFile f(in);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    // Closing flushes the buffered bytes, so LoadFile finds the whole document on disk.
    f.close();
    orv::richtext::RichTextBox box;
    for (auto _ : state) {
        box.LoadFile(in);
        benchmark::DoNotOptimize(box.SaveFile(out).ok);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["MB"] = rtf.size() / 1e6;
}

} // namespace

// The range 0 to 2 is the index into docs.
BENCHMARK(BM_Read)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxLoadSave)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
