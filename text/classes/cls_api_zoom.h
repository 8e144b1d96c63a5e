#pragma once
// ClsAPIZoom: a zoom for any rich-text box chosen from a combo box's list,
// and the current zoom written into a caption between "<" and ">".

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;

namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class ClsAPIZoom {
public:
    // One of the two help texts (end user or programmer), OK only.
    void about(bool EndUser);
    // Keeps both, fills the combo box with the fourteen zoom levels and
    // selects "100%".
    void AssignControls(orv::richtext::RichTextBox* box, QComboBox* Cmbo);
    // The selected level's zoom on the box.
    void ZoomDo();
    // MainStr with the current zoom between "<" and ">", as a percentage
    // (true) or a ratio (false).
    QString ZoomSlug(const QString& MainStr, bool PercentT_RatioF);

private:
    QString zoomText(bool percent) const;

    QPointer<orv::richtext::RichTextBox> box_;
    QPointer<QComboBox> combo_;
    std::array<std::int32_t, 14> table_{};
};

} // namespace textorvane
