/*
 * Stores and fetches settings as text, with the program title and one section name as the fixed
 * address. The typed readers and the two groups go through readSetting and writeSetting, so no
 * other function here calls the settings store. Truth values are written with BoolText and read
 * back by readTruth, while window measures are turned into text by singleText.
 */
#include "mainwindow/settings_table.h"

#include "document/main_window_services.h"

#include "basic/basic.h"
#include "settings/settings.h"

#include <charconv>
#include <cmath>

namespace zuvov {

namespace {
const QString kSection = QStringLiteral("Settings");
QString title() { return QString::fromLatin1(kProgramTitle); }
} // namespace

QString readSetting(const char* key, const char* defaultValue)
{
    return orv::settings::GetSetting(title(), kSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

void writeSetting(const char* key, const QString& value)
{
    orv::settings::SaveSetting(title(), kSection, QString::fromLatin1(key), value);
}

// The default is used twice: as text when the store has no value for the key, and as the result
// when the stored text is no truth value.
bool readTruth(const char* key, bool defaultValue)
{
    return orv::basic::TextToBool(readSetting(key, defaultValue ? "True" : "False"), defaultValue);
}

int readNumber(const char* key, const char* defaultValue)
{
    return orv::basic::CInt(orv::basic::Val(readSetting(key, defaultValue)));
}

ViewSettings readViewSettings()
{
    ViewSettings v;
    v.rulers = readTruth(settingkeys::Rulers, false);
    v.toolbar = readTruth(settingkeys::Toolbar, true);
    v.colorBox = readTruth(settingkeys::ColorBox, true);
    v.settingsBar = readTruth(settingkeys::SettingsBar, true);
    return v;
}

void writeShutdownSettings(const ViewSettings& view, const std::optional<Placement>& placement)
{
    using orv::basic::BoolText;
    writeSetting(settingkeys::Rulers, BoolText(view.rulers));
    writeSetting(settingkeys::Toolbar, BoolText(view.toolbar));
    writeSetting(settingkeys::ColorBox, BoolText(view.colorBox));
    writeSetting(settingkeys::SettingsBar, BoolText(view.settingsBar));
    // Without a placement the four Main keys are not written, so this call leaves their stored
    // values alone.
    if (!placement)
        return;
    writeSetting(settingkeys::MainLeft, singleText(placement->left));
    writeSetting(settingkeys::MainTop, singleText(placement->top));
    writeSetting(settingkeys::MainWidth, singleText(placement->width));
    writeSetting(settingkeys::MainHeight, singleText(placement->height));
}

QString singleText(float v)
{
    // std::to_chars would write infinities and NaN as words, so "0" is stored instead.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[64];
    // std::to_chars gives the shortest round-trip form and never a locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // std::to_chars writes no terminating zero, so the length comes from r.ptr. The shortest form
    // of a float is far below 64 characters, so the buffer cannot run out.
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

} // namespace zuvov
