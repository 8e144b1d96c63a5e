#pragma once
// What the libFuzzer targets share: a Qt application for the readers that
// need one, a regular file holding the input for readers that take a path,
// and a check that stops the run with a message.

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

inline void startQt(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

// Fails the run: what must hold did not.
[[noreturn]] inline void broken(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void require(bool ok, const char* what)
{
    if (!ok)
        broken(what);
}

// One in-memory regular file, rewritten for every input; its path goes to
// readers that open files by name.
class InputFile {
public:
    InputFile() : fd_(::memfd_create("fuzz-input", 0))
    {
        require(fd_ >= 0, "memfd_create");
        path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    const QString& write(const std::uint8_t* data, std::size_t size)
    {
        require(::ftruncate(fd_, 0) == 0, "ftruncate");
        std::size_t done = 0;
        while (done < size) {
            const ssize_t w = ::pwrite(fd_, data + done, size - done, off_t(done));
            require(w > 0, "pwrite");
            done += std::size_t(w);
        }
        return path_;
    }

private:
    int fd_;
    QString path_;
};

} // namespace fuzzsupport
