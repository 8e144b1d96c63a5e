/*
 * Offers a fixed list of zoom levels in a combo box, applies the chosen one to a rich-text box as
 * a fraction, and writes the box's current zoom into a caption. AssignControls comes first,
 * because the other steps work on the controls it keeps. ZoomDo uses the selected row as an index
 * into a table of packed fractions. ZoomSlug asks the box itself, so it also reports a zoom that
 * was set by other means.
 */
#include "cls_api_zoom.h"

#include "basic/basic.h"
#include "forms/ui_services.h"
#include "richtext/rich_text_box.h"

#include <QComboBox>

namespace textorvane {

void ClsAPIZoom::about(bool EndUser)
{
    if (EndUser) {
        orv::forms::msgBox(
            QStringLiteral("Zooming only changes how large you see the document. It does not change the real font "
                           "size, the document does not print enlarged, and the zoom is not saved with the "
                           "document. At a very large zoom you may see only blank space until you scroll to the "
                           "text."),
            orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None, QStringLiteral("Zooming Help"));
        return;
    }
    orv::forms::msgBox(
        QStringLiteral("ClsAPIZoom has four public routines. AssignControls(rich-text box, combo box) fills the "
                       "empty combo box with the zoom levels and selects 100%. ZoomDo, called from the combo box's "
                       "Click, zooms the rich-text box to the selected level. ZoomSlug(caption, percent) writes the "
                       "current zoom into a caption between < and >, as a percentage or as a ratio. about(end user) "
                       "shows these help texts."),
        orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None, QStringLiteral("ClsAPIZoom"));
}

void ClsAPIZoom::AssignControls(orv::richtext::RichTextBox* box, QComboBox* Cmbo)
{
    box_ = box;
    combo_ = Cmbo;
    if (!Cmbo)
        return;
    static const struct { const char* text; int num, den; } levels[] = {
        {"25%", 1, 4},   {"50%", 1, 2},   {"75%", 3, 4},   {"80%", 4, 5},   {"90%", 9, 10},
        {"100%", 1, 1},  {"150%", 3, 2},  {"200%", 2, 1},  {"250%", 5, 2},  {"300%", 3, 1},
        {"350%", 7, 2},  {"400%", 4, 1},  {"450%", 9, 2},  {"500%", 5, 1},
    };
    for (const auto& l : levels) {
        Cmbo->addItem(QLatin1String(l.text));
        // The row where the text landed is also its table slot, so the combo box must be empty
        // beforehand. Each slot packs the numerator above the low 16 bits: 75% is 3 * 65536 + 4 =
        // 196612.
        const int index = Cmbo->count() - 1;
        // Only the first fourteen entries have a place in the table.
        if (index >= 0 && index < static_cast<int>(table_.size()))
            table_[index] = l.num * 65536 + l.den;
    }
    Cmbo->setCurrentIndex(Cmbo->findText(QStringLiteral("100%")));
}

void ClsAPIZoom::ZoomDo()
{
    if (!box_ || !combo_)
        return;
    // With nothing selected the index is -1, which becomes 0 and so applies the first level.
    const int index = qBound(0, combo_->currentIndex(), static_cast<int>(table_.size()) - 1);
    const std::int32_t packed = table_[index];
    // Undoes the packing: 196612 gives 3 and 4. A slot that was never filled holds 0, and the
    // lower bounds turn that into 1:1.
    const int num = qBound(1, packed / 65536, 63);
    const int den = qBound(1, packed & 0x7FFF, 63);
    box_->setZoom(num, den);
}

QString ClsAPIZoom::zoomText(bool percent) const
{
    if (!box_)
        return {};
    int num = 0, den = 0;
    box_->getZoom(num, den);
    // Guards the division below; the empty text tells ZoomSlug that there is no zoom to show.
    if (num <= 0 || den <= 0)
        return {};
    if (percent)
        return orv::basic::NumText(static_cast<double>(num) / den * 100) + QLatin1Char('%');
    return QStringLiteral("%1:%2").arg(num).arg(den);
}

QString ClsAPIZoom::ZoomSlug(const QString& MainStr, bool PercentT_RatioF)
{
    const QString zoom = zoomText(PercentT_RatioF);
    const qsizetype open = MainStr.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = MainStr.indexOf(QLatin1Char('>'), open + 1);
        // Without a closing mark the whole caption follows the inserted zoom.
        const QString after = close >= 0 ? MainStr.mid(close + 1) : MainStr;
        QString out = MainStr.left(open) + QLatin1Char('<') + zoom + QLatin1Char('>') + after;
        // With no zoom to show, the marks stand empty and are taken out, so "Note <100%>" becomes
        // "Note ".
        out.remove(QStringLiteral("<>"));
        return out;
    }
    if (zoom.isEmpty())
        return MainStr;
    return MainStr + QLatin1Char('<') + zoom + QLatin1Char('>');
}

} // namespace textorvane
