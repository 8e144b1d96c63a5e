/*
 * Holds the fixed data behind the tweak rows and turns it into messages and file paths. Each row
 * carries a dot colour, which states what the user must do before the tweak shows: refresh
 * Explorer, log off, restart or nothing. The two message functions translate that colour into text
 * for applying and undoing, and the two path functions build the matching .reg names from a folder
 * and a row's stem. Nothing here touches the registry or checks that a file exists.
 */
#include "tweaks/tweak_table.h"

namespace zuruv {

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. In each row the first number picks the tab control and the second the page: {1, 2,
// ...} is the Task Manager page of XTab2. The array length is part of the type, so adding a row
// means changing 17 here and in the declaration. "Change IE6 title" has null for both its file
// stem and its Undo name, so code using those must test for null first.
const std::array<TweakRow, 17>& tweakTable()
{
    // XTab1: Display 0, Explorer 1, Internet Explorer 2, Start menu 3;
    // XTab2: Desktop 0, Taskbar 1, Windows Task Manager 2.
    static const std::array<TweakRow, 17> rows{{
        {0, 0, "Remove unread mail in Welcome screen", Dot::Green, "removeunreadmail", "Check5", "Command5", "XpBs5", 480},
        {0, 0, "Change Normal XP style to Classic style", Dot::Yellow, "classiclogonandoffstyle", "Check13", "XpBs1", "XpBs11", 960},
        {0, 0, "Change Classic style to Normal XP style", Dot::Yellow, "normalxplogonandoffstyle", "Check177", "XpBs12", "XpBs13", 1560},
        {0, 1, "Show driveletters at the begin", Dot::Green, "showdrivelettersfirst", "Check2", "Command2", "XpBs2", 480},
        {0, 1, "Show driveletters at the end", Dot::Green, "showdrivelettersend", "Check3", "Command3", "XpBs3", 960},
        {0, 1, "Disable error reporting on program crash", Dot::Yellow, "disableerrorreport", "Check11", "XpBs20", "XpBs21", 1440},
        {0, 1, "Don't show context menu", Dot::Green, "nocontextmenu", "Check14", "XpBs25", "XpBs24", 1920},
        {0, 2, "Download more then 2 files in IE6", Dot::Green, "downloadmorethantwofilesIE6", "Check6", "Command6", "XpBs6", 480},
        {0, 2, "Change IE6 title", Dot::None, nullptr, "Check1", "XpBs17", nullptr, 960},
        {0, 2, "Start IE6 in full screen", Dot::Green, "IE6fullscreen", "Check9", "XpBs18", "XpBs19", 1440},
        {0, 3, "Show Start menu very fast", Dot::Red, "quickstartmenu", "Check4", "Command12", "XpBs4", 480},
        {0, 3, "Show \"Favourites\" in Start menu", Dot::Yellow, "showfavouritesinstartmenu", "Check7", "XpBs8", "XpBs7", 960},
        {0, 3, "Show \"Run\" in Start menu", Dot::Yellow, "showruninstartmenu", "Check8", "XpBs9", "XpBs10", 1440},
        {0, 3, "Don't show user name in Start menu (Normal XP style)", Dot::Green, "nousernameinstartmenu", "Check15", "XpBs27", "XpBs26", 1920},
        {1, 0, "Paste Windows version on the bottom of your desktop", Dot::Yellow, "pastedesktopversion", "Check12", "XpBs23", "XpBs22", 480},
        {1, 1, "Hide the clock on the taskbar", Dot::Green, "hideclock", "Check16", "XpBs29", "XpBs28", 480},
        {1, 2, "Block Task Manager (also with CTRL-ALT-DEL)", Dot::None, "taskmanagerdisable", "Check17", "XpBs30", "XpBs31", 480},
    }};
    return rows;
}

// The texts name toolbar buttons by position: first for refresh, second for log off, third and
// fourth for shut down and restart. Reordering the session toolbar makes these and the undo texts
// wrong.
QString zuruvMessage(Dot dot)
{
    switch (dot) {
    case Dot::Green:
        return QStringLiteral("This tweak goes working when you refresh explorer.exe. You can do this with the first button at the top of this program.");
    case Dot::Yellow:
        return QStringLiteral("This tweak goes working when you log off from Windows. You can do this with the second button at the top of this program.");
    case Dot::Red:
        return QStringLiteral("This tweak goes working when you shut down/restart your computer. You can do this with the third/fourth button at the top of this program.");
    case Dot::None:
        // Leaves the switch for the general text below, which tells the user that nothing more is
        // needed.
        break;
    }
    return QStringLiteral("You don't need to do anything for this tweak. It gets automaticly applied and it works directly.");
}

// Uses the same colour meanings as zuruvMessage, because undoing a tweak takes effect by the same
// step as applying it. A new colour needs a case in both functions.
QString undoMessage(Dot dot)
{
    switch (dot) {
    case Dot::Green:
        return QStringLiteral("If you undo this tweak, it only goes working when you refresh explorer.exe. You can do this with the first button at the top of this program.");
    case Dot::Yellow:
        return QStringLiteral("If you undo this tweak, it only goes working when you log off from Windows. You can do this with the second button at the top of this program.");
    case Dot::Red:
        return QStringLiteral("If you undo this tweak, it only goes working when you shut down/restart your computer. You can do this with the third/fourth button at the top of this program.");
    case Dot::None:
        break;
    }
    return QStringLiteral("You don't need to do anything for this tweak. It gets automaticly undone and it works directly.");
}

// Folder "tweaks" and stem "hideclock" give "tweaks/hideclock.reg". The stem's case is kept, which
// matters for names such as "IE6fullscreen" on case-sensitive file systems. An empty stem would
// give "tweaks/.reg", so a row without a file has to be handled before this call.
QString zuruvFile(const QString& folder, const QString& stem) { return folder + QLatin1Char('/') + stem + QStringLiteral(".reg"); }

QString undoFile(const QString& folder, const QString& stem)
{
    // The same inputs give "tweaks/UNDO - hideclock.reg". The spaces around the hyphen are part of
    // the file name, so the files on disk must be named exactly so.
    return folder + QStringLiteral("/UNDO - ") + stem + QStringLiteral(".reg");
}

} // namespace zuruv
