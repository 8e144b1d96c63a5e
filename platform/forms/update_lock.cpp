/*
 * Counts locks per window in a shared table: the first lock stores the window's update flag and
 * turns updates off, and the last release erases the entry and puts the flag back.
 */
#include "forms/update_lock.h"

#include <QHash>

namespace orv::forms {

namespace {

struct LockState {
    int count = 0;
    bool wasEnabled = true;
};

QHash<const QWidget*, LockState>& locks()
{
    static QHash<const QWidget*, LockState> table;
    return table;
}

} // namespace

// key_ keeps the address for table lookups after window_ has become null.
UpdateLock::UpdateLock(QWidget* window)
    : window_(window), key_(window)
{
    if (!window)
        return;
    LockState& s = locks()[key_];
    if (s.count == 0) {
        s.wasEnabled = window->updatesEnabled();
        window->setUpdatesEnabled(false);
    }
    ++s.count;
    held_ = true;
}

UpdateLock::~UpdateLock() { release(); }

void UpdateLock::release()
{
    if (!held_)
        return;
    // Cleared first, so release() followed by the destructor lowers the count once.
    held_ = false;
    auto it = locks().find(key_);
    if (it == locks().end())
        return;
    if (--it->count > 0)
        return;
    const bool restore = it->wasEnabled;
    locks().erase(it);
    // The window may have gone while locked; then there is nothing to restore.
    if (window_)
        window_->setUpdatesEnabled(restore);
}

int UpdateLock::depth(const QWidget* window)
{
    auto it = locks().constFind(window);
    return it == locks().constEnd() ? 0 : it->count;
}

} // namespace orv::forms
