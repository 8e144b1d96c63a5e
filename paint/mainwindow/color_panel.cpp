#include "mainwindow/color_panel.h"
#include "mainwindow/title_strip.h"

#include "document/hsl.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "fonts.h"
#include "forms/picture_box.h"
#include "units/units.h"
#include "xpbs.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

namespace zuvov {

namespace {

int px(double twips) { return orv::units::twipsToPixelsX(twips); }
int py(double twips) { return orv::units::twipsToPixelsY(twips); }

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString HexText(orv::OleColor c)
{
    return QStringLiteral("HEX:#") + hex2(orv::redOf(c)) + hex2(orv::greenOf(c)) + hex2(orv::blueOf(c));
}

QString RGBText(orv::OleColor c)
{
    using orv::basic::Str;
    return QStringLiteral("RGB:") + Str(orv::redOf(c)) + QLatin1Char(',') + Str(orv::greenOf(c)) + QLatin1Char(',') +
           Str(orv::blueOf(c));
}

QString LongText(orv::OleColor c) { return QStringLiteral("LONG:") + orv::basic::Str(static_cast<long long>(c)); }

QString colorLabelText(orv::OleColor c, bool labelHex, bool labelRGB, bool labelLong)
{
    if (labelHex)
        return HexText(c);
    if (labelRGB)
        return RGBText(c);
    if (labelLong)
        return LongText(c);
    return QString();
}

ColorPanel::ColorPanel(QWidget* parent) : QWidget(parent)
{
    const TitleStrip title = makePanel(this, QStringLiteral("ColTB"), 2010, 1770, QStringLiteral("Command2"));
    Picture1 = title.strip;
    Command2 = title.close;
    connect(Command2, &orv::XpBs::Click, this, &ColorPanel::closeClicked);

    Pb = new QProgressBar(this);
    Pb->setGeometry(0, py(285), px(2015), py(285));
    Pb->setTextVisible(false);
    Pb->setValue(0);

    ColorBox = new QWidget(this);
    ColorBox->setGeometry(px(120), py(1800), 139, 417);
    lblColor = new QLabel(ColorBox);
    lblColor->setGeometry(0, 0, 113, 17);
    lblColor->setAttribute(Qt::WA_TranslucentBackground);
    Picture6 = new orv::forms::PictureBox(ColorBox);
    Picture6->setBackColor(0xFFFFFF);
    Picture6->setGeometry(96, 16, 17, 84);
    TheColor = new orv::forms::PictureBox(ColorBox);
    TheColor->setGeometry(0, 104, 81, 17);
    LblCurCol = new QLabel(QStringLiteral("CURRENT"), TheColor);
    LblCurCol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblCurCol->setFont(orv::classicFont(QStringLiteral("Small Fonts"), 6, true));
    LblCurCol->setGeometry(0, py(10), 81, 17 - py(10));
    LblCurCol->setAttribute(Qt::WA_TranslucentBackground);
    LblCurCol->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture4 = new orv::forms::PictureBox(ColorBox);
    Picture4->setBackColor(0xFFFFFF);
    Picture4->setGeometry(80, 104, 17, 17);
    Picture5 = new orv::forms::PictureBox(ColorBox);
    Picture5->setBackColor(0x000000);
    Picture5->setGeometry(96, 104, 17, 17);
    Picture4->installEventFilter(this);
    Picture5->installEventFilter(this);
}

orv::OleColor ColorPanel::currentColor() const { return TheColor->backColor(); }

void ColorPanel::setCurrentColor(orv::OleColor c)
{
    TheColor->setBackColor(c);
    // The frame around the box is drawn over the colour.
    QPainter p(&TheColor->image());
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, TheColor->width() - 1, TheColor->height() - 1);
    p.end();
    TheColor->refresh();
    QPalette pal = LblCurCol->palette();
    pal.setColor(QPalette::WindowText, orv::toQColor(ContrastColor(c)));
    LblCurCol->setPalette(pal);
    LblCurCol->update();
    txtRGB(c);
    showLabel(c);
}

void ColorPanel::ChangeColor(orv::OleColor c)
{
    Picture6->setBackColor(c);
    showLabel(Picture6->backColor());
}

void ColorPanel::showLabel(orv::OleColor c)
{
    const ToolState& ts = toolState();
    lblColor->setText(colorLabelText(orv::translateColor(c), ts.LabelHex, ts.LabelRGB, ts.LabelLong));
}

void ColorPanel::txtRGB(orv::OleColor c)
{
    const orv::OleColor real = orv::translateColor(c);
    entryRed = orv::redOf(real);
    entryGreen = orv::greenOf(real);
    entryBlue = orv::blueOf(real);
}

void ColorPanel::printTitle() { zuvov::printTitle(Picture1, QStringLiteral("Color box")); }

bool ColorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* box = qobject_cast<orv::forms::PictureBox*>(watched);
        if (box && (box == Picture4 || box == Picture5) && box->rect().contains(me->position().toPoint()))
            setCurrentColor(box->backColor());
    } else if (event->type() == QEvent::Enter && (watched == Picture4 || watched == Picture5)) {
        Picture6->setBackColor(currentColor());
        showLabel(currentColor());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zuvov
