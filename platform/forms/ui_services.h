#pragma once
// The dialogs a program shows the user: message boxes, the open and save
// dialogs, the colour dialog and the font dialog. Programs call them through
// the process-wide current UiServices: the Qt one by default, a scripted one
// in tests (queued answers, every request recorded).

#include "color/color.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

class QPrinter;
class QWidget;

namespace orv::forms {

// ---- program title -------------------------------------------------------
// Message boxes without a title of their own carry the program's title.
void setProgramTitle(const QString& title);
QString programTitle();

// ---- message boxes -------------------------------------------------------
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// Numbered as the Basic button sets.
enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
// Numbered as the Basic answers.
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    QString title;                 // empty: the program's title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 1;         // 1-based position of the default button
};

// The answers a button set offers, in the order of its buttons.
QList<MsgAnswer> answersOf(MsgButtons buttons);
// The answer of closing the box without a button (Escape / close box):
// Cancel where the set has it, else the only answer for OK, else none (0).
int escapeAnswerOf(MsgButtons buttons);

// ---- file dialogs --------------------------------------------------------
// One "label|pattern" pair of a Basic filter string.
struct FileFilter {
    QString label;
    QStringList patterns;          // "*.jpeg;*.jpg;" gives two patterns
};
// "BMP|*.bmp|JPG|*.jpg|" gives two filters; a trailing "|" and empty
// patterns are tolerated; a label without a pattern matches every file.
QList<FileFilter> parseFilter(const QString& basicFilter);
// Qt name filters ("BMP (*.bmp)") for the parsed list, in the same order.
QStringList toQtNameFilters(const QList<FileFilter>& filters);

struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;                 // empty: "Open" or "Save"
    QString filter;                // Basic filter string
    int filterIndex = 1;           // 1-based; out of range selects the first
    QString initialFolder;
    QString fileName;              // preset name (may carry a folder)
    bool multiSelect = false;      // open only
    bool overwritePrompt = false;  // save only
    bool fileMustExist = false;    // open only
};

struct FileDialogResult {
    bool accepted = false;         // false: the user cancelled
    QString fileName;              // the (first) chosen file, full path
    QStringList fileNames;         // every chosen file (multi-select)
    int filterIndex = 1;           // 1-based filter in use when closed
};

// ---- colour and font dialogs ---------------------------------------------
struct ColorRequest {
    bool useInitial = false;       // start at `initial`
    OleColor initial = 0;
    bool preventFullOpen = false;  // no custom-colour part
};

struct FontChoice {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25;            // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    OleColor color = 0;
};

struct FontRequest {
    QString title;                 // empty: "Font"
    FontChoice initial;
    bool effects = true;           // underline, strikethrough and colour offered
};

// The colours the font dialog offers, in order, with their names.
struct NamedColor {
    const char* name;
    OleColor color;
};
QList<NamedColor> fontDialogColors();

struct FontDialogResult {
    bool accepted = false;
    FontChoice font;
};

// ---- printer dialog ------------------------------------------------------
struct PrintRequest {
    QString title;                 // empty: "Print"
    bool allowPageRange = false;   // offer "pages from .. to .."
    bool allowSelection = true;    // offer "selection"
    bool presetSelection = false;  // start with "selection" chosen
};

struct PrintResult {
    bool accepted = false;
    bool selectionOnly = false;    // the range "selection" was chosen
    int fromPage = 0, toPage = 0;  // 0: all pages
};

// ---- the services --------------------------------------------------------
class UiServices {
public:
    virtual ~UiServices() = default;
    virtual MsgAnswer messageBox(const MessageRequest& request) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
    // The chosen colour (0x00BBGGRR), or -1 when the user cancelled.
    virtual std::int32_t colorDialog(const ColorRequest& request) = 0;
    virtual FontDialogResult fontDialog(const FontRequest& request) = 0;
    // Sets up `printer` (which the caller then prints to) on OK.
    virtual PrintResult printerDialog(const PrintRequest& request, QPrinter* printer) = 0;
};

// The real dialogs on Qt Widgets, parented to the active window.
class QtUiServices : public UiServices {
public:
    MsgAnswer messageBox(const MessageRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    std::int32_t colorDialog(const ColorRequest& request) override;
    FontDialogResult fontDialog(const FontRequest& request) override;
    PrintResult printerDialog(const PrintRequest& request, QPrinter* printer) override;
};

// Answers from queues, records every request. An empty queue answers as a
// user who presses Enter (a message box gives its default button's answer)
// and cancels every dialog.
class ScriptedUiServices : public UiServices {
public:
    MsgAnswer messageBox(const MessageRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    std::int32_t colorDialog(const ColorRequest& request) override;
    FontDialogResult fontDialog(const FontRequest& request) override;
    // Leaves the printer as it is.
    PrintResult printerDialog(const PrintRequest& request, QPrinter* printer) override;

    void queueAnswer(MsgAnswer a) { answers.push_back(a); }
    void queueFile(const FileDialogResult& r) { files.push_back(r); }
    // Shortcut: accept `fileName` with filter `filterIndex`.
    void queueFile(const QString& fileName, int filterIndex = 1);
    void queueCancelFile() { files.push_back(FileDialogResult{}); }
    void queueColor(std::int32_t c) { colors.push_back(c); }
    void queueFont(const FontDialogResult& r) { fonts.push_back(r); }
    void queuePrint(const PrintResult& r) { prints.push_back(r); }

    std::deque<MsgAnswer> answers;
    std::deque<FileDialogResult> files;
    std::deque<std::int32_t> colors;
    std::deque<FontDialogResult> fonts;
    std::deque<PrintResult> prints;

    // Every request as it was made; message titles as shown (an empty
    // title already replaced by the program's title).
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<ColorRequest> colorRequests;
    std::vector<FontRequest> fontRequests;
    std::vector<PrintRequest> printRequests;
};

// The process-wide services. Without an installed one, a QtUiServices.
UiServices& ui();
// Installs `services` (not owned; nullptr goes back to the Qt one).
void setUiServices(UiServices* services);

// Installs services for a scope and puts the previous ones back.
class ScopedUiServices {
public:
    explicit ScopedUiServices(UiServices* services);
    ~ScopedUiServices();
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices* previous_;
};

// Short forms through ui().
MsgAnswer msgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const QString& title = {});
// The colour dialog with the given request; -1 on cancel.
std::int32_t pickColor(const ColorRequest& request = {});

} // namespace orv::forms
