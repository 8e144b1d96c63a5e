/*
 * Runs a find, replace and go-to window with three panes under one tab bar, working on the text of
 * the host's active box. The constructor builds the panes from a table, and a change of tab shows
 * one pane and hides the others. Each pane's button passes its text and case choice to a shared
 * search, which reports a failed lookup itself, so the handlers just stop on a negative result.
 * The active box is asked for anew on each click, and no match position is kept between clicks.
 */
#include "frm_find_replace_goto.h"

#include "classes/cls_os.h"

#include "fonts.h"
#include "xpbs.h"

#include "color/color.h"
#include "forms/ui_services.h"
#include "mainwindow/editor_host.h"
#include "richtext/rich_text_box.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

#include <vector>

namespace textorvane {

frmFindReplaceGoto::frmFindReplaceGoto(EditorHost& host, QWidget* owner)
    : ToolWindowBase(4905, 2985, owner), host_(host)
{
    setFont(orv::classicFont(QStringLiteral("Tahoma"), 8.25));

    TabStrip1 = new QTabBar(this);
    for (const char* t : {"Find", "Replace", "Go to"})
        TabStrip1->addTab(QLatin1String(t));
    TabStrip1->setGeometry(twipsRect(-8, 0, 4935, 320));
    TabStrip1->setFocusPolicy(Qt::NoFocus);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and the handler needs panes and boxes that don't exist yet.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });

    // Every pane is white on XP and button face elsewhere.
    const clsOS os;
    const QColor back = os.OS_Name == QLatin1String("Windows XP")
                            ? QColor(Qt::white)
                            : orv::toQColor(orv::systemColor(orv::syscolor::ButtonFace));
    struct Pane {
        QStringList labels;
        std::vector<int> boxTops;
        int checkTop;
        const char* button;
    };
    const Pane panes[] = {
        {{"Find:"}, {360}, 840, "Find"},
        {{"Find:", "Replace with:"}, {360, 960}, 1320, "Replace"},
        {{"Go to:"}, {360}, 840, "Go to"},
    };
    // Collects the boxes in pane order. The panes hold 1, 2 and 1 of them, so index 0 is Find, 1
    // and 2 belong to Replace and 3 is Go to; a new entry in the table shifts the indices used
    // below.
    std::vector<QLineEdit*> boxes;
    std::array<QPushButton*, 3> buttons{};
    std::array<QCheckBox*, 3> checks{};
    for (int k = 0; k < 3; ++k) {
        QWidget* pane = new QWidget(this);
        pane->setGeometry(twipsRect(0, 320, 4910, 2085));
        pane->setAutoFillBackground(true);
        QPalette p = pane->palette();
        p.setColor(QPalette::Window, back);
        pane->setPalette(p);
        Tabsa[k] = pane;
        for (int l = 0; l < panes[k].labels.size(); ++l) {
            // Labels are 240 high and sit 240 above their box: 120 for the box at 360, 720 for the
            // one at 960.
            auto* label = new QLabel(panes[k].labels[l], pane);
            label->setGeometry(twipsRect(120, l == 0 ? 120 : 720, 2535, 240));
        }
        for (int top : panes[k].boxTops) {
            auto* box = new QLineEdit(pane);
            box->setGeometry(twipsRect(120, top, 2535, 315));
            boxes.push_back(box);
        }
        buttons[k] = new QPushButton(QLatin1String(panes[k].button), pane);
        buttons[k]->setGeometry(twipsRect(2760, 360, 1215, 375));
        checks[k] = new QCheckBox(QStringLiteral("Match case"), pane);
        checks[k]->setGeometry(twipsRect(120, panes[k].checkTop, 2535, 255));
        checks[k]->setAutoFillBackground(true);
        checks[k]->setPalette(p);
    }
    txtFind = boxes[0];
    txtReplace = boxes[1];
    txtReplace2 = boxes[2];
    txtGoto = boxes[3];
    cmdFind = buttons[0];
    cmdReplace = buttons[1];
    cmdGoTo = buttons[2];
    chkCase = checks[0];
    chkCase2 = checks[1];
    chkCase3 = checks[2];
    connect(cmdFind, &QPushButton::clicked, this, &frmFindReplaceGoto::cmdFind_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFindReplaceGoto::cmdReplace_Click);
    connect(cmdGoTo, &QPushButton::clicked, this, &frmFindReplaceGoto::cmdGoTo_Click);

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(twipsRect(0, 2400, 4920, 30));
    cmdOK = new orv::XpBs(this, QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("Close"));
    cmdOK->setGeometry(twipsRect(3240, 2520, 1575, 375));
    connect(cmdOK, &orv::XpBs::Click, this, &QWidget::close);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmFindReplaceGoto::TabStrip1_Click()
{
    const QString caption = TabStrip1->tabText(TabStrip1->currentIndex());
    static const QStringList captions = {"Find", "Replace", "Go to"};
    // The position in this list doubles as the index into Tabsa, so captions and order must match
    // the tabs added in the constructor. An unknown caption gives -1 and leaves the panes as they
    // are.
    const int shown = static_cast<int>(captions.indexOf(caption));
    if (shown < 0)
        return;
    for (int k = 0; k < 3; ++k)
        Tabsa[k]->setVisible(k == shown);
    QLineEdit* box = shown == 0 ? txtFind : shown == 1 ? txtReplace : txtGoto;
    box->setFocus();
}

void frmFindReplaceGoto::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab go from tab to tab.
    if (event->modifiers() & Qt::ControlModifier &&
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Qt usually reports Shift+Tab as Key_Backtab, so either that key or a held Shift means
        // backwards.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const int n = TabStrip1->count();
        // Going back adds n - 1 so the sum never turns negative: with three tabs, 0 goes to (0 +
        // 2) % 3 = 2, and forward from 2 goes to 0. The index change then triggers
        // TabStrip1_Click.
        TabStrip1->setCurrentIndex((TabStrip1->currentIndex() + (back ? n - 1 : 1)) % n);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}


// Returns the offset of the first match counted from the start of the text, or -1 when there is no
// active box or no match. Only the second case shows a message.
int frmFindReplaceGoto::search(const QString& text, bool matchCase)
{
    orv::richtext::RichTextBox* box = host_.activeBox();
    if (!box)
        return -1;
    const QString all = box->Text();
    // An empty search text matches at 0 in a non-empty document, so callers can get a valid offset
    // for it.
    const qsizetype at = all.isEmpty() ? -1 : all.indexOf(text, 0, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0) {
        orv::forms::msgBox(text + QStringLiteral(" was not found anymore."), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Information, QStringLiteral("Text Orvane 1.3"));
        box->SetFocus();
        return -1;
    }
    return static_cast<int>(at);
}

void frmFindReplaceGoto::cmdFind_Click()
{
    const int at = search(txtFind->text(), chkCase->isChecked());
    if (at < 0)
        return;
    // A non-negative result means search found an active box, so the pointer isn't tested again
    // here.
    orv::richtext::RichTextBox* box = host_.activeBox();
    box->setSelStart(at);
    box->setSelLength(static_cast<int>(txtFind->text().size()));
    box->SetFocus();
}

void frmFindReplaceGoto::cmdReplace_Click()
{
    const QString find = txtReplace->text();
    const int at = search(find, chkCase2->isChecked());
    if (at < 0)
        return;
    orv::richtext::RichTextBox* box = host_.activeBox();
    // An empty search text would match at the same offset forever, since the loop advances by its
    // length.
    if (!find.isEmpty()) {
        const QString all = box->Text();
        const Qt::CaseSensitivity cs = chkCase2->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        std::vector<orv::richtext::TextReplacement> edits;
        // All offsets refer to the unchanged text and are handed over in one ascending list.
        // Stepping by the match length keeps them from overlapping: "aa" in "aaaa" gives 0 and 2,
        // not 1.
        for (qsizetype i = at; i >= 0; i = all.indexOf(find, i + find.size(), cs))
            edits.push_back({static_cast<int>(i), static_cast<int>(find.size()), txtReplace2->text()});
        box->replaceKeepingFormat(std::move(edits));
    }
    box->SetFocus();
}

// Looks the entry up as text, so a typed number is searched for as digits and not taken as a line
// number. The selection start moves to the first match.
void frmFindReplaceGoto::cmdGoTo_Click()
{
    const int at = search(txtGoto->text(), chkCase3->isChecked());
    if (at < 0)
        return;
    orv::richtext::RichTextBox* box = host_.activeBox();
    box->setSelStart(at);
    box->SetFocus();
}

} // namespace textorvane
