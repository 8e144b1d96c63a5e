/*
 * Builds a fixed-size, read-only window that explains one of two opposite logon-style tweaks. The
 * number given to the constructor selects the object name, the height and the list of texts; each
 * text becomes a word-wrapped label in a vertical layout. The labels sit over a background picture
 * that is drawn once at construction and copied on each repaint. The window deletes itself when
 * closed.
 */
#include "tweaks/info_forms.h"

#include "about.h"
#include "fonts.h"
#include "tweaks/pictures.h"
#include "tweaks/tweak_table.h"
#include "units/units.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zuruv {

// Only 2 is tested for, so any other number gives the second list. The first entry is the heading
// and the rest are bullet lines; the constructor relies on that order when it picks fonts.
QStringList InfoForm::texts(int which)
{
    if (which == 2)
        return {
            QStringLiteral("This is important information about the \"Change Normal XP style to Classic style\" tweak! This is what it does:"),
            QStringLiteral("* It removes \"Log Off\" from the Start menu"),
            QStringLiteral("* It changes \"Turn Off Computer\" to \"Shut Down...\""),
            QStringLiteral("* If you click Shut Down... you have everything in one window:      Hibernate, Log off, Shut down, Stand by, Restart"),
            QStringLiteral("* You can't use the Welcome Screen anymore and you cannot       Switch Users anymore"),
            QStringLiteral("* If you press CTRL-ALT-DEL, it will give a screen with the              following buttons: Lock Computer, Log Off..., Shut Down...,          Change Password..., Task Manager, Cancel"),
        };
    return {
        QStringLiteral("This is important information about the \"Change Classic style to Normal XP style\" tweak! This is what it does:"),
        QStringLiteral("* It add's \"Log Off\" to the Start menu"),
        QStringLiteral("* It changes \"Shut Down...\" to \"Turn Off Computer\""),
        QStringLiteral("* You can use the Welcome Screen and you can Switch Users"),
        QStringLiteral("* If you press CTRL-ALT-DEL, it will show the Task Manager         directly"),
    };
}

InfoForm::InfoForm(int which, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(which == 2 ? QStringLiteral("Form2") : QStringLiteral("Form3"));
    setWindowTitle(kTitle);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Tweak)));
    setAttribute(Qt::WA_DeleteOnClose);
    // The outer sizes less a fixed single frame (90 across, 390 down).
    const QSize outer = which == 2 ? QSize(6285, 3570) : QSize(6285, 2445);
    // For 2 this leaves 6195 by 3180 twips, otherwise 6195 by 2055. The height is fixed, so longer
    // texts may need a larger outer size.
    setFixedSize(orv::units::twipsToPixels(outer - QSize(90, 390)));
    background_ = windowBackground(size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    const QStringList lines = texts(which);
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], this);
        // Keeps Qt from guessing a format, so the texts appear literally, quotes and asterisks
        // included.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(i == 0 ? orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25)
                              : orv::classicFont(QStringLiteral("Arial"), 9.75, true));
        layout->addWidget(label);
        labels_.append(label);
    }
    // Takes up the spare height, which keeps the labels together at the top instead of spread over
    // the window.
    layout->addStretch(1);
}

void InfoForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

} // namespace zuruv
