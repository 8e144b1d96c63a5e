#pragma once
// Form2 and Form3: what the two logon-style tweaks do, as labels on the
// background picture.

#include <QImage>
#include <QWidget>

class QLabel;

namespace zuruv {

class InfoForm : public QWidget {
    Q_OBJECT
public:
    // `which` 2 or 3.
    explicit InfoForm(int which, QWidget* parent = nullptr);
    QList<QLabel*> labels() const { return labels_; }

    static QStringList texts(int which);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage background_;
    QList<QLabel*> labels_;
};

} // namespace zuruv
