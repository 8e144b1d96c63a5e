/*
 * Decides whether a newer version is offered by fetching a short version text and, only if it is
 * newer than the local one, the release notes. The outcome starts as Silent, so each early return
 * for a failed fetch or unreadable version reports nothing to the user.
 */
#include "launcher/update.h"

#include <QByteArray>
#include <QStringList>

namespace studio {

UpdateLimits::UpdateLimits()
{
    app.maxBytes = 1024;
    news.maxBytes = 64 * 1024;
    news.truncate = true;
}

Version localVersion()
{
    return Version{{ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR, ORVANE_VERSION_PATCH}};
}

namespace {

bool allDigits(const QString& s)
{
    // Nine digits at most, so the value fits even a 32-bit long and toLong cannot overflow. An
    // empty part, as in "1..2", is refused too.
    if (s.isEmpty() || s.size() > 9)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

std::optional<Version> parseVersion(const QString& text)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return std::nullopt;
    for (const QString& p : parts)
        if (!allDigits(p))
            return std::nullopt;
    Version v;
    v.parts[0] = parts[0].toLong();
    if (parts.size() == 3) {
        v.parts[1] = parts[1].toLong();
        v.parts[2] = parts[2].toLong();
    } else if (parts.size() == 2) {
        // Only the first digit after the dot is the minor number: "1.10" is 1.1.0, and a minor of
        // 10 needs the full form "1.10.0".
        v.parts[1] = parts[1].left(1).toLong();
        v.parts[2] = parts[1].size() > 1 ? parts[1].mid(1).toLong() : 0;
    }
    return v;
}

QString notesText(const QByteArray& news)
{
    QString notes = QString::fromUtf8(news);
    notes.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return notes;
}

UpdateOutcome runUpdateCheck(const QString& base, const Version& local, const UpdateLimits& limits)
{
    UpdateOutcome out;
    const orv::net::FetchResult app = orv::net::fetch((base + QStringLiteral("app.txt")).toStdString(), limits.app);
    if (!app.ok())
        return out;
    const QString text = QString::fromUtf8(QByteArray::fromStdString(app.body)).trimmed();
    if (text.isEmpty())
        return out;
    const std::optional<Version> latest = parseVersion(text);
    if (!latest)
        return out;
    // Components compare as numbers from the left, so 1.3.12 is newer than 1.3.9. Equal versions
    // count as no update.
    if (*latest <= local) {
        out.kind = UpdateOutcome::NoUpdate;
        return out;
    }
    const orv::net::FetchResult news = orv::net::fetch((base + QStringLiteral("news.txt")).toStdString(), limits.news);
    if (!news.ok())
        return out;
    // Set only once the notes have arrived; without them even a newer version stays Silent.
    out.kind = UpdateOutcome::Update;
    out.notes = notesText(QByteArray::fromStdString(news.body));
    return out;
}

} // namespace studio
