#pragma once
// The playlist: the shown list `Playlist1` (title, length as [hh:]mm:ss)
// and the hidden list `filename1` (full path, length in seconds as text),
// kept in step at equal 1-based indexes by PlaylistLists; the playlist
// files (QVL and M3U read and written, PLS written), the multi-select
// result of the open dialog and the time text.

#include <QString>
#include <QStringList>
#include <random>

class QTreeWidget;

namespace orv::player {

// [hh:]mm:ss; numbers of more digits keep them all; a negative count keeps
// its sign in the seconds field (00:-05).
QString FormatTime(long seconds);

// The open dialog's result: one path, or the folder and the names, NUL-separated.
int CountFilesInList(const QString& FileList);
QString GetFileFromList(const QString& FileList, long FileNumber);

class PlaylistLists {
public:
    PlaylistLists(QTreeWidget* playlist1, QTreeWidget* filename1) : shown_(playlist1), paths_(filename1) {}

    int count() const;
    // 1-based.
    QString path(int i) const;
    QString seconds(int i) const;
    QString title(int i) const;
    QString shownLength(int i) const;
    void setTitle(int i, const QString& t);
    void setLengths(int i, const QString& shown, const QString& seconds);
    // Inserts at 1-based index i (count + 1 appends).
    void insert(int i, const QString& path, const QString& seconds, const QString& title, const QString& shown);
    void append(const QString& path, const QString& seconds, const QString& title, const QString& shown)
    {
        insert(count() + 1, path, seconds, title, shown);
    }
    void remove(int i);
    void swap(int i, int j);
    void clear();
    // The selected entry's 1-based index, 0 for none.
    int selected() const;
    void select(int i);

    QTreeWidget* playlist1() const { return shown_; }
    QTreeWidget* filename1() const { return paths_; }

private:
    QTreeWidget* shown_;
    QTreeWidget* paths_;
};

// ReadList: "QVL" and "M3U" by the name's last three characters; other
// names read nothing. Noclearentries 1 keeps the entries there, which then
// follow the read ones. Returns the number of entries read. M3U lines lose
// their CR; relative paths are taken against the playlist's folder; UTF-8
// text, else cp1252.
int ReadList(PlaylistLists& lists, const QString& pathname, int Noclearentries);
// WriteList: 1 QVL, 2 M3U, 3 PLS (through IniPut), other types write
// nothing. False with the reason in *error when a write failed; an empty
// list writes no QVL file (true).
bool WriteList(PlaylistLists& lists, const QString& ListFile, long ListType, QString* error = nullptr);
// Two passes of swaps with a uniformly drawn partner.
void RandList(PlaylistLists& lists, std::mt19937& random);
// "Playlist time: " and the total, or "" for an empty list (the label keeps its text).
QString GetListLenText(const PlaylistLists& lists);

} // namespace orv::player
