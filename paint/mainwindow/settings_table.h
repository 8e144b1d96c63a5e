#pragma once
// The paint program's settings keys, their defaults and the two groups the
// main window reads at start-up and writes at shutdown. Every value is text
// under the program title, section "Settings".

#include <QString>

#include <optional>

namespace zuvov::settingkeys {
inline constexpr const char* Rulers = "Rulers";
inline constexpr const char* Toolbar = "Toolbar";
inline constexpr const char* ColorBox = "ColorBox";
inline constexpr const char* SettingsBar = "SettingsBar";
inline constexpr const char* MainLeft = "MainLeft";
inline constexpr const char* MainTop = "MainTop";
inline constexpr const char* MainWidth = "MainWidth";
inline constexpr const char* MainHeight = "MainHeight";
inline constexpr const char* MRUlist = "MRUlist";
inline constexpr const char* Undoredo = "Undoredo";
inline constexpr const char* UndoSteps = "UndoSteps";
inline constexpr const char* SavePrompt = "SavePrompt";
inline constexpr const char* JPGsaveQuality = "JPGsaveQuality";
} // namespace zuvov::settingkeys

namespace zuvov {

// Raw access in the program's section.
QString readSetting(const char* key, const char* defaultValue);
void writeSetting(const char* key, const QString& value);

// A truth value: "True"/"False" or a number (0 is False); anything else
// (a text the program never writes) gives the default.
bool readTruth(const char* key, bool defaultValue);
// The number the text starts with (0 when none), as a 16-bit integer.
int readNumber(const char* key, const char* defaultValue);

// The four View check marks as start-up reads them.
struct ViewSettings {
    bool rulers = false;
    bool toolbar = true;
    bool colorBox = true;
    bool settingsBar = true;
};
ViewSettings readViewSettings();

// The main window's outer place and size in twips.
struct Placement {
    float left = 0, top = 0, width = 0, height = 0;
};

// Shutdown: the four view keys always, the placement only when given (the
// window was not minimised).
void writeShutdownSettings(const ViewSettings& view, const std::optional<Placement>& placement);

// The shortest decimal text that reads back as the same single-precision
// number, without a leading blank ("-60", "15360", "0.5").
QString singleText(float v);

} // namespace zuvov
