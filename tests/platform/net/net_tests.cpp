// The fetch layer against a local web server; no other network.
#include "../../support/local_http_server.h"
#include "net/net.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace orv::net;
using orv::test::LocalHttpServer;
using orv::test::RawListener;
using orv::test::SilentServer;

namespace {

// Paths are passed without a leading slash, so base() has to end in one.
std::string url(const LocalHttpServer& s, const char* path) { return (s.base() + QString::fromLatin1(path)).toStdString(); }

} // namespace

TEST(Fetch, AnswersAndRefusalsFromAWebServer)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    // 10240 bytes in which each byte value occurs 40 times, so a body cut at a NUL or altered as
    // text would fail the comparison below.
    QByteArray all(256 * 40, '\0');
    for (int i = 0; i < all.size(); ++i)
        all[i] = static_cast<char>(i);
    server.put(QStringLiteral("bytes.bin"), all);
    server.put(QStringLiteral("dir/inner.txt"), "inner");

    FetchResult r = fetch(url(server, "bytes.bin"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(QByteArray::fromStdString(r.body), all);

    r = fetch(url(server, "missing.txt"));
    EXPECT_EQ(r.status, FetchStatus::HttpStatus);
    EXPECT_EQ(r.httpStatus, 404);
    EXPECT_TRUE(r.body.empty());

    // The same 1000-byte limit is tried both ways on the 10240-byte file: on its own it turns the
    // fetch into a failure with no body, with truncate it yields the first 1000 bytes as a
    // success.
    FetchOptions small;
    small.maxBytes = 1000;
    r = fetch(url(server, "bytes.bin"), small);
    EXPECT_EQ(r.status, FetchStatus::TooLarge);
    EXPECT_TRUE(r.body.empty());
    small.truncate = true;
    r = fetch(url(server, "bytes.bin"), small);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(QByteArray::fromStdString(r.body), all.left(1000));

    // Redirects: followed to http, never to another scheme, at most three.
    r = fetch(url(server, "redirect?to=/dir/inner.txt"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "inner");
    // The empty body matters as much as the failure: nothing of a local file may come back through
    // a redirect.
    r = fetch(url(server, "redirect?to=file:///etc/passwd"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.empty());
    // Each hop decodes one layer of percent-encoding, so the inner targets are encoded once more
    // per level: %253F becomes %3F after one hop and ? after the next. This chain needs four
    // redirects, one over the limit; the one below needs three and must still arrive.
    const std::string four = "redirect?to=/redirect%3Fto%3D/redirect%253Fto%253D/redirect%25253Fto%25253D/dir/inner.txt";
    r = fetch((server.base() + QString::fromStdString(four)).toStdString());
    EXPECT_FALSE(r.ok());
    const std::string three = "redirect?to=/redirect%3Fto%3D/redirect%253Fto%253D/dir/inner.txt";
    r = fetch((server.base() + QString::fromStdString(three)).toStdString());
    EXPECT_TRUE(r.ok()) << r.error;
}

TEST(Fetch, OtherSchemesAndBadAddressesAreRefusedBeforeAnyNetwork)
{
    // Besides foreign schemes, the list has an empty string, a scheme without a host, a host
    // without a scheme and an unencoded space.
    for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "http://", "127.0.0.1/app.txt",
                            "gopher://127.0.0.1/", "http://127.0.0.1/a b"}) {
        const FetchResult r = fetch(bad);
        EXPECT_EQ(r.status, FetchStatus::BadAddress) << bad;
        EXPECT_FALSE(r.error.empty()) << bad;
    }
    EXPECT_TRUE(isWebAddress("HTTPS://example.org/"));
}

TEST(Fetch, NothingListeningTimeoutsAndCancel)
{
    RawListener closed(false);
    FetchResult r = fetch(closed.base().toStdString() + "app.txt");
    EXPECT_EQ(r.status, FetchStatus::Unreachable) << r.error;

    SilentServer silent;
    FetchOptions quick;
    quick.totalTimeoutMs = 400;
    QElapsedTimer t;
    t.start();
    r = fetch(silent.base().toStdString() + "app.txt", quick);
    EXPECT_EQ(r.status, FetchStatus::Timeout) << r.error;
    EXPECT_LT(t.elapsed(), 5000);

    // fetch gets only a pointer to this flag, so the flag has to outlive the call.
    std::atomic<bool> cancel{false};
    FetchOptions cancellable;
    cancellable.cancel = &cancel;
    // The delay gives fetch time to be waiting on the silent server, so the flag has to end a
    // request already under way.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    t.restart();
    r = fetch(silent.base().toStdString() + "app.txt", cancellable);
    // Joined before any check, since destroying a joinable std::thread ends the whole program.
    stopper.join();
    EXPECT_FALSE(r.ok());
    EXPECT_LT(t.elapsed(), 5000);
}
