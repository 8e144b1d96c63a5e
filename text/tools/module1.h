#pragma once
// Module1: the Encrypt/Decrypt window's shifting of character codes. Codes
// are cp1252's, 0 to 255; a character cp1252 has no code for is refused by
// its Unicode value rather than turned into "?", and codes never wrap.

#include <QString>

namespace textorvane {

// The program's shift amount.
inline const QString kShiftAmount = QStringLiteral("14");

// Every character's code raised (lowered) by the amount. On a code beyond
// 0..255 the direction's message is shown and the text comes back as it
// was; an empty text comes back empty (Decrypt with its message).
QString EncryptText(const QString& amount, const QString& text);
QString DecryptText(const QString& amount, const QString& text);

} // namespace textorvane
