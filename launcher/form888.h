#pragma once
// Form888: the update window. Shows the release notes of a newer version
// and opens the download or change page in the browser.

#include <QWidget>

class QLabel;
class QRadioButton;

namespace orv {
class XpBs;
}

namespace studio {

class Form888 : public QWidget {
    Q_OBJECT
public:
    explicit Form888(QString base, QWidget* parent = nullptr);

    // Its fixed place on the screen, twips.
    static constexpr int kLeftTwips = 11040;
    static constexpr int kTopTwips = 8325;

    void setNotes(const QString& notes);
    void setBase(const QString& base) { base_ = base; }

    QLabel* notesLabel() const { return notes_; }
    QLabel* bannerLabel() const { return bannerText_; }
    QLabel* messageLabel() const { return message_; }
    QRadioButton* downloadOption() const { return download_; }
    QRadioButton* remindOption() const { return remind_; }
    orv::XpBs* Command1() const { return command1_; }
    orv::XpBs* Command2() const { return command2_; }

protected:
    void moveEvent(QMoveEvent* e) override;

private:
    QString base_;
    QLabel* bannerText_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* notes_ = nullptr;
    QRadioButton* download_ = nullptr;
    QRadioButton* remind_ = nullptr;
    orv::XpBs* command1_ = nullptr;
    orv::XpBs* command2_ = nullptr;
};

} // namespace studio
