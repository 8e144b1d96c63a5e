#pragma once
// The seventeen tweaks of the Zuruv window, their messages and file names.

#include <QString>

#include <array>

namespace zuruv {

inline const QString kTitle = QStringLiteral("Zuruv Orvane 1.3");

// What must happen before a change works.
enum class Dot { None, Green, Yellow, Red };

struct TweakRow {
    int control;          // 0: XTab1, 1: XTab2
    int tab;              // the tab of that control
    const char* caption;
    Dot dot;
    const char* stem;     // null: the row opens the IE title dialog
    const char* check;
    const char* zuruv;
    const char* undo;     // null: no Undo button
    int top;              // the row's top on its page, twips
};

const std::array<TweakRow, 17>& tweakTable();

QString zuruvMessage(Dot dot);
QString undoMessage(Dot dot);

// "FOLDER/STEM.reg" and "FOLDER/UNDO - STEM.reg".
QString zuruvFile(const QString& folder, const QString& stem);
QString undoFile(const QString& folder, const QString& stem);

} // namespace zuruv
