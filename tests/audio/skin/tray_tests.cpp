/*
 * Drives the tray control from both of its ends. Positions passed to boxMouseMove, or desktop
 * actions passed to deliver, are decoded into signals, which the first test collects in order in a
 * log. The icon test installs a recording backend through TrayHost, so what the control hands to
 * the desktop can be read back without a real tray. The backend is shared state set by TrayHost,
 * so a CTray that shows an icon has to be destroyed before its host.
 */
#include "tray.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::skin;

namespace {
// The box is a child of the window and is freed with it. The backend pointer is cleared in the
// destructor body, which runs before the backend member itself is destroyed.
struct TrayHost {
    shell::RecordingTrayBackend backend;
    QWidget window;
    forms::PictureBox* box = new forms::PictureBox(&window);
    TrayHost()
    {
        shell::setTrayBackend(&backend);
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(Qt::red);
        box->setPicture(icon);
    }
    ~TrayHost() { shell::setTrayBackend(nullptr); }
};

} // namespace

TEST(Tray, DecoderAndBusyFlag)
{
    CTray t;
    std::vector<std::string> log;
    QObject::connect(&t, &CTray::MouseMoveX, [&] { log.push_back("move"); });
    QObject::connect(&t, &CTray::LButtonDown, [&] { log.push_back("ldown"); });
    QObject::connect(&t, &CTray::LButtonUp, [&] { log.push_back("lup"); });
    QObject::connect(&t, &CTray::LButtonDblClick, [&] { log.push_back("ldbl"); });
    // 515 outside a handler gives "move" and "ldbl". Here it may add only "move", so a missing
    // "ldbl" shows that the busy flag holds back button events during a handler.
    QObject::connect(&t, &CTray::RButtonDown, [&] {
        log.push_back("rdown");
        // A nested callback while the handler runs: only MouseMoveX.
        t.boxMouseMove(515 * 15);
    });
    QObject::connect(&t, &CTray::RButtonUp, [&] { log.push_back("rup"); });
    QObject::connect(&t, &CTray::RButtonDblClick, [&] { log.push_back("rdbl"); });
    const struct {
        int message;
        std::vector<std::string> want;
    } table[] = {{512, {"move"}},          {513, {"move", "ldown"}}, {514, {"move", "lup"}},
                 {515, {"move", "ldbl"}},  {516, {"move", "rdown", "move"}},
                 {517, {"move", "rup"}},   {518, {"move", "rdbl"}},  {600, {"move"}}};
    for (const auto& row : table) {
        log.clear();
        // The position carries the message number times 15, so 513 goes in as 7695 and must come
        // out as a left button press.
        t.boxMouseMove(float(row.message * 15));
        EXPECT_EQ(log, row.want) << row.message;
        // The flag must be clear again after each row, also after 516, whose handler called back
        // into the control.
        EXPECT_FALSE(t.busy());
    }
    // Desktop actions go in as message pairs.
    log.clear();
    t.deliver(shell::TrayAction::Click);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "ldown", "move", "lup"}));
    log.clear();
    t.deliver(shell::TrayAction::DoubleClick);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "ldbl"}));
    log.clear();
    // Three moves are expected: one for each message of the pair, and between them the one from
    // the RButtonDown handler above.
    t.deliver(shell::TrayAction::Context);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "rdown", "move", "move", "rup"}));
}

TEST(Tray, TipFieldIsSixtyFourCharacters)
{
    const QString f = CTray::tipField(QStringLiteral("abc"));
    EXPECT_EQ(f.size(), 64);
    // The field is the text, one null and then spaces: 3 + 1 + 60 = 64.
    EXPECT_EQ(f, QStringLiteral("abc") + QChar(0) + QString(60, QChar(' ')));
    EXPECT_EQ(CTray::tipField(QString(70, QChar('x'))), QString(64, QChar('x')));
    // With 63 characters the null takes the last place and no padding is left; at 64 or more, as
    // above, there is no null at all.
    EXPECT_EQ(CTray::tipField(QString(63, QChar('y'))), QString(63, QChar('y')) + QChar(0));
    CTray t;
    EXPECT_EQ(t.TipText(), QString(64, QChar(0)));
    t.setTipText(QStringLiteral("Ünïcode ♪"));
    EXPECT_EQ(t.tipShown(), QStringLiteral("Ünïcode ♪"));
}

TEST(Tray, ShowIconTellsTheTruthAndDestructionRemovesTheIcon)
{
    TrayHost h;
    {
        // The inner scope ends the control's life while the backend is still installed, so its
        // destructor can take the icon away.
        CTray t;
        EXPECT_FALSE(t.ShowIcon()); // no picture box yet
        EXPECT_EQ(h.backend.last, nullptr);
        t.setPicbox(h.box);
        t.setTipText(QStringLiteral("Audio Orvane 1.3"));
        h.backend.available = false;
        EXPECT_FALSE(t.ShowIcon());
        EXPECT_EQ(h.backend.shownIcons, 0);
        h.backend.available = true;
        EXPECT_TRUE(t.ShowIcon()); // a later call tries again
        ASSERT_NE(h.backend.last, nullptr);
        EXPECT_EQ(h.backend.last->tip, QStringLiteral("Audio Orvane 1.3"));
        EXPECT_EQ(h.backend.last->icon.pixel(0, 0), qRgb(255, 0, 0));
        t.setTipText(QStringLiteral("Playing"));
        // A shown icon takes the new tip at once, without another ShowIcon.
        EXPECT_EQ(h.backend.last->tip, QStringLiteral("Playing"));
        QImage blue(16, 16, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        h.box->setPicture(blue);
        t.pictureChanged();
        EXPECT_EQ(h.backend.last->icon.pixel(0, 0), qRgb(0, 0, 255));
        int dbl = 0;
        QObject::connect(&t, &CTray::LButtonDblClick, [&] { ++dbl; });
        // The action starts at the recorded icon and has to travel back through the control to its
        // signal.
        h.backend.last->act(shell::TrayAction::DoubleClick);
        EXPECT_EQ(dbl, 1);
        t.DeleteIcon();
        EXPECT_EQ(h.backend.shownIcons, 0);
        EXPECT_TRUE(t.ShowIcon());
        EXPECT_EQ(h.backend.shownIcons, 1);
    }
    // The last ShowIcon left one icon in place, so only the destructor can have brought the count
    // to 0.
    EXPECT_EQ(h.backend.shownIcons, 0);
}
