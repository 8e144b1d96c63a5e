/*
 * Turns a numeric engine error code into the English text used in the title label and the log. The
 * table is a map searched by code, so the numbers may have gaps and include -1.
 */
#include "bass_errors.h"

#include <map>

namespace orv::player {

QString BassErrorText(long code)
{
    // Built on the first call and kept until the program ends; C++ makes that first initialisation
    // safe between threads. 26, 28, 30 and 36 have no entry.
    static const std::map<long, const char*> texts = {
        {0, "All is OK"},
        {1, "Memory Error"},
        {2, "Can't Open the File"},
        {3, "Can't Find a Free Sound Driver"},
        {4, "The Sample Buffer Was Lost - Please Report This!"},
        {5, "Invalid Handle"},
        {6, "Unsupported Format"},
        {7, "Invalid Playback Position"},
        {8, "BASS_Init Has Not Been Successfully Called"},
        {9, "BASS_Start Has Not Been Successfully Called"},
        {10, "Can't Initialize CD"},
        {11, "BASS_CDInit Has Not Been Successfully Called"},
        {12, "No CD in drive"},
        {13, "Can't Play the Selected CD Track"},
        {14, "Already Initialized"},
        {15, "CD Has No Volume Control"},
        {16, "Not Paused"},
        {17, "Not An Audio Track"},
        {18, "Can't Get a Free Channel"},
        {19, "An Illegal Type Was Specified"},
        {20, "An Illegal Parameter Was Specified"},
        {21, "No 3D Support"},
        {22, "No EAX Support"},
        {23, "Illegal Device Number"},
        {24, "Not Playing"},
        {25, "Illegal Sample Rate"},
        {27, "The Stream is Not a File Stream (WAV/MP3)"},
        {29, "No Hardware Voices Available"},
        {31, "The MOD music has no sequence data"},
        {32, "No Internet connection could be opened"},
        {33, "Couldn't create the file"},
        {34, "Effects are not enabled"},
        {35, "The channel is playing"},
        {37, "The requested data is not available"},
        {38, "The channel is a 'decoding channel'"},
        {-1, "Some Other Mystery Error"},
    };
    // find, because a const map has no operator[] and a missing code must not add an entry: 26
    // gives an empty text, -1 gives "Some Other Mystery Error". Callers paste the result into
    // longer sentences.
    const auto it = texts.find(code);
    return it == texts.end() ? QString() : QString::fromLatin1(it->second);
}

} // namespace orv::player
