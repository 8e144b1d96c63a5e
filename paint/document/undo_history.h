#pragma once
// Bookkeeping of an image window's undo history: the snapshot paths by
// number (ListBackup) and the ordered entries with the current position
// (ListBUorder and its selected index). Files are the window's business;
// this class only says which path to load or delete.

#include <QString>
#include <QStringList>

#include <optional>

namespace zuvov {

class UndoHistory {
public:
    // Path of snapshot n is entry n; entries are only appended.
    const QStringList& ListBackup() const { return backup_; }
    // Snapshot numbers as text with a leading blank (" 0", " 1", ...).
    const QStringList& ListBUorder() const { return order_; }
    // The selected entry of ListBUorder: the state the picture shows; -1 when empty.
    int ListIndex() const { return index_; }
    int count() const { return static_cast<int>(order_.size()); }

    // Snapshot number and path of ListBUorder's entry `index`.
    int snapshotAt(int index) const;
    QString pathAt(int index) const;
    // True when the current entry is snapshot 0 (the creator's picture).
    bool atFirstSnapshot() const;

    // Appends a new snapshot at the end and makes it current.
    void push(const QString& path);
    // With a limit of L steps (L >= 0), drops the first entry when there are
    // more than L + 1 and returns the path of its snapshot; at most one per
    // call. A negative limit means unlimited.
    std::optional<QString> applyLimit(int limit);

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ >= 0 && index_ < count() - 1; }
    // Path one step back / forward without moving; "" when there is none.
    QString undoPath() const;
    QString redoPath() const;
    // Moves one step back / forward and returns the path there; "" and no
    // move when there is none.
    QString undo();
    QString redo();

    // Paths of the snapshots the history still refers to.
    QStringList livePaths() const;
    void clear();

private:
    QStringList backup_;
    QStringList order_;
    int index_ = -1;
};

} // namespace zuvov
