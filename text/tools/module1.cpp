/*
 * Shifts the cp1252 code of every character up or down by one amount. EncryptText and DecryptText
 * settle empty text themselves and hand the rest to shifted, which returns the whole result or, at
 * the first code it cannot shift, shows a message and returns the original text.
 */
#include "module1.h"

#include "basic/basic.h"
#include "forms/ui_services.h"
#include "richtext/codepage.h"

namespace textorvane {

namespace {

void refuse(const QString& text)
{
    orv::forms::msgBox(text, orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Critical,
                       QStringLiteral("Text Orvane 1.3"));
}

QString shifted(const QString& amountText, const QString& text, int direction)
{
    const long long amount = static_cast<long long>(orv::basic::Val(amountText));
    const QString sign = direction > 0 ? QStringLiteral(" + ") : QStringLiteral(" - ");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = orv::richtext::cp1252Byte(c);
        // With amount 14, "A" is 65 and becomes 79, "O"; direction -1 takes 79 back to 65. Code
        // 250 would reach 264 and is refused.
        const long long to = code + direction * amount;
        if (code < 0 || to < 0 || to > 255) {
            refuse(QStringLiteral("Error: Val") + QString::number(code < 0 ? c.unicode() : code) + sign + amountText);
            return text;
        }
        out += orv::richtext::cp1252Char(static_cast<unsigned char>(to));
    }
    return out;
}

} // namespace

QString EncryptText(const QString& amount, const QString& text)
{
    if (text.isEmpty())
        return text;
    return shifted(amount, text, 1);
}

QString DecryptText(const QString& amount, const QString& text)
{
    if (text.isEmpty()) {
        refuse(QStringLiteral("Error: Val - ") + amount);
        return text;
    }
    return shifted(amount, text, -1);
}

} // namespace textorvane
