#pragma once
// The printer object: the one printer of a run, its paper and printable
// area in twips, orientation, copies and the end of a job, and the QPrinter
// that print dialogs and printing use.
//
// ORVANE_PRINTER picks it for a run: unset, the system's default printer
// (none installed: no printer); "none"; "pdf:PATH", a PDF printer writing
// PATH (A4 portrait, no unprintable margin). Tests install a scripted one.

#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <memory>

class QPrinter;

namespace orv::printer {

// The error a missing printer raises.
constexpr int kNoPrinterError = 482;

class Printer {
public:
    // A printer on `device`; null: no printer installed.
    explicit Printer(std::unique_ptr<QPrinter> device);
    ~Printer();

    // The system's default printer (none when there is none).
    static std::unique_ptr<Printer> systemDefault();
    static std::unique_ptr<Printer> none();
    static std::unique_ptr<Printer> pdf(const QString& path);
    // Paper, orientation and unprintable margins (points) as given; writes a
    // PDF to `path` when something is printed.
    static std::unique_ptr<Printer> scripted(const QPageSize& paper, int orientation, const QMarginsF& margins,
                                             const QString& path);
    // As ORVANE_PRINTER says.
    static std::unique_ptr<Printer> fromEnvironment();

    bool installed() const { return static_cast<bool>(device_); }
    // The device to print on; null without a printer.
    QPrinter* device() const { return device_.get(); }

    // 1 portrait, 2 landscape; other values change nothing. 0 without a printer.
    int Orientation() const;
    void setOrientation(int orientation);
    // Only twips (1) are kept.
    int ScaleMode() const { return 1; }
    void setScaleMode(int) {}
    // The paper, twips, as the orientation turns it.
    int Width() const;
    int Height() const;
    // The printable area, twips.
    int ScaleWidth() const;
    int ScaleHeight() const;
    int Copies() const;
    void setCopies(int copies);
    // Abandons or ends the job in progress; nothing to do when none started.
    void KillDoc();
    void EndDoc();

private:
    std::unique_ptr<QPrinter> device_;
};

// The printer of this run (fromEnvironment() on first use).
Printer& current();
// Installs `printer` (not owned; nullptr goes back to the run's own).
void setCurrent(Printer* printer);

} // namespace orv::printer
