/*
 * Runs an external encoder program and builds what it needs: an argument list split from a command
 * line and a 44-byte WAV header. start() spawns the program with pipes on its three standard
 * streams, write() pushes bytes into a non-blocking input pipe, and stop() closes that pipe, reaps
 * the process and joins the drain thread. The drain thread alone appends to errText_, which has no
 * lock, so the text is settled only after stop(). A write failure sets broken_, which makes later
 * writes fail at once.
 */
#include "audio/encoder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv::audio {

namespace {

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The disposition belongs to the whole process and is set once. With SIGPIPE ignored, writing to a
// pipe nobody reads returns EPIPE, which write() turns into a plain failure instead of the process
// being killed.
void ignoreSigpipeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, nullptr);
    });
}

// Least significant byte first, as RIFF requires, whatever the host's byte order: 44100 (0xAC44)
// is stored as 44 AC 00 00.
void put32(std::vector<unsigned char>& v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<unsigned char>(x >> (8 * i));
}

void put16(std::vector<unsigned char>& v, std::size_t at, std::uint16_t x)
{
    v[at] = static_cast<unsigned char>(x);
    v[at + 1] = static_cast<unsigned char>(x >> 8);
}

}  // namespace

// The RIFF size field holds the data size plus 36, so the data size is capped at 0xFFFFFFFF - 36
// to keep that sum within 32 bits. For 44100 Hz, stereo, 16 bits the frame size is 2 * 16 / 8 = 4
// and the byte rate 176400.
std::vector<unsigned char> wavHeader(int rate, int channels, int bits, bool isFloat, std::size_t dataBytes)
{
    std::vector<unsigned char> h(44, 0);
    std::memcpy(&h[0], "RIFF", 4);
    std::uint64_t data = std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36);
    put32(h, 4, static_cast<std::uint32_t>(data + 36));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(h, 16, 16);
    put16(h, 20, isFloat ? 3 : 1);
    put16(h, 22, static_cast<std::uint16_t>(channels));
    put32(h, 24, static_cast<std::uint32_t>(rate));
    int align = channels * bits / 8;
    put32(h, 28, static_cast<std::uint32_t>(rate * align));
    put16(h, 32, static_cast<std::uint16_t>(align));
    put16(h, 34, static_cast<std::uint16_t>(bits));
    std::memcpy(&h[36], "data", 4);
    put32(h, 40, static_cast<std::uint32_t>(data));
    return h;
}

PipeEncoder::~PipeEncoder() { stop(); }

// A second start needs stop() first: assigning to drainer_ while it still holds a joinable thread
// terminates the process.
bool PipeEncoder::start(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    ignoreSigpipeOnce();
    int in[2], out[2], errp[2];
    // Close-on-exec keeps these descriptors out of other spawned programs. An encoder that
    // inherited the write end of another's input would keep that one from ever seeing its end of
    // input.
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    if (pipe2(errp, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        return false;
    }
    // A larger pipe lets decoding run ahead of the encoder.
    fcntl(in[1], F_SETPIPE_SZ, 1 << 20);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errp[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals stay ignored across exec, so SIGPIPE is put back to its default for the
    // encoder, which also starts with no signal blocked.
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The child has its own copies. Keeping out[1] or errp[1] open here would mean drain() never
    // sees the end of those pipes.
    close(in[0]);
    close(out[1]);
    close(errp[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(errp[0]);
        return false;
    }
    pid_ = pid;
    inFd_ = in[1];
    // Non-blocking, so that a full pipe shows up as EAGAIN and write() can time its wait.
    fcntl(inFd_, F_SETFL, fcntl(inFd_, F_GETFL) | O_NONBLOCK);
    broken_ = false;
    exited_ = false;
    status_ = 0;
    stopDrain_ = false;
    drainer_ = std::thread([this, o = out[0], e = errp[0]] { drain(o, e); });
    return true;
}

void PipeEncoder::drain(int outFd, int errFd)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        int ready = poll(fds, 2, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        // Once the program has ended, a descendant still holding its output
        // open must not keep this thread (and the caller) waiting.
        if (ready == 0) {
            // Looked at only after 100 ms without output, so what is already in the pipes is read
            // first.
            if (stopDrain_)
                break;
            continue;
        }
        for (auto& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(p.fd, buf, sizeof buf);
            if (n > 0) {
                if (p.fd == errFd) {
                    errText_.append(buf, static_cast<std::size_t>(n));
                    // Trimming at 8192 down to the last 4096 bytes bounds the memory while keeping
                    // the end of the text.
                    if (errText_.size() > 8192)
                        errText_.erase(0, errText_.size() - 4096);
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            close(p.fd);
            p.fd = -1;
            --open;
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0)
            close(p.fd);
}

bool PipeEncoder::write(const void* data, std::size_t size)
{
    if (inFd_ < 0 || broken_)
        return false;
    const char* p = static_cast<const char*>(data);
    int stalledMs = 0;
    while (size > 0) {
        ssize_t n = ::write(inFd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // A busy encoder is waited for; one that stops reading for
                // half a minute without exiting is given up on, so the
                // program never hangs on it.
                pollfd pf{inFd_, POLLOUT, 0};
                int r = poll(&pf, 1, 250);
                if (r > 0 && !(pf.revents & (POLLERR | POLLHUP))) {
                    // Let the encoder take a good part of the full pipe
                    // before writing again, rather than waking both sides
                    // for every page it reads.
                    usleep(4000);
                    continue;
                }
                // Each silent poll adds 250 ms, so the 120th in a row reaches 30000 and falls
                // through to failure. Any successful write resets the count.
                if (r == 0 && (stalledMs += 250) < 30000)
                    continue;
                if (r < 0 && errno == EINTR)
                    continue;
            }
            // EPIPE: the encoder has gone; its feed ends, the caller goes on.
            broken_ = true;
            return false;
        }
        stalledMs = 0;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PipeEncoder::active()
{
    if (pid_ < 0 || exited_ || broken_)
        return false;
    int status = 0;
    // A successful waitpid reaps the process, so the status is kept and exited_ stops stop() from
    // waiting for the same pid again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = exitCode(status);
        return false;
    }
    return true;
}

void PipeEncoder::stop()
{
    if (inFd_ >= 0) {
        close(inFd_);
        inFd_ = -1;
    }
    if (pid_ > 0 && !exited_) {
        // The encoder finishes its file once its input ends; one that hangs
        // is ended after a generous wait rather than hanging the program.
        using clock = std::chrono::steady_clock;
        auto deadline = clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (true) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                status_ = exitCode(status);
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
            if (clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                status_ = -1;
                break;
            }
            usleep(2000);
        }
        exited_ = true;
    }
    stopDrain_ = true;
    if (drainer_.joinable())
        drainer_.join();
    pid_ = -1;
}

}  // namespace orv::audio

#include "audio/audio.h"

namespace orv::audio {

// Blanks separate arguments outside quotes, and quotes may open in mid-word: a"b c"d is the one
// argument ab cd, and "" gives an empty one. A backslash escapes only a quote or a backslash, and
// only inside quotes. An unclosed quote runs to the end of the line.
std::vector<std::string> splitCommandLine(const std::string& cmdline)
{
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < cmdline.size(); ++i) {
        char c = cmdline[i];
        if (quoted) {
            if (c == '\\' && i + 1 < cmdline.size() && (cmdline[i + 1] == '"' || cmdline[i + 1] == '\\')) {
                cur += cmdline[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
            inArg = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inArg)
                args.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(cur);
    return args;
}

namespace {

// Directories usually pass the X_OK test too, hence the check for a regular file. No PATH search
// is done here.
bool isProgramFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// For /opt/my enc/lame -b 128 "o.mp3", where /opt/my is no program, the first candidate is /opt/my
// enc/lame; if that is one, the text after it is split into -b, 128 and o.mp3. When no candidate
// matches, as with a bare name found through PATH, the plain split is returned and posix_spawnp
// does the search.
std::vector<std::string> encoderArguments(const std::string& cmdline)
{
    auto args = splitCommandLine(cmdline);
    std::size_t start = cmdline.find_first_not_of(" \t\r\n");
    if (args.empty() || cmdline[start] == '"' || isProgramFile(args[0]))
        return args;
    std::string head = cmdline.substr(start, cmdline.find('"', start) - start);
    for (std::size_t p = head.find(' '); p != std::string::npos; p = head.find(' ', p + 1)) {
        std::size_t end = head.find(' ', p + 1);
        std::string candidate = head.substr(0, end);
        if (candidate.back() == ' ' || !isProgramFile(candidate))
            continue;
        std::vector<std::string> out{candidate};
        if (end != std::string::npos) {
            auto rest = splitCommandLine(cmdline.substr(start + end));
            out.insert(out.end(), rest.begin(), rest.end());
        } else if (start + head.size() < cmdline.size()) {
            auto rest = splitCommandLine(cmdline.substr(start + head.size()));
            out.insert(out.end(), rest.begin(), rest.end());
        }
        return out;
    }
    return args;
}

// Escapes exactly what splitCommandLine() unescapes inside quotes, so the result splits back into
// the same single argument.
std::string quoteArgument(const std::string& arg)
{
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace orv::audio
