/*
 * Reads, writes and enumerates registry values through a store, converting between raw bytes and
 * QVariant. Most methods of RegistryRoutines act on the key addressed by hkey, KeyRoot and Subkey,
 * so those are set first; the enumerators and the remote calls take their root as an argument.
 * Reads pass through readValue and writes through storeValue, which keeps the byte formats in two
 * places that must agree. Failures come back as return values such as false, an empty string or
 * the caller's default.
 */
#include "tweaks/registry_routines.h"

#include "basic/basic.h"

#include <QLocale>
#include <QRegularExpression>

namespace zuruv {

using namespace orv::registry;

namespace {

QString textOf(const QByteArray& data)
{
    // Only a terminating NUL goes; anything before it is the text.
    QByteArray body = data;
    if (body.endsWith('\0'))
        body.chop(1);
    return QString::fromUtf8(body);
}

// Bytes 0A FF become "0A FF"; empty data gives an empty string.
QString hexText(const QByteArray& data)
{
    QString out;
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        // Made unsigned before shifting, since a negative char would index outside the digit
        // table.
        const auto b = static_cast<unsigned char>(data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
    return out;
}

// Text is trimmed and parsed with C locale rules, so the user's regional settings do not matter.
// Text that is not a number, including empty text, and values CLng rejects give nullopt.
std::optional<std::int32_t> toLong(const QVariant& v)
{
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    } else if (v.typeId() == QMetaType::Bool) {
        d = v.toBool() ? orv::basic::True : orv::basic::False;
        ok = true;
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok)
        return std::nullopt;
    const std::int32_t r = orv::basic::CLng(d, &ok);
    return ok ? std::optional<std::int32_t>(r) : std::nullopt;
}

} // namespace

QString expandEnvironment(const QString& text)
{
    // Needs at least one character between the percent signs, so "%%" stays as it is.
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype at = 0;
    auto it = var.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QByteArray name = m.captured(1).toLocal8Bit();
        // Tests for presence rather than content: a variable that is set but empty is replaced by
        // nothing. Inserted text is not expanded again, because matching runs over the original
        // string.
        if (qEnvironmentVariableIsSet(name.constData()))
            out += qEnvironmentVariable(name.constData());
        else
            out += m.captured(0);
        at = m.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

// Empty text gives `result`, and so does an unsupported type. Binary and integer values do not use
// it: empty binary data reads as empty, and an empty integer as 0.
QVariant readValue(const Value& v, bool enumerator, const QVariant& result)
{
    const QByteArray& d = v.data;
    switch (v.type) {
    case REG_SZ:
        return d.isEmpty() ? result : QVariant(textOf(d));
    case REG_EXPAND_SZ:
        return d.isEmpty() ? result : QVariant(expandEnvironment(textOf(d)));
    case REG_BINARY:
        return enumerator ? QVariant(hexText(d)) : QVariant(d);
    case REG_DWORD: {
        std::uint32_t u = 0;
        // Lowest byte first: 2A 01 00 00 gives 298, and FF FF FF FF gives -1 after the signed
        // cast. Bytes missing from short data count as zero.
        for (int i = 0; i < 4 && i < d.size(); ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(d[i])) << (8 * i);
        return QVariant(static_cast<std::int32_t>(u));
    }
    case REG_MULTI_SZ: {
        // Drops the last string's NUL and the list's closing NUL. The five bytes of "a", NUL, "b",
        // NUL, NUL shrink to three, which the enumerator shows as "a,b"; a plain read keeps the
        // inner NUL.
        const QByteArray body = d.size() >= 2 ? d.left(d.size() - 2) : QByteArray();
        if (enumerator) {
            QByteArray t = body;
            t.replace('\0', ',');
            return QVariant(QString::fromUtf8(t));
        }
        if (body.isEmpty() || body[0] == '\0')
            return result;
        return QVariant(QString::fromUtf8(body));
    }
    default:
        return result;
    }
}

RegistryRoutines::RegistryRoutines(Store store)
    : store_(std::move(store))
{
}

bool RegistryRoutines::KeyExists() const { return store_.openKey(hkey_, keyPath()) == ERROR_SUCCESS; }

QString RegistryRoutines::CreateKey(const std::optional<QString>& keyName)
{
    // A given name replaces Subkey for this call only; an empty name counts as given.
    const QString path = keyRoot_ + QLatin1Char('\\') + keyName.value_or(subkey_);
    return store_.createKey(hkey_, path) == ERROR_SUCCESS ? QStringLiteral("0") : QString();
}

long RegistryRoutines::DeleteKey(const QString& keyName)
{
    // The name is taken relative to KeyRoot; Subkey plays no part.
    return store_.deleteKey(hkey_, keyRoot_ + QLatin1Char('\\') + keyName);
}

long RegistryRoutines::DeleteValue(const QString& valueName) { return store_.deleteValue(hkey_, keyPath(), valueName); }

Collection RegistryRoutines::EnumRegistryKeys(Hkey root, const QString& keyName) const
{
    Collection out;
    if (store_.openKey(root, keyName) != ERROR_SUCCESS)
        return out;
    QString name;
    // Indexes run from 0 until the store reports anything but success, so deleting subkeys should
    // wait until the list is complete.
    for (int i = 0; store_.enumKey(root, keyName, i, &name) == ERROR_SUCCESS; ++i)
        out.append({name, name});
    return out;
}

Collection RegistryRoutines::EnumRegistryValues(Hkey root, const QString& keyName) const
{
    Collection out;
    if (store_.openKey(root, keyName) != ERROR_SUCCESS)
        return out;
    Value v;
    for (int i = 0; store_.enumValue(root, keyName, i, &v) == ERROR_SUCCESS; ++i) {
        // The empty string as fallback makes empty and unsupported values appear as "" instead of
        // an invalid QVariant.
        const QVariant data = readValue(v, true, QString());
        out.append({v.name, QVariantList{v.name, data}});
    }
    return out;
}

// The default also stands in for a value that exists but holds empty text or an unsupported type.
QVariant RegistryRoutines::GetRegistryValue(const QString& valueName, const QVariant& defaultValue) const
{
    Value v;
    if (store_.queryValue(hkey_, keyPath(), valueName, &v) != ERROR_SUCCESS)
        return defaultValue;
    return readValue(v, false, defaultValue);
}

// Common end of both write methods. The data is converted completely before setValue is called, so
// a number that cannot be converted or an unknown type leaves the store unchanged.
bool RegistryRoutines::storeValue(Hkey root, const QString& path, const QString& valueName, const QVariant& value, long type)
{
    Value v;
    v.name = valueName;
    v.type = static_cast<std::uint32_t>(type);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
        v.data = textData(value.toString());
        break;
    case REG_BINARY:
        v.data = value.toByteArray();
        break;
    case REG_DWORD: {
        const std::optional<std::int32_t> n = toLong(value);
        if (!n)
            return false;
        v.data = QByteArray(4, '\0');
        // Mirrors the byte order readValue expects: 298 is stored as 2A 01 00 00.
        for (int i = 0; i < 4; ++i)
            v.data[i] = static_cast<char>((static_cast<std::uint32_t>(*n) >> (8 * i)) & 0xFF);
        break;
    }
    default:
        return false;
    }
    return store_.setValue(root, path, v) == ERROR_SUCCESS;
}

bool RegistryRoutines::SetRegistryValue(const QString& valueName, const QVariant& value, long type)
{
    return storeValue(hkey_, keyPath(), valueName, value, type);
}

QVariant RegistryRoutines::ReadRemoteRegistryValue(const QString& machineName, Hkey root, const QString& valueName,
                                                   const std::optional<QString>& keyPath) const
{
    if (!machineName.isEmpty())
        return QStringLiteral("Error!");
    Value v;
    // The parameter hides the method of the same name, hence this->. Without a path the object's
    // own key is used, but under the root passed in, not hkey.
    if (store_.queryValue(root, keyPath.value_or(this->keyPath()), valueName, &v) != ERROR_SUCCESS)
        return QVariant();
    return readValue(v, false, QVariant());
}

bool RegistryRoutines::WriteRemoteRegistryValue(const QString& machineName, Hkey root, const QString& valueName,
                                                const QVariant& value, long type, const std::optional<QString>& keyPath)
{
    if (!machineName.isEmpty())
        return false;
    return storeValue(root, keyPath.value_or(this->keyPath()), valueName, value, type);
}

QString RegistryRoutines::TrimNull(QString& text)
{
    // "ab", NUL, "cd" becomes "ab"; text without a NUL is left alone.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

namespace modFolderBrowse {
// The empty result is what lets the remote read and write methods go ahead.
QString LocalMachineName(QWidget*) { return {}; }
} // namespace modFolderBrowse

} // namespace zuruv
