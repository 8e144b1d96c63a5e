/*
 * Reads the Caps Lock and Num Lock indicators over its own X connection, leaving both values empty
 * when there is none.
 */
#include "key_indicators.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace textorvane {

namespace {

Display* display()
{
    // The static keeps a null result too, so a failed open is not retried.
    static Display* d = [] () -> Display* {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
            return nullptr;
        return XOpenDisplay(nullptr);
    }();
    return d;
}

std::optional<bool> indicator(Display* d, const char* name)
{
    // True means look up only: an unknown name gives None, not a new atom.
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(d, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}

} // namespace

KeyIndicators readKeyIndicators()
{
    Display* d = display();
    if (!d)
        return {};
    return {indicator(d, "Caps Lock"), indicator(d, "Num Lock")};
}

} // namespace textorvane
