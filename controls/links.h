#pragma once
// What the push button hands to the platform after a click: its sound file
// and its address. Addresses other than mail go to the hyperlink navigator
// (by default the shell's handler for the address); tests install their own.

#include <QString>

#include <functional>

namespace orv {

// A sound or file name as the properties hold it (".\resources\click.wav"):
// backslashes become the platform's separator, and a relative name is taken
// from the program folder, so a program started from elsewhere finds it.
QString programRelativePath(const QString& name);

// Plays a short wave file asynchronously; silent when it cannot be played.
void playSoundFile(const QString& path);

using Navigator = std::function<void(const QString& url)>;
// Opens `url` through the installed navigator.
void navigateTo(const QString& url);
// Installs a navigator (an empty one goes back to the default).
void setNavigator(Navigator n);

} // namespace orv
