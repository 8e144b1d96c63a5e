/*
 * SetUp points the environment, the settings root, the tool state and the message boxes at fresh
 * per-test values before a test creates its window through makeMain or start. The environment
 * values it replaces are kept in saved_, and TearDown puts them back once the window is gone.
 * Tests steer the new-image dialog with acceptNewDialog, then read the outcome from the window,
 * scripted_, modalDialogs and the stored settings.
 */
#pragma once
// A main window in private settings, data, runtime and temporary folders,
// with scripted message boxes and a scripted new-image dialog.

#include "mainwindow/frm_main.h"
#include "mainwindow/handoff.h"

#include "document/frm_image.h"
#include "document/tool_state.h"
#include "document/zoom.h"
#include "frm_new.h"

#include "files/files.h"
#include "forms/ui_services.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Must sit in the global namespace beside QString, where googletest finds it by argument lookup
// and prints text in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zuvov::test {

class MainTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        for (const char* sub : {"/cfg", "/data", "/run", "/tmp", "/pics"})
            QDir().mkpath(temp_.path() + sub);
        // The runtime folder must belong to its owner alone (mode 0700), as the XDG rules demand.
        QFile::setPermissions(runFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        saveEnv("XDG_CONFIG_HOME", temp_.path() + "/cfg");
        saveEnv("XDG_DATA_HOME", temp_.path() + "/data");
        saveEnv("XDG_RUNTIME_DIR", runFolder());
        saveEnv("TMPDIR", temp_.path() + "/tmp");
        orv::settings::setRoot(temp_.path() + "/cfg/OrvaneStudio");
        resetToolState();
        zoomMenus().show(15);
        ui_ = std::make_unique<orv::forms::ScopedUiServices>(&scripted_);
    }

    void TearDown() override
    {
        // The window goes first, while the scripted message boxes are still installed and the
        // private folders still exist.
        main_.reset();
        ui_.reset();
        orv::settings::setRoot(QString());
        // Undone newest first, so a variable saved twice ends with its oldest value.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

    void saveEnv(const char* name, const QString& value)
    {
        // A null array records that the variable was not set, which makes TearDown unset it
        // instead of leaving it empty.
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, QFile::encodeName(value));
    }

    QString runFolder() const { return temp_.path() + "/run"; }
    QString picsFolder() const { return temp_.path() + "/pics"; }

    // A main window; `answer` runs each modal dialog of the File commands
    // (by default the new-image dialog is cancelled).
    frmMain& makeMain()
    {
        main_ = std::make_unique<frmMain>();
        // The flag is read when a dialog runs, so a test may set it after this call.
        main_->setModalRunner([this](QDialog& d) {
            ++modalDialogs;
            if (acceptNewDialog) {
                if (auto* n = dynamic_cast<frmNew*>(&d))
                    n->cmdOK_Click();
            }
        });
        return *main_;
    }

    // Starts a main window with `commandLine`; true when it runs.
    bool start(const QString& commandLine = QString())
    {
        makeMain();
        return main_->Load(commandLine);
    }

    QString setting(const char* key)
    {
        return orv::settings::GetSetting("Zuvov Orvane 1.3", "Settings", key, "<none>");
    }
    void setSetting(const char* key, const char* value)
    {
        orv::settings::SaveSetting("Zuvov Orvane 1.3", "Settings", key, value);
    }

    // A BMP picture of `w` x `h` in one colour.
    QString makeBmp(const QString& name, int w, int h, QColor color = Qt::green)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        const QString path = picsFolder() + "/" + name;
        // A non-fatal check, since ASSERT cannot be used in a function that returns a value. A
        // subfolder in `name` must exist already.
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }

    // Declared first and so destroyed last, after the window and the services that may use it.
    QTemporaryDir temp_;
    orv::forms::ScriptedUiServices scripted_;
    std::unique_ptr<orv::forms::ScopedUiServices> ui_;
    std::unique_ptr<frmMain> main_;
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
    int modalDialogs = 0;
    bool acceptNewDialog = false;
};

} // namespace zuvov::test
