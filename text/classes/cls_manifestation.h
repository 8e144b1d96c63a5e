#pragma once
// ClsManifestation: offers the choice between the themed and the classic
// style by writing or deleting the program's manifest file, binds one host
// control (push button, check box, option pair, one or two menu actions,
// list item, tool button with or without a menu) that shows the choice, and
// offers a restart after a switch. The editor carries it; nothing creates it.
// Themes exist only from version 5.1 of the system's version query on; on
// this system the query fails, so every instance stays locked.

#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QListWidget;
class QToolBar;

namespace textorvane {

class ClsManifestation {
public:
    // The editor's identity: company and product "Text Orvane 1.3",
    // executable "textorvane".
    explicit ClsManifestation(const QString& company = QStringLiteral("Text Orvane 1.3"),
                              const QString& product = QStringLiteral("Text Orvane 1.3"),
                              const QString& executable = QStringLiteral("textorvane"),
                              const QString& comments = QStringLiteral("Text Orvane 1.3"));

    void about();
    void Action();
    void CheckBox(QAbstractButton* c);
    void CommandButton(QAbstractButton* c);
    QString DemoDisplayManifest() const;
    void DemoVB6Manifest();
    void Listbox(QListWidget* l, int item);
    void Manifest();
    void Menu1item(QAction* m, bool chek);
    void Menu2items(QAction* m1, QAction* m2);
    void OptionButtons(QAbstractButton* c, QAbstractButton* c2);
    void ToolBarButton(QToolBar* tb, const QString& buttonKey, bool icn, bool txt, bool inverse, const QString& key1,
                       const QString& key2);
    void ToolBarButtonMenu(QToolBar* tb, const QString& buttonKey, bool subToggle, bool icn, bool txt, bool inverse,
                           const QString& key1, const QString& key2);

    // The toolbar's image list: the icon of a key.
    void setImages(std::function<QIcon(const QString& key)> images) { images_ = std::move(images); }

    // Queries the members above are built on.
    QString StyleText(int kind);
    QString ManifestText() const;
    QString ManifestPath() const;
    bool ManifestExists();
    bool IsWindowsXP();
    bool locked() const { return locked_; }
    QString identityName() const { return name_; }

private:
    enum class Kind { None, PushButton, CheckBox, Option, Menu, ListBox, ToolBar };

    bool AskRestart(bool changed);
    bool WriteManifest();
    bool DeleteManifest();
    void RestartProgram();
    void SetPair(QAbstractButton* first, QAbstractButton* second);
    void SetPair(QAction* first, QAction* second);
    void RefreshControl();
    void SetToggle(QAbstractButton* control, bool flag);
    void SetToggle(QAction* control, bool flag);
    void SetMenuCaption(QAction* item);
    QWidget* boundWidget() const;
    void disableBound();

    QString executable_;
    QString name_, description_, version_;
    bool locked_ = true;
    std::optional<bool> xp_;
    Kind kind_ = Kind::None;
    QPointer<QAbstractButton> button_, button2_;
    QPointer<QAction> action_, action2_;
    QPointer<QListWidget> list_;
    QPointer<QToolBar> toolbar_;
    int menuKind_ = 0;
    bool menuCheck_ = false;
    int listIndex_ = 0;
    int toolbarKind_ = 0;
    QString buttonKey_, key1_, key2_;
    bool subToggle_ = false, icn_ = false, txt_ = false, inverse_ = false;
    std::function<QIcon(const QString&)> images_;
};

} // namespace textorvane
