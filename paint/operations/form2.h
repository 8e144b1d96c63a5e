#pragma once
// Form2: the image converter of File > Convert. A small file browser (the
// drives, the folders, every file of a folder) with a stretched preview;
// "Convert image" writes the previewed picture under a new name in the
// format it was read in (a GIF, JPEG or PNG as a 24-bit bitmap). Modeless.

#include "controls/image_dialog.h"

#include "picture/picture.h"

#include <QStringList>

class QComboBox;
class QListWidget;
class QLabel;

namespace orv::forms {
class StretchImage;
}

namespace zuvov {

class Form2 : public orv::ImageDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    // The folder the lists show; false (and the lists kept) when it cannot be read.
    bool showFolder(const QString& folder);
    QString folder() const { return folder_; }
    // The full path of file list entry `name`: one separator between them.
    QString fullPath(const QString& name) const;

    void Drive1_Change();
    void Dir1_Change(const QString& folder);
    void File1_Click();
    void File1_DblClick();
    void Command1_Click();
    void clearmemory();

    int loaded = 0;
    // The double-clicked pictures, by path, and their count.
    QStringList sequence;
    float sequenceCount = 0;

    QComboBox* Drive1;
    QListWidget* Dir1;
    QListWidget* File1;
    orv::forms::StretchImage* Image1;
    orv::XpBs* Command1;
    QLabel* Label1;
    QListWidget* List1;

private:
    QString source_;                   // the previewed picture's file
    orv::picture::Kind kind_ = orv::picture::Kind::Unknown;
    QString folder_;
};

// The name the converter writes for a picture of `kind` asked to go to
// `typed`: kept when it has no extension or one of the written format's,
// else given the written format's extension.
QString convertedName(const QString& typed, orv::picture::Kind kind);

} // namespace zuvov
