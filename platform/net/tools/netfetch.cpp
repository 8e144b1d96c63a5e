// netfetch URL [--max BYTES]: prints the body of a 200 answer and exits 0;
// otherwise prints one line saying why and exits 1.

#include "net/net.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string url;
    orv::net::FetchOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long long v = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || v < 0) {
                std::fprintf(stderr, "netfetch: --max takes a number of bytes\n");
                return 2;
            }
            options.maxBytes = v;
        } else if (url.empty() && argv[i][0] != '-') {
            url = argv[i];
        } else {
            url.clear();
            break;
        }
    }
    if (url.empty()) {
        std::fprintf(stderr, "usage: netfetch URL [--max BYTES]\n");
        return 2;
    }
    // The body goes out as it arrives.
    options.stream = [](const char* data, std::size_t size) { return std::fwrite(data, 1, size, stdout) == size; };
    const orv::net::FetchResult r = orv::net::fetch(url, options);
    if (!r.ok()) {
        std::fflush(stdout);
        std::fprintf(stderr, "netfetch: %s\n", r.error.c_str());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
