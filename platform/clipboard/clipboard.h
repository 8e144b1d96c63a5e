#pragma once
// The system clipboard as the programs use it: one picture (RGB32 in, RGB32
// out, pixels exact; on X11 it travels as image/png) and text, plain and as
// RTF (text/rtf), both offered at once. Programs go through the process-wide
// clipboard(): the desktop's by default, a scripted one in tests.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orv::clipboard {

inline constexpr const char* kRtfMime = "text/rtf";

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // ---- pictures
    // Whether a picture is offered now.
    virtual bool hasImage() const = 0;
    // The picture as RGB32: a picture with transparency is laid over white.
    // Null when none is offered.
    virtual QImage image() const = 0;
    // Puts the picture (any format, taken as RGB32) on the clipboard in
    // place of everything there.
    virtual void setImage(const QImage& image) = 0;

    // ---- text
    virtual bool hasText() const = 0;
    virtual bool hasRtf() const = 0;
    // The plain text ("" when none).
    virtual QString text() const = 0;
    // The RTF bytes ("" when none).
    virtual QByteArray rtf() const = 0;
    // Puts the plain text and, when given, its RTF form, both at once.
    virtual void setText(const QString& plain, const QByteArray& rtf = QByteArray()) = 0;

    // The formats (MIME types) offered now.
    virtual QStringList formats() const = 0;
    // Empties the clipboard: every format goes.
    virtual void clear() = 0;
};

// A picture as RGB32; transparency laid over white.
QImage toRgb32(const QImage& image);

// The desktop's clipboard over QClipboard. Whether a picture is offered is
// asked of the clipboard once after each change it reports, not on every
// call (hasImage() is polled by timers).
class SystemClipboard : public QObject, public Clipboard {
    Q_OBJECT
public:
    SystemClipboard();
    bool hasImage() const override;
    QImage image() const override;
    void setImage(const QImage& image) override;
    bool hasText() const override;
    bool hasRtf() const override;
    QString text() const override;
    QByteArray rtf() const override;
    void setText(const QString& plain, const QByteArray& rtf = QByteArray()) override;
    QStringList formats() const override;
    void clear() override;

private:
    mutable bool known_ = false;
    mutable bool hasImage_ = false;
};

// An in-process clipboard for tests: what is put is what is taken.
class ScriptedClipboard : public Clipboard {
public:
    bool hasImage() const override { return !image_.isNull(); }
    QImage image() const override { return image_; }
    void setImage(const QImage& image) override;
    bool hasText() const override { return textSet_; }
    bool hasRtf() const override { return !rtf_.isEmpty(); }
    QString text() const override { return text_; }
    QByteArray rtf() const override { return rtf_; }
    void setText(const QString& plain, const QByteArray& rtf = QByteArray()) override;
    QStringList formats() const override;
    void clear() override;

    int imagePuts = 0; // setImage calls
    int clears = 0;

private:
    QImage image_;
    QString text_;
    QByteArray rtf_;
    bool textSet_ = false;
};

// The process-wide clipboard: the desktop's unless one is installed.
Clipboard& clipboard();
// Installs `c` (not owned); nullptr goes back to the desktop's.
void setClipboard(Clipboard* c);

} // namespace orv::clipboard
