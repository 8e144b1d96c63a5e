/*
 * Keeps property values in a map sorted by key, drops those equal to their defaults, and turns the
 * map into lines of text and back. toText builds a line with escape and encode; fromText cuts it
 * at the first '=' and undoes both with unescape and decode, so a change to one side needs the
 * same change to the other. Writing or loading a value calls no change handler: propertyChanged
 * has to be called for that.
 */
#include "forms/property_bag.h"

#include "basic/basic.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace orv::forms {

namespace {

// Truth values count as numbers here, but a text such as "5" does not, so sameValue keeps it apart
// from the number 5.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v)
{
    const int id = v.metaType().id();
    return isNumber(v) && id != QMetaType::Double && id != QMetaType::Float;
}

// Truth values count as -1 / 0, the way they are stored.
double numberOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// A raw line feed would end the line and a carriage return at its end would be cut off by
// fromText, so both are written as letters after a backslash. The key a=b becomes a\eb.
QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'=')
            out += QStringLiteral("\\e"); // keeps the first '=' the separator
        else
            out += c;
    }
    return out;
}

// Fails on a backslash at the very end or before an unknown letter; out may then hold part of the
// text.
bool unescape(QStringView s, QString& out)
{
    out.clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 'e': out += u'='; break;
        default: return false;
        }
    }
    return true;
}

// A null image cannot be saved, so the result is empty; decode takes an empty payload back as a
// null image.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "tag:payload" for one value; empty when the type has no text form.
QString encode(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("b:") + (v.toBool() ? u'1' : u'0');
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough for a double to come back exactly. A float is widened
        // first and returns as a double.
        return QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return QStringLiteral("s:") + escape(v.toString());
    case QMetaType::QFont:
        return QStringLiteral("f:") + escape(v.value<QFont>().toString());
    case QMetaType::QImage:
        return QStringLiteral("p:") + QString::fromLatin1(pngOf(v.value<QImage>()).toBase64());
    case QMetaType::QPixmap:
        // The text does not tell a pixmap from an image: decode gives a QImage for both.
        return QStringLiteral("p:") + QString::fromLatin1(pngOf(v.value<QPixmap>().toImage()).toBase64());
    case QMetaType::QByteArray:
        return QStringLiteral("y:") + QString::fromLatin1(v.toByteArray().toBase64());
    default:
        // Integers of every width share one tag and come back as 64-bit. Bool also passes
        // isIntegral, but its own case above has already taken it.
        if (isIntegral(v))
            return QStringLiteral("i:") + QString::number(v.toLongLong());
        return {};
    }
}

bool decode(QStringView text, QVariant& out)
{
    if (text.size() < 2 || text[1] != u':')
        return false;
    const QChar tag = text[0];
    const QStringView payload = text.mid(2);
    bool ok = true;
    switch (tag.unicode()) {
    case 'b':
        if (payload != u"0" && payload != u"1")
            return false;
        out = payload == u"1";
        return true;
    case 'i':
        out = payload.toLongLong(&ok);
        return ok;
    case 'd':
        out = payload.toDouble(&ok); // QStringView::toDouble is locale-proof
        return ok;
    case 's': {
        QString s;
        if (!unescape(payload, s))
            return false;
        out = s;
        return true;
    }
    case 'f': {
        QString s;
        QFont f;
        if (!unescape(payload, s) || !f.fromString(s))
            return false;
        out = f;
        return true;
    }
    case 'p': {
        QImage image;
        const QByteArray bytes = QByteArray::fromBase64(payload.toLatin1());
        if (!bytes.isEmpty() && !image.loadFromData(bytes, "PNG"))
            return false;
        out = image;
        return true;
    }
    case 'y':
        out = QByteArray::fromBase64(payload.toLatin1());
        return true;
    default:
        return false;
    }
}

} // namespace

// Because numbers go through numberOf, true equals -1 but not 1.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two invalid values are the same. So write() without a default stores any valid value and
    // removes the key for an invalid one.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isNumber(a) && isNumber(b))
        return numberOf(a) == numberOf(b);
    if (a.metaType() != b.metaType())
        return false;
    return a == b;
}

QVariant PropertyBag::read(const QString& key, const QVariant& defaultValue) const
{
    auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return defaultValue;
    QVariant v = *it;
    if (defaultValue.isValid() && v.metaType() != defaultValue.metaType()) {
        if (defaultValue.metaType().id() == QMetaType::Bool && isNumber(v))
            return QVariant(numberOf(v) != 0.0);
        // convert() changes v even when it fails, for example on the text "abc" read as a number,
        // so the default is returned instead of v.
        if (v.canConvert(defaultValue.metaType()) && v.convert(defaultValue.metaType()))
            return v;
        return defaultValue;
    }
    return v;
}

QString PropertyBag::readString(const QString& key, const QString& defaultValue) const
{
    return read(key, defaultValue).toString();
}

qint64 PropertyBag::readInt(const QString& key, qint64 defaultValue) const
{
    // A fractional value read as a whole number rounds half to even, as
    // every integer conversion does (QVariant would round halves up).
    const QVariant raw = values_.value(key);
    const int rawType = raw.metaType().id();
    if (rawType == QMetaType::Double || rawType == QMetaType::Float) {
        // 2.5 gives 2 and 3.5 gives 4.
        const double r = basic::roundHalfEven(raw.toDouble());
        // Infinity and NaN have no whole number to clamp to.
        if (!std::isfinite(r))
            return defaultValue;
        // Casting 2^63 or more to qint64 is undefined, and 2^63 - 1 is not a double, so the limit
        // is 2^63 - 1024.
        constexpr double limit = 9223372036854774784.0; // largest double below 2^63
        return static_cast<qint64>(std::clamp(r, -limit, limit));
    }
    const QVariant v = read(key, QVariant::fromValue<qint64>(defaultValue));
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v.toLongLong();
}

// A stored number is returned as it is, even if infinite. Other values are parsed as text with a
// decimal point whatever the locale, and the default replaces text that is no finite number.
double PropertyBag::readDouble(const QString& key, double defaultValue) const
{
    const QVariant v = values_.value(key);
    if (!v.isValid())
        return defaultValue;
    if (isNumber(v))
        return numberOf(v);
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok && std::isfinite(d) ? d : defaultValue;
}

bool PropertyBag::readBool(const QString& key, bool defaultValue) const
{
    const QVariant v = values_.value(key);
    if (!v.isValid())
        return defaultValue;
    if (isNumber(v))
        return numberOf(v) != 0.0;
    // For texts QVariant gives false for an empty one, "0" and "false", and true otherwise.
    return v.toBool();
}

void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    // Removing matters as much as not storing: a value written earlier would otherwise outlive the
    // return to the default.
    if (sameValue(value, defaultValue))
        values_.remove(key);
    else
        values_.insert(key, value);
}

void PropertyBag::writeBool(const QString& key, bool value, bool defaultValue)
{
    // Stored as the 16-bit truth number.
    if (value == defaultValue)
        values_.remove(key);
    else
        values_.insert(key, QVariant::fromValue<qint64>(value ? -1 : 0));
}

int PropertyBag::addChangeHandler(ChangeHandler handler)
{
    // Ids are not reused after a removal, so an old id cannot remove a newer handler.
    const int id = nextId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void PropertyBag::removeChangeHandler(int id)
{
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [id](const Handler& h) { return h.id == id; }),
                    handlers_.end());
}

void PropertyBag::propertyChanged(const QString& name)
{
    // A copy: a handler may add or remove handlers.
    const auto handlers = handlers_;
    // Since the loop runs over the copy, a handler removed during a report is still called in it,
    // and one added is first called at the next. Calling an empty std::function would throw, hence
    // the test.
    for (const auto& h : handlers)
        if (h.fn)
            h.fn(name);
}

// Lines come out in key order, so equal contents give equal text whatever the order of writing.
QString PropertyBag::toText() const
{
    QString out;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
        const QString value = encode(*it);
        // An empty string is still written, since its encoded form is "s:" and not empty.
        if (value.isEmpty())
            continue; // a type with no text form is not kept in text
        out += escape(it.key());
        out += u'=';
        out += value;
        out += u'\n';
    }
    return out;
}

bool PropertyBag::fromText(const QString& text)
{
    // The old contents go first and the new ones are collected in parsed, so a bad line in the
    // middle leaves nothing half loaded.
    values_.clear();
    QVariantMap parsed;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        // Allows for text whose line ends became CR LF. No data is lost, as a carriage return
        // inside a value is escaped.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first '=' separates: base64 payloads may end in '=' as padding, while one
        // inside a key is escaped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return false;
        QString key;
        QVariant value;
        if (!unescape(line.left(eq), key) || !decode(line.mid(eq + 1), value))
            return false;
        // If a key occurs twice, the later line wins.
        parsed.insert(key, value);
    }
    values_ = parsed;
    return true;
}

} // namespace orv::forms
