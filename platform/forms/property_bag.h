#pragma once
// The per-instance property store of a hosted control. A control writes each
// property with its default when the host saves it; a value equal to its
// default is not stored, so a saved design only carries what differs. Reading
// a missing key gives the default the reader names. Change reports tell the
// host which property changed (what lets a designer know it must save).

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace orv::forms {

class PropertyBag {
public:
    using ChangeHandler = std::function<void(const QString& name)>;

    // Stored value, or `defaultValue` when the key is not stored. The stored
    // value is converted to the default's type when the default has one.
    QVariant read(const QString& key, const QVariant& defaultValue = {}) const;
    QString readString(const QString& key, const QString& defaultValue) const;
    qint64 readInt(const QString& key, qint64 defaultValue) const;
    double readDouble(const QString& key, double defaultValue) const;
    // Truth values are stored as numbers (True = -1); any non-zero reads true.
    bool readBool(const QString& key, bool defaultValue) const;

    // Stores `value`, or removes the key when `value` equals `defaultValue`.
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = {});
    void writeBool(const QString& key, bool value, bool defaultValue);

    bool contains(const QString& key) const { return values_.contains(key); }
    void remove(const QString& key) { values_.remove(key); }
    void clear() { values_.clear(); }
    bool isEmpty() const { return values_.isEmpty(); }
    QStringList keys() const { return values_.keys(); }

    // Change reports: every handler is called with the property's name.
    // The returned id removes the handler again.
    int addChangeHandler(ChangeHandler handler);
    void removeChangeHandler(int id);
    void propertyChanged(const QString& name);

    // Whole-bag forms: a QVariantMap, or a small line-based text
    // ("Key=tag:value", one property a line, escaped so any text survives).
    QVariantMap toVariantMap() const { return values_; }
    void fromVariantMap(const QVariantMap& map) { values_ = map; }
    QString toText() const;
    // Replaces the contents; returns false (and leaves the bag empty) when
    // the text is not in the form toText() writes.
    bool fromText(const QString& text);

private:
    QVariantMap values_;
    struct Handler {
        int id;
        ChangeHandler fn;
    };
    std::vector<Handler> handlers_;
    int nextId_ = 1;
};

// What a host tells its controls about itself (ambient properties).
struct AmbientProperties {
    QFont font;                  // the host window's font
    QString instanceName;        // the name the host gives the instance
    bool userMode = true;        // false while a designer edits the window
    bool displayAsDefault = false; // the control is the window's default button
};

// True when two property values are the same for storing purposes: numbers
// compare by value whatever their type, texts exactly, others by QVariant.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace orv::forms
