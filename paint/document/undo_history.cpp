/*
 * Tracks undo steps as two lists: paths by snapshot number, and an order list of those numbers as
 * text. The current index moves through the order list, and each lookup goes from entry to number
 * to path.
 */
#include "document/undo_history.h"

#include "basic/basic.h"

namespace zuvov {

int UndoHistory::snapshotAt(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    return static_cast<int>(orv::basic::Val(order_.at(index)));
}

QString UndoHistory::pathAt(int index) const
{
    const int n = snapshotAt(index);
    return n >= 0 && n < backup_.size() ? backup_.at(n) : QString();
}

bool UndoHistory::atFirstSnapshot() const { return index_ >= 0 && snapshotAt(index_) == 0; }

void UndoHistory::push(const QString& path)
{
    backup_.append(path);
    // The number is the path's index in backup_, so the path must be appended first.
    order_.append(orv::basic::Str(static_cast<long long>(backup_.size() - 1)));
    index_ = count() - 1;
}

std::optional<QString> UndoHistory::applyLimit(int limit)
{
    if (limit < 0 || count() <= limit + 1)
        return std::nullopt;
    const QString path = pathAt(0);
    // Only the order entry goes; backup_ keeps its path so later numbers stay valid. With limit 2
    // and four entries at index 3, three remain and the index becomes 2.
    order_.removeFirst();
    if (index_ > 0)
        --index_;
    return path;
}

QString UndoHistory::undoPath() const { return canUndo() ? pathAt(index_ - 1) : QString(); }
QString UndoHistory::redoPath() const { return canRedo() ? pathAt(index_ + 1) : QString(); }

QString UndoHistory::undo()
{
    if (!canUndo())
        return QString();
    --index_;
    return pathAt(index_);
}

QString UndoHistory::redo()
{
    if (!canRedo())
        return QString();
    ++index_;
    return pathAt(index_);
}

QStringList UndoHistory::livePaths() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(pathAt(i));
    return out;
}

void UndoHistory::clear()
{
    backup_.clear();
    order_.clear();
    index_ = -1;
}

} // namespace zuvov
