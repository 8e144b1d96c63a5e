/*
 * Puts message, file, colour, font and print dialogs behind one replaceable service pointer, with
 * one implementation on Qt widgets and one that answers from queues. ui() looks up the installed
 * pointer and falls back to a static Qt object; msgBox and pickColor are thin calls through it.
 * Both implementations take titles from titleOf and buttons from answersOf, so a default-button
 * position means the same in either. A filter string passes through parseFilter and
 * toQtNameFilters, whose shared order lets a chosen filter be turned back into a 1-based index.
 */
#include "forms/ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace orv::forms {

namespace {

// A function-local static is built at first use, so code that sets a title during static
// initialisation already finds a constructed string.
QString& titleStore()
{
    static QString title;
    return title;
}

// Returns a reference to the pointer itself, so that setters and scopes assign through it. Null
// means that the Qt services are in use.
UiServices*& installed()
{
    static UiServices* services = nullptr;
    return services;
}

QtUiServices& qtServices()
{
    static QtUiServices services;
    return services;
}

QString titleOf(const MessageRequest& r)
{
    return r.title.isEmpty() ? programTitle() : r.title;
}

QWidget* dialogParent()
{
    // A modal window comes first: a box opened from inside a dialog has to belong to that dialog.
    // With no active window either, the result is null and the new dialog has no parent.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// Checks a 1-based index. Anything out of range becomes 1, not the nearest end: with 3 filters, 3
// stays 3 but 0 and 4 both give 1. An empty list also gives 1, so callers must check for that
// before indexing.
int clampedIndex(int index, qsizetype count)
{
    return (index >= 1 && index <= count) ? index : 1;
}

// The front of a queue of answers, or `fallback` when it is empty.
template <class T>
T takeFront(std::deque<T>& queue, T fallback)
{
    // Calling front() on an empty deque is undefined, so this test has to come first.
    if (queue.empty())
        return fallback;
    // The value is moved out before pop_front() destroys the element it came from.
    T a = std::move(queue.front());
    queue.pop_front();
    return a;
}

// The installed style of the font's family that best matches its weight and
// slant; without one named, Qt's font chooser would start on whatever style
// sorts first (an oblique or an extra-light face).
QString matchingStyle(const QFont& f)
{
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(f.family())) {
        // The slant must match exactly. A family without a style of that slant leaves the result
        // empty.
        if (QFontDatabase::italic(f.family(), style) != f.italic())
            continue;
        const int distance = std::abs(QFontDatabase::weight(f.family(), style) - f.weight());
        // The nearest weight wins, and on a tie the shorter name: at equal distance "Book" (4
        // characters) beats "Condensed Book" (14).
        if (best.isEmpty() || distance < bestDistance
            || (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

void setProgramTitle(const QString& title) { titleStore() = title; }
QString programTitle() { return titleStore(); }

// List positions are what defaultButton counts: for YesNoCancel, position 2 is No.
QList<MsgAnswer> answersOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return {MsgAnswer::OK};
    case MsgButtons::OKCancel: return {MsgAnswer::OK, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    // Reached only by a value outside the enumeration, such as a cast integer. The list must never
    // be empty, since callers take its front or index it with a default of 1.
    return {MsgAnswer::OK};
}

// The result is an int because 0, meaning no escape answer, is not a MsgAnswer. YesNo and
// AbortRetryIgnore give 0.
int escapeAnswerOf(MsgButtons buttons)
{
    const auto answers = answersOf(buttons);
    if (answers.contains(MsgAnswer::Cancel))
        return static_cast<int>(MsgAnswer::Cancel);
    if (answers.size() == 1)
        return static_cast<int>(answers.front());
    return 0;
}

QList<FileFilter> parseFilter(const QString& basicFilter)
{
    QList<FileFilter> out;
    // "BMP|*.bmp|JPG|*.jpg|" splits into five parts, the last one empty and dropped below, which
    // leaves two pairs. "A|" splits into two parts, so its empty part stays as the pattern of A
    // and later becomes "*".
    QStringList parts = basicFilter.split(u'|');
    // "A|*.a|" ends in an empty part: the trailing bar closes the list.
    if (!parts.isEmpty() && parts.back().isEmpty() && parts.size() % 2 == 1)
        parts.removeLast();
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        FileFilter f;
        f.label = parts[i];
        if (i + 1 < parts.size()) {
            for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
                const QString t = p.trimmed();
                if (!t.isEmpty())
                    f.patterns << t;
            }
        }
        if (f.patterns.isEmpty())
            f.patterns << QStringLiteral("*");
        if (f.label.isEmpty() && i + 1 >= parts.size())
            continue; // a lone empty tail is no filter
        out << f;
    }
    return out;
}

// Gives exactly one entry per filter in the same order; fileDialog depends on this to map the
// selected text back to an index.
QStringList toQtNameFilters(const QList<FileFilter>& filters)
{
    QStringList out;
    for (const FileFilter& f : filters) {
        // Qt reads the patterns from the last parenthesised group, so a
        // label that already shows "(*.ovc)" keeps its text.
        QString label = f.label.isEmpty() ? f.patterns.join(u' ') : f.label;
        // A filter without a label shows its patterns twice: "*.a *.b (*.a *.b)".
        out << label + QStringLiteral(" (") + f.patterns.join(u' ') + u')';
    }
    return out;
}

// ---- Qt ------------------------------------------------------------------

MsgAnswer QtUiServices::messageBox(const MessageRequest& r)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOf(r));
    box.setText(r.text);
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    const auto answers = answersOf(r.buttons);
    // Keeps each button with its answer in the order of the set, so the default can be found by
    // position and the clicked button translated back afterwards.
    QList<QPair<QPushButton*, MsgAnswer>> map;
    for (MsgAnswer a : answers) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (a) {
        case MsgAnswer::OK: sb = QMessageBox::Ok; break;
        case MsgAnswer::Cancel: sb = QMessageBox::Cancel; break;
        case MsgAnswer::Abort: sb = QMessageBox::Abort; break;
        case MsgAnswer::Retry: sb = QMessageBox::Retry; break;
        case MsgAnswer::Ignore: sb = QMessageBox::Ignore; break;
        case MsgAnswer::Yes: sb = QMessageBox::Yes; break;
        case MsgAnswer::No: sb = QMessageBox::No; break;
        }
        map.append({box.addButton(sb), a});
    }
    const int def = (r.defaultButton >= 1 && r.defaultButton <= map.size()) ? r.defaultButton : 1;
    box.setDefaultButton(map[def - 1].first);
    const int esc = escapeAnswerOf(r.buttons);
    // An escape value of 0 equals no answer, so this loop then sets no escape button.
    for (const auto& [button, answer] : map)
        if (static_cast<int>(answer) == esc)
            box.setEscapeButton(button);
    box.exec();
    for (const auto& [button, answer] : map)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button where the set has no escape answer.
    return esc ? static_cast<MsgAnswer>(esc) : answers.front();
}

FileDialogResult QtUiServices::fileDialog(const FileDialogRequest& r)
{
    const QList<FileFilter> filters = parseFilter(r.filter);
    const QStringList nameFilters = toQtNameFilters(filters);
    const bool open = r.kind == FileDialogRequest::Open;

    QFileDialog dialog(dialogParent());
    dialog.setWindowTitle(!r.title.isEmpty() ? r.title : open ? QStringLiteral("Open") : QStringLiteral("Save"));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multi-select takes precedence over fileMustExist, and its mode accepts existing files only.
    // Saving uses AnyFile because the name may be new.
    if (open)
        dialog.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles
                                         : r.fileMustExist ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told otherwise, so the request's flag has to be applied in
    // the negative.
    if (!open && !r.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The test also protects the indexing below, because clampedIndex returns 1 even for an empty
    // list.
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters[clampedIndex(r.filterIndex, nameFilters.size()) - 1]);
    }
    // The folder is set before the file name, so a preset name with an absolute folder of its own
    // has the last word.
    if (!r.initialFolder.isEmpty())
        dialog.setDirectory(r.initialFolder);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);

    FileDialogResult result;
    // A cancelled dialog reports the requested filter after clamping: a request for 9 among 2
    // filters comes back as 1.
    result.filterIndex = clampedIndex(r.filterIndex, nameFilters.size());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileNames = dialog.selectedFiles();
    result.fileName = result.fileNames.front();
    // The position in the list is 0-based and the result 1-based. If the text is not found, the
    // clamped request stays.
    const qsizetype chosen = nameFilters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = static_cast<int>(chosen) + 1;
    return result;
}

std::int32_t QtUiServices::colorDialog(const ColorRequest& r)
{
    QColorDialog dialog(dialogParent());
    if (r.useInitial)
        dialog.setCurrentColor(toQColor(r.initial));
    else
        dialog.setCurrentColor(Qt::black);
    // Colours lie between 0 and 0xFFFFFF, so -1 cannot be confused with one, not even with white.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return static_cast<std::int32_t>(fromQColor(dialog.selectedColor()));
}

QList<NamedColor> fontDialogColors()
{
    return {{"Black", RGB(0, 0, 0)},        {"Maroon", RGB(128, 0, 0)},   {"Green", RGB(0, 128, 0)},
            {"Olive", RGB(128, 128, 0)},    {"Navy", RGB(0, 0, 128)},     {"Purple", RGB(128, 0, 128)},
            {"Teal", RGB(0, 128, 128)},     {"Gray", RGB(128, 128, 128)}, {"Silver", RGB(192, 192, 192)},
            {"Red", RGB(255, 0, 0)},        {"Lime", RGB(0, 255, 0)},     {"Yellow", RGB(255, 255, 0)},
            {"Blue", RGB(0, 0, 255)},       {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
            {"White", RGB(255, 255, 255)}};
}

FontDialogResult QtUiServices::fontDialog(const FontRequest& r)
{
    QFont initial(r.initial.name);
    // Qt accepts only positive point sizes; for zero or less the font keeps its default size.
    if (r.initial.size > 0)
        initial.setPointSizeF(r.initial.size);
    initial.setBold(r.initial.bold);
    initial.setItalic(r.initial.italic);
    initial.setUnderline(r.initial.underline);
    initial.setStrikeOut(r.initial.strikethrough);
    // Has to follow setBold and setItalic, because matchingStyle reads the weight and slant from
    // this font.
    initial.setStyleName(matchingStyle(initial));

    // Qt's font chooser, embedded, with a colour list beside its effects.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Font") : r.title);
    // The widgets created with new are children of the stack-allocated dialog, which deletes them
    // when the function returns.
    auto* fonts = new QFontDialog(initial, &dialog);
    // A QFontDialog is a window by default; this flag makes it an ordinary child that the layout
    // can hold. Its own buttons are turned off next, because the outer dialog decides between OK
    // and Cancel.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOption(QFontDialog::NoButtons, true);
    auto* colors = new QComboBox(&dialog);
    colors->setObjectName(QStringLiteral("fontColor"));
    const OleColor start = translateColor(r.initial.color);
    for (const NamedColor& c : fontDialogColors()) {
        QPixmap swatch(16, 12);
        swatch.fill(toQColor(c.color));
        colors->addItem(QIcon(swatch), QString::fromLatin1(c.name), QVariant::fromValue<quint32>(c.color));
    }
    int at = colors->findData(QVariant::fromValue<quint32>(start));
    // A starting colour outside the sixteen listed gets a row of its own, at index 16, so pressing
    // OK without touching the list keeps that colour.
    if (at < 0) {
        QPixmap swatch(16, 12);
        swatch.fill(toQColor(start));
        colors->addItem(QIcon(swatch), QStringLiteral("Custom"), QVariant::fromValue<quint32>(start));
        at = colors->count() - 1;
    }
    colors->setCurrentIndex(at);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Has no parent until addLayout below hands it to the main layout.
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Color:"), &dialog);
    label->setBuddy(colors);
    row->addWidget(label);
    row->addWidget(colors);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    label->setVisible(r.effects);
    colors->setVisible(r.effects);

    FontDialogResult result;
    // Starting from the request means that a cancel returns the caller's font, and that underline,
    // strikethrough and colour survive when effects are off.
    result.font = r.initial;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    // Reads the current font, not the selected one, because the embedded chooser is never accepted
    // itself.
    const QFont f = fonts->currentFont();
    result.accepted = true;
    result.font.name = f.family();
    result.font.size = f.pointSizeF();
    result.font.bold = f.bold();
    result.font.italic = f.italic();
    if (r.effects) {
        result.font.underline = f.underline();
        result.font.strikethrough = f.strikeOut();
        result.font.color = colors->currentData().value<quint32>();
    }
    return result;
}

PrintResult QtUiServices::printerDialog(const PrintRequest& r, QPrinter* printer)
{
    PrintResult result;
    // Without a printer no dialog appears and the result equals a cancel.
    if (!printer)
        return result;
    QPrintDialog dialog(printer, dialogParent());
    dialog.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Print") : r.title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, r.allowPageRange);
    // Presetting the selection range needs the option enabled, so presetSelection turns it on even
    // where allowSelection is false.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, r.allowSelection || r.presetSelection);
    if (r.presetSelection)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.selectionOnly = dialog.printRange() == QAbstractPrintDialog::Selection;
    // Page numbers are copied only for a page range; otherwise both stay 0.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        result.fromPage = dialog.fromPage();
        result.toPage = dialog.toPage();
    }
    return result;
}

// ---- scripted ------------------------------------------------------------

MsgAnswer ScriptedUiServices::messageBox(const MessageRequest& r)
{
    MessageRequest shown = r;
    shown.title = titleOf(r);
    messages.push_back(shown);
    // A queued answer is returned as it stands, without a check against the offered buttons.
    if (!answers.empty())
        return takeFront(answers, MsgAnswer::OK);
    const auto offered = answersOf(r.buttons);
    // Applies the same range rule as the Qt box: YesNo with default 2 answers No, with default 3
    // it answers Yes.
    const int def = (r.defaultButton >= 1 && r.defaultButton <= offered.size()) ? r.defaultButton : 1;
    return offered[def - 1];
}

FileDialogResult ScriptedUiServices::fileDialog(const FileDialogRequest& r)
{
    fileRequests.push_back(r);
    FileDialogResult a = takeFront(files, FileDialogResult{});
    // A queued result may name just one file; the list is filled in so that callers reading either
    // field find it.
    if (a.accepted && a.fileNames.isEmpty() && !a.fileName.isEmpty())
        a.fileNames << a.fileName;
    // A cancel hands back the requested index exactly as given.
    if (!a.accepted)
        a.filterIndex = r.filterIndex;
    return a;
}

void ScriptedUiServices::queueFile(const QString& fileName, int filterIndex)
{
    FileDialogResult r;
    r.accepted = true;
    r.fileName = fileName;
    r.fileNames << fileName;
    r.filterIndex = filterIndex;
    files.push_back(r);
}

std::int32_t ScriptedUiServices::colorDialog(const ColorRequest& r)
{
    colorRequests.push_back(r);
    return takeFront<std::int32_t>(colors, -1);
}

FontDialogResult ScriptedUiServices::fontDialog(const FontRequest& r)
{
    fontRequests.push_back(r);
    // Like the Qt dialog, a cancel from an empty queue carries the requested font.
    FontDialogResult cancelled;
    cancelled.font = r.initial;
    return takeFront(fonts, cancelled);
}

PrintResult ScriptedUiServices::printerDialog(const PrintRequest& r, QPrinter*)
{
    printRequests.push_back(r);
    return takeFront(prints, PrintResult{});
}

// ---- process-wide --------------------------------------------------------

UiServices& ui()
{
    // Looked up on each call, so a newly installed service takes effect with the next dialog.
    if (UiServices* s = installed())
        return *s;
    return qtServices();
}

// Stores just the pointer, so the object must stay alive until another is installed.
void setUiServices(UiServices* services) { installed() = services; }

// The initialiser saves the old pointer before the body overwrites it. Nested scopes must end in
// reverse order, as local variables do, or an outer pointer is restored too early.
ScopedUiServices::ScopedUiServices(UiServices* services)
    : previous_(installed())
{
    installed() = services;
}

ScopedUiServices::~ScopedUiServices() { installed() = previous_; }

MsgAnswer msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title)
{
    MessageRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title;
    return ui().messageBox(r);
}

std::int32_t pickColor(const ColorRequest& request) { return ui().colorDialog(request); }

} // namespace orv::forms
