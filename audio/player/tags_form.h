#pragma once
// Form4, the track tag editor, and its hidden twin playform (never shown;
// its Save hides nothing). LoadTags fills the boxes from a file's ID3v1
// tag; SaveTags re-reads the file named in the file-name box, sets the
// fields from the boxes and writes the tag, reporting a refusal.

#include <QWidget>

class QLineEdit;

namespace orv {
class XpBs;
}

namespace orv::player {

class Form4 : public QWidget {
    Q_OBJECT
public:
    explicit Form4(bool hiddenTwin, QWidget* parent = nullptr);

    void LoadTags(const QString& iFilename);
    // "" when the tag was written; else the refusal (also shown to the user).
    QString SaveTags();

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    XpBs* Command1 = nullptr;

private:
    bool twin_;
};

} // namespace orv::player
