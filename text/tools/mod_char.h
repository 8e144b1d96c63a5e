#pragma once
// ModChar: what the character map shares with the rest of the editor: the
// current cell number, the font-family list and the binary-text function.

#include <QString>

#include <cstdint>

class QComboBox;

namespace textorvane {

// The current cell of the character map, 1 to 224.
void SetCurrentCell(int number);
int GetCurrentCell();

// Clears the list and fills it with the screen's font families in
// alphabetical order (the list is a sorted one).
void FillFontList(QComboBox* list);

// Binary digits of value: the rightmost `width` of 32 when width >= 0,
// otherwise as many as the highest set bit needs (at least one).
QString BinaryText(std::int32_t value, std::int32_t width);

// 2 to the power bit for 0 to 30, the top bit alone for 31; any other bit
// is an invalid argument (ok false, result 0).
std::int32_t BitValue(std::int16_t bit, bool* ok = nullptr);

} // namespace textorvane
