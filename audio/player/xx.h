#pragma once
// Module xx: the INI key access of the audio program (IniFile, IniGet,
// IniPut), the file test, and the ID3v1 tag at the end of an audio file
// (the last 128 bytes: "TAG", title 30, artist 30, album 30, year 4,
// comment 30, genre 1), one byte a character in cp1252.
//
// One set of state for the whole program, as the player, the settings, the
// playlist writer and the tag editor share it.
//
// Reading never writes. PutTag writes only to MP1/MP2/MP3 files, never
// changes a file's permissions, refuses a file without the user's write
// bit, reports a failed write and cuts off a half-appended tag.

#include <QString>

namespace orv::player::xx {

// The INI file IniGet / IniPut act on; empty until a caller sets it.
QString& IniFile();
// At most 126 characters; "" when IniFile is empty or the key is missing.
QString IniGet(const QString& section, const QString& key);
// False when IniFile is empty or the write failed.
bool IniPut(const QString& section, const QString& key, const QString& value);

// True for an existing regular file (hidden names, starting with ".", and
// folders are not found).
bool FileExists(const QString& path);

// The current tag file, set by every GetTag.
QString& TagFile();
// Reads the tag of `path` into the fields; a missing, short or untagged
// file clears them.
void GetTag(const QString& path);
// The tag buffer as last read: "TAG" at its start and not blank after it.
bool HasTag();
// Writes the fields as the tag of TagFile: "" on success, else the reason.
QString PutTag();

QString TagTitle();
QString TagArtist();
QString TagAlbum();
QString TagYear();
QString TagComment();
void setTagTitle(const QString& v);
void setTagArtist(const QString& v);
void setTagAlbum(const QString& v);
void setTagYear(const QString& v);
void setTagComment(const QString& v);

// The refusals PutTag gives.
inline const char* kOnlyMp3 = "Tags can only be written to MP3 files.";
inline const char* kReadOnly = "The file is read-only; the tag was not saved.";

// A text as a text box holds it: up to its first NUL.
QString boxText(const QString& field);

} // namespace orv::player::xx
