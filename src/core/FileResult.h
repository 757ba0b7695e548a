#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace tavix {

// How a load or a save of a data file ended: done, or failed with the
// message the user is shown. Core code only tells; the window decides what
// the user sees.
class [[nodiscard]] FileResult
{
public:
    // Done.
    FileResult() = default;
    static FileResult failure(QString message)
    {
        FileResult failed;
        failed.m_error = std::move(message);
        failed.m_failed = true;
        return failed;
    }

    bool ok() const { return !m_failed; }
    // Why it failed, in the words the user is shown; empty when it did not.
    const QString &error() const { return m_error; }

    // For the result of reading a file that a window shows: the save that
    // would replace that file. A file that exists but could not be read may
    // hold more than the window does, so it is never written over: save()
    // runs only after a read that went well (a missing file reads well), and
    // otherwise the save fails, saying refusal.
    FileResult thenSave(const std::function<FileResult()> &save, const QString &refusal) const
    {
        return ok() ? save() : failure(refusal);
    }

private:
    QString m_error;
    bool m_failed = false;
};

// What a load gives: the value read, and how the reading ended.
template <typename T> struct [[nodiscard]] Loaded
{
    T value;
    FileResult result;
};

} // namespace tavix
