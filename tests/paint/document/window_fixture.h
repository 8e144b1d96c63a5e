#pragma once
// A main window stand-in and a private temporary and settings folder for
// tests of the image window.

#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "forms/ui_services.h"
#include "settings/settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zuvov::test {

class TestMainWindow : public StandaloneMainWindow {
public:
    bool MySaveAs(frmImage& window) override
    {
        StandaloneMainWindow::MySaveAs(window);
        if (saveResult)
            window.alreadysaved = true;
        return saveResult;
    }
    bool saveResult = true;
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempFolder()));
        QDir().mkpath(tempFolder());
        QDir().mkpath(settingsFolder());
        orv::settings::setRoot(settingsFolder());
        resetToolState();
        setMainWindowServices(&main_);
        ui_ = std::make_unique<orv::forms::ScopedUiServices>(&scripted_);
    }

    void TearDown() override
    {
        for (auto& w : windows_)
            delete w.data();
        windows_.clear();
        ui_.reset();
        setMainWindowServices(nullptr);
        orv::settings::setRoot(QString());
        qputenv("TMPDIR", oldTmp_);
    }

    QString tempFolder() const { return temp_.path() + "/tmp"; }
    QString settingsFolder() const { return temp_.path() + "/cfg"; }

    void setSetting(const char* key, const char* value)
    {
        orv::settings::SaveSetting(kProgramTitle, "Settings", key, value);
    }

    // Files in the temporary folder.
    QStringList tempFiles() const
    {
        QStringList names = QDir(tempFolder()).entryList(QDir::Files);
        QStringList paths;
        for (const QString& n : names)
            paths.append(tempFolder() + "/" + n);
        return paths;
    }

    // A new window holding a w x h picture of one colour, fitted, with
    // snapshot 0 pushed, as the File commands make one.
    frmImage* openPicture(int w, int h, QRgb color = qRgb(255, 255, 255))
    {
        frmImage* form = NewImageWindowFor();
        windows_.push_back(form);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        form->PicMerge->setPicture(img);
        FitToPicture(*form);
        form->Picsize();
        form->Backup();
        return form;
    }

    // Draws a change into the picture and pushes it.
    void change(frmImage& form, QRgb color)
    {
        form.PicMerge->image().fill(color);
        form.Image1->setPicture(form.PicMerge->image());
        form.Backup();
    }

    static QRgb pixel(frmImage& form) { return form.PicMerge->image().pixel(0, 0) | 0xFF000000u; }

    // A restored window of the given outer size in twips.
    static void restore(frmImage& form, double width, double height)
    {
        form.setWindowState(vbNormal);
        form.setWidth(width);
        form.setHeight(height);
    }

    TestMainWindow main_;
    orv::forms::ScriptedUiServices scripted_;
    std::vector<QPointer<frmImage>> windows_;

private:
    QTemporaryDir temp_;
    QByteArray oldTmp_;
    std::unique_ptr<orv::forms::ScopedUiServices> ui_;
};

} // namespace zuvov::test
