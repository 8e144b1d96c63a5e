/*
 * Runs one blocking libcurl transfer per call and turns its outcome into a FetchResult. The
 * address is checked first; then libcurl calls back with each piece of the body, which goes to the
 * result or to the caller's stream, and with progress, where a cancel flag is read. The callbacks
 * and fetch share a Sink on the stack, whose overflow mark later tells a stop for size from other
 * write errors.
 */
#include "net/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace orv::net {

namespace {

// Points into fetch's result and options and owns none of them, so it must not outlive the
// transfer. received counts only in stream mode; otherwise the body's own length is the count.
struct Sink {
    std::string* body;
    std::int64_t max;
    bool truncate;
    const std::function<bool(const char*, std::size_t)>* stream;
    CURL* curl;
    std::int64_t received = 0;
    bool overflow = false;
};

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (*sink->stream) {
        // Only a 200 answer's body reaches the stream.
        long status = 0;
        curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
        // Bytes of a non-200 answer count towards the limit too, though they are dropped, so a
        // long error page also ends as TooLarge.
        sink->received += static_cast<std::int64_t>(n);
        if (sink->received > sink->max) {
            sink->overflow = true;
            return 0;
        }
        if (status == 200 && !(*sink->stream)(data, n))
            return 0;
        return n;
    }
    // With max 100 and 60 bytes held, a piece of 50 finds room for 40: those are kept, and the
    // short return makes libcurl stop with a write error. A piece that fits exactly sets no
    // overflow.
    const auto room = static_cast<size_t>(std::max<std::int64_t>(0, sink->max - static_cast<std::int64_t>(sink->body->size())));
    if (n > room) {
        sink->body->append(data, room);
        sink->overflow = true;
        return 0; // stops the transfer
    }
    sink->body->append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// The prefix must be given in lower case, since only s is folded.
bool startsWithNoCase(const std::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool isWebAddress(const std::string& url)
{
    return (startsWithNoCase(url, "http://") && url.size() > 7) || (startsWithNoCase(url, "https://") && url.size() > 8);
}

FetchResult fetch(const std::string& url, const FetchOptions& options)
{
    FetchResult r;
    if (!isWebAddress(url) || url.find_first_of(" \t\r\n") != std::string::npos) {
        r.status = FetchStatus::BadAddress;
        r.error = "not an http or https address: " + url;
        return r;
    }
    static std::once_flag once;
    // Global setup runs once even when several threads make their first fetch together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "the transfer library could not start";
        return r;
    }
    Sink sink{&r.body, options.maxBytes, options.truncate, &options.stream, curl};
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // Larger reads, as the curl program makes them.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 100L * 1024);
    // Lets libcurl refuse a declared length above the limit before the body arrives; when
    // truncating, that would lose the part to be kept.
    if (!options.truncate)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    if (options.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.cancel));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode rc = curl_easy_perform(curl);
    // The status has to be read while the handle still exists.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.httpStatus);
    curl_easy_cleanup(curl);

    const std::string reason = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    // Tested before the switch, where a stop made by onData would arrive as a plain write error
    // and be reported as Failed.
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        if (options.truncate && !options.stream && rc == CURLE_WRITE_ERROR && r.httpStatus == 200) {
            r.status = FetchStatus::Ok;
            return r;
        }
        r.status = FetchStatus::TooLarge;
        r.error = "the answer is larger than " + std::to_string(options.maxBytes) + " bytes";
        r.body.clear();
        return r;
    }
    switch (rc) {
    case CURLE_OK:
        if (r.httpStatus == 200) {
            r.status = FetchStatus::Ok;
        } else {
            r.status = FetchStatus::HttpStatus;
            r.error = "the server answered " + std::to_string(r.httpStatus);
            r.body.clear();
        }
        return r;
    case CURLE_OPERATION_TIMEDOUT:
        r.status = FetchStatus::Timeout;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        r.status = FetchStatus::Unreachable;
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        r.status = FetchStatus::BadAddress;
        break;
    default:
        // A set cancel flag and a stream that returned false both land here.
        r.status = FetchStatus::Failed;
        break;
    }
    r.error = reason;
    r.body.clear();
    return r;
}

} // namespace orv::net
