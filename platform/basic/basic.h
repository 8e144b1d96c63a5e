#pragma once
// The Basic runtime's number conventions, which the programs' texts, settings
// and arithmetic follow: True is -1, rounding is half to even, number text has
// a leading blank when not negative, and parsing stops at the first character
// that cannot continue a number. Everything here is locale-proof.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace orv::basic {

// Truth values as stored and compared as numbers.
constexpr int True = -1;
constexpr int False = 0;
constexpr int fromBool(bool b) { return b ? True : False; }

// Round half to even (the rounding of integer conversions and of Round()).
double roundHalfEven(double v);

// What a conversion does when the rounded value does not fit.
enum class Overflow { Clamp, Fail };

// Integer conversions with round half to even. NaN gives 0. Out of range:
// clamped to the type's limits; `ok` (if given) is set false in that case
// and for NaN/infinity, true otherwise.
std::int16_t CInt(double v, bool* ok = nullptr);
std::int32_t CLng(double v, bool* ok = nullptr);
// The same conversion, clamped to [lo, hi] (for the 16-bit picture limits).
std::int32_t toIntClamped(double v, std::int32_t lo, std::int32_t hi);

// Int: largest integer not above v. Fix: truncation toward zero.
double Int(double v);
double Fix(double v);
// The integer-division operator: both operands rounded first, then truncate.
// A zero divisor gives 0 and sets ok=false.
std::int32_t IntDiv(double a, double b, bool* ok = nullptr);

// Str: number to text, shortest round-trip form in '.' notation, with one
// leading blank when the value is not negative ("Str(5)" is " 5",
// "Str(-2.5)" is "-2.5", "Str(0.5)" is " .5" as Basic prints it).
QString Str(double v);
QString Str(long long v);
inline QString Str(int v) { return Str(static_cast<long long>(v)); }
// CStr-style text: no leading blank, and the zero before the point kept
// ("0.5", "-0.25"); still locale-proof.
QString NumText(double v);
QString NumText(long long v);
inline QString NumText(int v) { return NumText(static_cast<long long>(v)); }

// Val: leading blanks, tabs and line feeds skipped; optional sign; digits with
// at most one '.'; optional exponent (E/D); "&H" hex and "&O" octal; stops at
// the first character that cannot continue the number. No number gives 0.
double Val(QStringView text);
inline double Val(const QString& text) { return Val(QStringView(text)); }

// Truth text used in settings: "True" / "False"; reading accepts any case,
// and numbers (non-zero is true).
QString BoolText(bool b);
bool TextToBool(QStringView text, bool defaultValue);

} // namespace orv::basic
