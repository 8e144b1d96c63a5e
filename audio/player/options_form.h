#pragma once
// Form5, the options dialog: block visualisations, block equaliser and
// reverb, lower-quality sound. Save writes its keys into "Settings.ini"
// (other keys stay) and asks for a restart.

#include <QDialog>

namespace orv {
class Check;
class XpBs;
} // namespace orv

namespace orv::player {

class Form1;

class Form5 : public QDialog {
    Q_OBJECT
public:
    explicit Form5(Form1& main);

    void setBoxes(long usebad, long nodsp, long novis);
    // The click of Command1.
    void save();

    Check *useVis, *useDX8, *usebad;
    XpBs* Command1;

private:
    Form1& main_;
};

} // namespace orv::player
