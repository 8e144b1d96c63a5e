/*
 * Holds the character map's cell number, fills a combo box with the font families, and turns
 * integers into binary digits and powers of two. The cell number is shared by the whole process
 * and starts at 1. The other functions touch neither it nor one another.
 */
#include "mod_char.h"

#include <QComboBox>
#include <QFontDatabase>

#include <algorithm>
#include <array>

namespace textorvane {

namespace {
int currentCell = 1;
}

void SetCurrentCell(int number) { currentCell = number; }
int GetCurrentCell() { return currentCell; }

void FillFontList(QComboBox* list)
{
    list->clear();
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    // A sorted list box orders without regard to case.
    std::stable_sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list->addItems(families);
}

QString BinaryText(std::int32_t value, std::int32_t width)
{
    QString digits(32, QLatin1Char('0'));
    auto v = static_cast<std::uint32_t>(value);
    int i = 0;
    do {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if (v & bit) {
            digits[31 - i] = QLatin1Char('1');
            v &= ~bit;
        }
        ++i;
    } while (v != 0 && i < 32);
    if (width >= 0)
        return digits.right(width);
    // Here i is the number of digits wanted: 5 clears bits 0 and 2, stops at i = 3 and gives
    // "101". Zero gives "0", as the loop body runs once.
    return digits.mid(32 - i);
}

std::int32_t BitValue(std::int16_t bit, bool* ok)
{
    static const std::array<std::int32_t, 32> table = [] {
        std::array<std::int32_t, 32> t{};
        for (int i = 0; i < 31; ++i)
            t[i] = std::int32_t{1} << i;
        // Shifted as unsigned, since 2 to the power 31 does not fit a signed 32-bit value; it is
        // stored as -2147483648.
        t[31] = static_cast<std::int32_t>(std::uint32_t{1} << 31);
        return t;
    }();
    const bool valid = bit >= 0 && bit <= 31;
    if (ok)
        *ok = valid;
    return valid ? table[bit] : 0;
}

} // namespace textorvane
