#pragma once
// Small pieces of the player window: pictures that take clicks, the
// position bar (64-bit positions), and the window's art, drawn here.

#include <QImage>
#include <QWidget>

namespace orv::player {

// A picture that raises clicked() on a left release inside it, with an
// optional pressed look while the button is down.
class ClickPicture : public QWidget {
    Q_OBJECT
public:
    explicit ClickPicture(const QImage& idle, QWidget* parent = nullptr, const QImage& pressed = QImage());
    void setPictures(const QImage& idle, const QImage& pressed);
    bool isPressed() const { return down_; }
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    QImage idle_, pressed_;
    bool down_ = false;
};

// The position bar: Max and Value in bytes. A mouse press (or a move with
// a button held) reports the x in the bar's pixels.
class PositionBar : public QWidget {
    Q_OBJECT
public:
    explicit PositionBar(QWidget* parent = nullptr);
    qint64 Max() const { return max_; }
    qint64 Value() const { return value_; }
    // False (nothing changed) for a maximum of 0 or less, as the bar takes none.
    bool setMax(qint64 m);
    // False (nothing changed) outside 0..Max.
    bool setValue(qint64 v);

signals:
    void mouseAt(double x);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    qint64 max_ = 100, value_ = 0;
};

namespace art {
enum class Glyph { Prev, Play, Pause, Stop, Next, Minimise, Close, Reset };
QImage transport(Glyph g, int size, bool pressed = false);
// The toolbar's twelve buttons, by position 0..11.
QImage toolIcon(int index, int size);
// A w x h button face with a short caption.
QImage captionButton(const QString& text, int w, int h);
QImage background(QSize size);
} // namespace art

} // namespace orv::player
