#pragma once
// The single-instance hand-over: a second start with a path writes the path
// to the hand-over file and ends; the running program's timer opens it.
//
// "Another instance runs" is decided by a per-user lock file in the user's
// runtime folder (QLockFile: the holder's process id, so a crashed
// instance never blocks the next start). The hand-over file lives in the
// per-user data folder and is written by way of a temporary file and a
// rename, so a reader only ever sees a complete file.

#include <QString>

#include <memory>

class QLockFile;

namespace zuvov {

inline constexpr const char* kProgramFolderName = "paintorvane";
inline constexpr const char* HandOffFile = "Kwdde.tmp";

// Full path of the hand-over file ("" when the data folder is unusable).
QString handOffFilePath();

// Writes `text` and CR LF to the hand-over file atomically; false when it
// could not be written.
bool writeHandOff(const QString& text);

// The text a second start hands over for its command line: when it names an
// existing file (as it stands, or as the reader will take it) the file's
// absolute path in quotes, so that neither this process's working folder
// nor a comma in the name is lost; anything else as it was received.
QString handOffText(const QString& commandLine);

// The items of a comma and line separated file, joined with nothing: blanks
// before an item are skipped, a quoted item runs to the next quote and loses
// its quotes. "" when the file cannot be read.
QString ReadTextFile(const QString& path);
// The same rule on text already read.
QString joinInputItems(const QString& text);

// The long form of a path: the absolute path of an existing file, "" when
// there is none (a missing file, a quoted text).
QString GetLongName(const QString& path);

// The command line as the program takes it: every argument after the
// program's path, joined by single blanks.
QString commandLineText(int argc, char** argv);

// The lock that marks the running instance.
class InstanceLock {
public:
    // `folder` empty: the user's runtime folder (the data folder when there
    // is none).
    explicit InstanceLock(const QString& folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when it is free; true when this process holds it.
    bool tryAcquire();
    bool held() const { return held_; }
    QString path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

} // namespace zuvov
