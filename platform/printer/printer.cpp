/*
 * Wraps a QPrinter so that paper and printable area read in twips, and picks the printer a run
 * uses. The factories build a Printer around a device, or around null for no printer, and the
 * getters then answer 0 and the setters do nothing. current() prefers the printer given to
 * setCurrent() and otherwise builds one from the environment and keeps it.
 */
#include "printer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace orv::printer {

namespace {

// Millimetres keep the paper's exact size (points are whole numbers in Qt: A4 would be 11900 twips).
int twips(double mm) { return static_cast<int>(mm * 1440 / 25.4 + 0.5); }

// Borrowed: the printer must outlive its installation, as current() hands out a reference to it.
Printer* installed = nullptr;

} // namespace

Printer::Printer(std::unique_ptr<QPrinter> device) : device_(std::move(device)) {}

// Defined here because QPrinter is only forward-declared in the header, and unique_ptr needs the
// full type to delete it.
Printer::~Printer() = default;

std::unique_ptr<Printer> Printer::systemDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return none();
    return std::make_unique<Printer>(std::make_unique<QPrinter>(info, QPrinter::HighResolution));
}

std::unique_ptr<Printer> Printer::none() { return std::make_unique<Printer>(nullptr); }

std::unique_ptr<Printer> Printer::pdf(const QString& path)
{
    return scripted(QPageSize(QPageSize::A4), 1, QMarginsF(), path);
}

std::unique_ptr<Printer> Printer::scripted(const QPageSize& paper, int orientation, const QMarginsF& margins,
                                           const QString& path)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(path);
    device->setFullPage(false);
    // Margins count in the layout's standard mode, so paintRect() leaves them out and ScaleWidth()
    // comes out smaller than Width().
    device->setPageLayout(QPageLayout(paper, orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      margins, QPageLayout::Point));
    return std::make_unique<Printer>(std::move(device));
}

std::unique_ptr<Printer> Printer::fromEnvironment()
{
    const QString choice = qEnvironmentVariable("ORVANE_PRINTER");
    if (choice.isEmpty())
        return systemDefault();
    // "pdf:out.pdf" writes out.pdf. A bare "pdf:" or an unknown word falls through to no printer,
    // not to the system's default.
    if (choice.startsWith(QLatin1String("pdf:")) && choice.size() > 4)
        return pdf(choice.mid(4));
    return none();
}

int Printer::Orientation() const
{
    if (!device_)
        return 0;
    return device_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void Printer::setOrientation(int orientation)
{
    if (device_ && (orientation == 1 || orientation == 2))
        device_->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// A4 portrait is 210 mm wide: 210 * 1440 / 25.4 = 11905.5, rounded to 11906. Landscape swaps the
// sides, giving 16838.
int Printer::Width() const { return device_ ? twips(device_->pageLayout().fullRect(QPageLayout::Millimeter).width()) : 0; }
int Printer::Height() const { return device_ ? twips(device_->pageLayout().fullRect(QPageLayout::Millimeter).height()) : 0; }
int Printer::ScaleWidth() const { return device_ ? twips(device_->pageLayout().paintRect(QPageLayout::Millimeter).width()) : 0; }
int Printer::ScaleHeight() const { return device_ ? twips(device_->pageLayout().paintRect(QPageLayout::Millimeter).height()) : 0; }

int Printer::Copies() const { return device_ ? device_->copyCount() : 0; }

void Printer::setCopies(int copies)
{
    if (device_ && copies > 0)
        device_->setCopyCount(copies);
}

void Printer::KillDoc()
{
    if (device_ && device_->printerState() == QPrinter::Active)
        device_->abort();
}

void Printer::EndDoc()
{
    // Qt ends a job with the painter that began it; with none active there is nothing to end.
}

Printer& current()
{
    if (installed)
        return *installed;
    // Built on the first call with nothing installed; later changes to the variable have no
    // effect.
    static const std::unique_ptr<Printer> own = Printer::fromEnvironment();
    return *own;
}

void setCurrent(Printer* printer) { installed = printer; }

} // namespace orv::printer
