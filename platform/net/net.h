#pragma once
// Fetching one address as bytes over HTTP or HTTPS (libcurl): certificates
// verified, at most three redirects and only to http or https, a connect
// and a total time limit and a size limit. Plain C++: no Qt.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orv::net {

enum class FetchStatus {
    Ok,          // a 200 answer; body holds it
    HttpStatus,  // another status (httpStatus)
    Timeout,
    TooLarge,    // more than maxBytes (unless truncate)
    Unreachable, // no such host, or nothing listening
    BadAddress,  // not an http or https address
    Failed,      // anything else (TLS, too many redirects, ...)
};

struct FetchOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::int64_t maxBytes = 64LL << 20;
    // Keep the first maxBytes of a longer answer instead of failing.
    bool truncate = false;
    // Set from another thread to give up soon (reported as Failed).
    const std::atomic<bool>* cancel = nullptr;
    // When set, a 200 answer's bytes go here as they arrive instead of into
    // the result's body; false stops the transfer (Failed).
    std::function<bool(const char* data, std::size_t size)> stream;
};

struct FetchResult {
    FetchStatus status = FetchStatus::Failed;
    long httpStatus = 0;
    std::string body;
    std::string error;   // one line for the user or the log
    bool ok() const { return status == FetchStatus::Ok; }
};

// True for "http://..." and "https://..." (scheme in any letter case).
bool isWebAddress(const std::string& url);

FetchResult fetch(const std::string& url, const FetchOptions& options = {});

} // namespace orv::net
