#pragma once
// frmIceCreamParlor: the "Change IE6 title" dialog. Stores the text box's
// text as the current user's Internet Explorer "Window Title".

#include "registry/registry.h"
#include "tweaks/registry_routines.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLineEdit;

namespace orv {
class XpBs;
}

namespace zuruv {

class frmIceCreamParlor : public QWidget {
    Q_OBJECT
public:
    explicit frmIceCreamParlor(orv::registry::Store store = orv::registry::Store::user(), QWidget* parent = nullptr);
    ~frmIceCreamParlor() override;

    QLineEdit* txtNewStartPage() const { return text_; }
    orv::XpBs* cmdWriteRemote() const { return button_; }

    static const QString kKeyRoot, kSubkey, kKeyPath, kValueName;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void onZuruv();

    std::unique_ptr<RegistryRoutines> reg_;
    QLineEdit* text_ = nullptr;
    orv::XpBs* button_ = nullptr;
    QImage background_;
};

} // namespace zuruv
