/*
 * Gives a test real endpoints on the loopback address, each on a port the kernel picks, so tests
 * running side by side don't collide. LocalHttpServer starts a child process that binds port 0,
 * prints the port it got and then serves; the constructor waits for that line, so the address is
 * usable once running() is true. The folder on disk is the only link after that: files put or
 * removed there show in the next request. RawListener makes a bare socket in the test's own
 * process instead, for connections that are refused or left without an answer.
 */
#pragma once
// A web server for one test: Python's http.server on 127.0.0.1 and a free
// port, serving a temporary folder. "/redirect?to=ADDRESS" answers 302 to
// ADDRESS. Also a listener that accepts connections and never answers.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::test {

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        // Log lines are dropped because nobody reads the child's output after the port. The
        // redirect takes its target from the decoded query, "/" when there is none, and sends a
        // length of 0 so the client doesn't wait for a body.
        static const char* script = R"PY(
import functools, http.server, sys, urllib.parse
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == '/redirect':
            to = urllib.parse.parse_qs(url.query).get('to', ['/'])[0]
            self.send_response(302)
            self.send_header('Location', to)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        return super().do_GET()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromLatin1(script), dir_.path()});
        // Each wait may take up to 10 seconds. If either fails, or the line is not a number, the
        // port stays 0 and running() is false, so a test should ask that first.
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(10000))
            return;
        port_ = process_.readLine().trimmed().toInt();
    }
    ~LocalHttpServer()
    {
        // serve_forever doesn't return, so the child is killed. Waiting for its end here means it
        // is gone before the folder it serves is deleted.
        process_.kill();
        process_.waitForFinished();
    }
    bool running() const { return port_ > 0; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }
    int port() const { return port_; }
    QString folder() const { return dir_.path(); }
    void put(const QString& path, const QByteArray& bytes)
    {
        // Missing parent folders are made and an existing file is replaced. A file that can't be
        // opened is skipped without a report.
        const QString full = dir_.filePath(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    void remove(const QString& path) { QFile::remove(dir_.filePath(path)); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// A socket listening on 127.0.0.1 and a free port; with `listen` false it
// is only bound, so nothing answers there.
class RawListener {
public:
    explicit RawListener(bool listen)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which asks the kernel for a free one.
        // getsockname below reads back which one it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // A port that is bound but not listening refuses connections at once, and holding it keeps
        // other programs from taking it. With listen, up to about 16 connections queue up and are
        // completed although no accept follows.
        if (listen)
            ::listen(fd_, 16);
    }
    ~RawListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Accepts TCP connections (the kernel completes them) and never answers.
class SilentServer : public RawListener {
public:
    SilentServer() : RawListener(true) {}
};

} // namespace orv::test
