#pragma once
// Freezes redrawing of a window while a layout changes in several steps, and
// lets it go on every path out of the scope. Locks nest: the window redraws
// again when the last lock on it ends, in the state it had before the first.

#include <QPointer>
#include <QWidget>

namespace orv::forms {

class UpdateLock {
public:
    explicit UpdateLock(QWidget* window);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // Ends this lock early (idempotent).
    void release();
    // Number of locks now held on `window`.
    static int depth(const QWidget* window);

private:
    QPointer<QWidget> window_;
    const QWidget* key_ = nullptr;
    bool held_ = false;
};

} // namespace orv::forms
