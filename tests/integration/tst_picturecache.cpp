// The picture cache against a real HTTP server: shared loads, the last 12 web
// pictures kept, failures not kept, the size bound, and the device token sent
// only to the environment's own origin.

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTest>

#include "support/AwaitTask.h"
#include "support/FakeDeviceSession.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "files/PictureDownload.h"
#include "files/PictureViewer.h"
#include "files/PreviewImageCache.h"
#include "files/RemotePicture.h"
#include "window/AppUI.h"
#include "support/TestServices.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// A real encoded picture, two pixels high, so that the cache's decoding succeeds. The buffer
// writes straight into bytes, which is why nothing is copied out of it.
QByteArray pngBytes(int width = 3)
{
    QImage image(width, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeReply picture(const QByteArray& bytes)
{
    // The JSON helper is used only to get a 200 reply with a given body; the content type is then
    // set to that of a picture.
    FakeReply reply = FakeReply::json(200, bytes);
    return reply.withHeader("Content-Type", "image/png");
}

// Calls with the same server and path give pictures with the same id, so a test can look up an
// entry by building the picture again instead of keeping the first one.
PreviewImage web(const FakeServer& server, const QString& path)
{
    return PreviewImage{PreviewImage::Remote{QUrl(server.address() + path)}, path, std::nullopt};
}

} // namespace

class TestPictureCache : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_network;

    // Returns the function that the cache calls when it needs bytes. All tests share m_network,
    // and the QPointer turns null if the manager is gone before a fetch runs. The cache decides on
    // bypass, which is passed on unchanged.
    PreviewImageCache::Fetch fetcher(QUrl origin = {})
    {
        QPointer<QNetworkAccessManager> manager(&m_network);
        return [manager, origin](QUrl url, bool bypass) {
            return picturedownload::fetch(manager, origin, {}, url, bypass);
        };
    }

private slots:
    void concurrentLoadsShareOneRequest()
    {
        FakeServer server;
        // The delay keeps the first download under way while the second load starts.
        server.route("GET", "/a.png", picture(pngBytes()).withDelay(std::chrono::milliseconds(200)));
        PreviewImageCache cache;
        // A coroutine without captures: all it needs comes in as parameters, which live in its
        // frame across each co_await.
        auto both = [](PreviewImageCache* shared, PreviewImage image, PreviewImageCache::Fetch fetch)
            -> QCoro::Task<std::pair<bool, bool>> {
            // QCoro tasks start when they are called, so both loads are running before either is
            // awaited. Awaiting the first before calling the second would only test a cache hit.
            auto first = shared->load(image, fetch);
            auto second = shared->load(image, fetch);
            auto a = co_await std::move(first);
            auto b = co_await std::move(second);
            co_return std::pair{a.has_value(), b.has_value() && a && a->data == b->data};
        };
        const auto [loaded, same] = finishTask(both(&cache, web(server, "/a.png"), fetcher()));
        QVERIFY(loaded);
        QVERIFY(same);
        QCOMPARE(requestsFor(server, "/a.png"), 1);
        // From the cache now, without a request.
        QVERIFY(cache.cached(web(server, "/a.png")));
        QVERIFY(finishTask(cache.load(web(server, "/a.png"), fetcher())));
        // The count that follows must not miss a request still on its way, so the server is
        // brought up to date first.
        QVERIFY(server.barrier());
        QCOMPARE(requestsFor(server, "/a.png"), 1);
    }

    void aViewerClosedWhileLoadingLeavesThePictureToTheNext()
    {
        FakeServer server;
        server.route("GET", "/slow.png", picture(pngBytes()).withDelay(std::chrono::milliseconds(300)));
        test::TestServices services;
        AppUI ui;
        ImageGallery gallery;
        gallery.images = {web(server, QStringLiteral("/slow.png"))};
        ui.sheets()->setGallery(gallery);
        {
            PictureViewer first(*services.views());
            first.setUi(&ui);
            // The download has to have begun before the first viewer goes away at the end of this
            // block; the 300 ms delay keeps it unfinished until then.
            QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, "/slow.png"), 1, 5000);
            QVERIFY(!first.loaded());
        }
        // The next viewer waits for the same download; it must not be told
        // that the picture is gone.
        PictureViewer second(*services.views());
        // The load belongs to the services' cache and not to a viewer, so it outlives the first
        // one. The count of one request below shows that the second viewer joined it.
        second.setUi(&ui);
        QTRY_VERIFY_WITH_TIMEOUT(second.loaded(), 5000);
        QVERIFY(!second.gone());
        QCOMPARE(requestsFor(server, "/slow.png"), 1);
    }

    // Views loaded without the app get an empty set of services: a picture
    // then fails and the viewer shows nothing loaded, and no request goes out.
    void emptyServicesLoadNothing()
    {
        FakeServer server;
        server.route("GET", "/a.png", picture(pngBytes()));
        ViewServices empty(ViewServices::Parts{}, nullptr);
        RemotePicture thumbnail(empty);
        thumbnail.setSource(QUrl(server.address() + "/a.png"));
        // Checked without waiting: with no services the picture fails inside setSource() and never
        // passes through a loading state that could hang.
        QCOMPARE(thumbnail.status(), RemotePicture::Status::Failed);
        AppUI ui;
        ImageGallery gallery;
        gallery.images = {web(server, QStringLiteral("/a.png"))};
        ui.sheets()->setGallery(gallery);
        PictureViewer viewer(empty);
        viewer.setUi(&ui);
        // The viewer still opens on the gallery's picture; only its content is missing.
        QVERIFY(viewer.showing());
        QVERIFY(!viewer.loaded());
        QVERIFY(server.barrier());
        QCOMPARE(requestsFor(server, "/a.png"), 0);
    }

    // Eviction goes by the order of loading, not of use. After p1 to p12 the cache is full. The
    // hit on p1 does not move it, so p13 pushes it out and p2 to p13 remain. Loading p1 again is a
    // new download: it goes to the end and pushes out p2.
    void keepsTheLastTwelve()
    {
        FakeServer server;
        for (int i = 1; i <= 14; ++i)
            server.route("GET", QByteArray("/p") + QByteArray::number(i), picture(pngBytes()));
        PreviewImageCache cache;
        for (int i = 1; i <= 12; ++i)
            QVERIFY(finishTask(cache.load(web(server, QStringLiteral("/p%1").arg(i)), fetcher())));
        // Found in the cache: keeps its place.
        QVERIFY(finishTask(cache.load(web(server, "/p1"), fetcher())));
        QVERIFY(finishTask(cache.load(web(server, "/p13"), fetcher())));
        QVERIFY(!cache.cached(web(server, "/p1")));
        QVERIFY(cache.cached(web(server, "/p2")));
        QCOMPARE(cache.order().size(), 12);
        // Loading the first again fetches it and evicts the now oldest.
        QVERIFY(finishTask(cache.load(web(server, "/p1"), fetcher())));
        // Two requests for p1: the first load and the one after its eviction. The hit in between
        // sent none.
        QCOMPARE(requestsFor(server, "/p1"), 2);
        QVERIFY(!cache.cached(web(server, "/p2")));
        QCOMPARE(cache.order().last(), web(server, "/p1").id());
    }

    // Large pictures: the cache lets the oldest go before it holds more than
    // its bound, and always keeps the newest.
    void keepsItsBoundInBytes()
    {
        FakeServer server;
        // Four bytes a pixel make 4096 × 2048 × 4 = 33,554,432 bytes, or 32 MiB, once decoded. The
        // single colour keeps the encoded file small, so the server sends little while the cache
        // holds much.
        QImage large(4096, 2048, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(large.save(&buffer, "PNG"));
        for (int i = 1; i <= 20; ++i)
            server.route("GET", QByteArray("/large") + QByteArray::number(i), picture(bytes));
        PreviewImageCache cache;
        for (int i = 1; i <= 20; ++i) {
            const PreviewImage newest = web(server, QStringLiteral("/large%1").arg(i));
            QVERIFY(finishTask(cache.load(newest, fetcher()), 30000));
            // Looked up right after its own load: making room must never throw out the picture
            // that was just asked for.
            QVERIFY(cache.cached(newest));
            // Adds up what the cache still has of the pictures loaded so far, the decoded image
            // and the encoded bytes of each. The sum is checked against the bound and also against
            // the cache's own count, which would drift if an eviction subtracted something other
            // than what was added.
            qint64 held = 0;
            for (int j = 1; j <= i; ++j) {
                if (const auto kept = cache.cached(web(server, QStringLiteral("/large%1").arg(j))))
                    held += kept->image.sizeInBytes() + kept->data.size();
            }
            QVERIFY2(held <= 256LL * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes after %2").arg(held).arg(i)));
            QCOMPARE(cache.keptBytes(), held);
        }
        // 32 MiB each: seven fit, the eighth would not.
        QCOMPARE(cache.order().size(), 7);
    }

    // A thumbnail holds a scaled copy, from the network and from the cache.
    void thumbnailsAreScaledCopies()
    {
        FakeServer server;
        QImage wide(800, 200, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(wide.save(&buffer, "PNG"));
        server.route("GET", "/wide.png", picture(bytes));
        test::TestServices services;
        // The first round downloads the picture, the second finds it in the cache; both have to
        // give the same size.
        for (int round = 0; round < 2; ++round) {
            RemotePicture thumbnail(*services.views());
            thumbnail.setMaxSide(200);
            thumbnail.setSource(QUrl(server.address() + "/wide.png"));
            QTRY_COMPARE_WITH_TIMEOUT(thumbnail.status(), RemotePicture::Status::Ready, 5000);
            // The longer side is brought down to 200, a quarter of 800, and the other follows in
            // proportion: 200 / 4 = 50.
            QCOMPARE(thumbnail.size(), QSize(200, 50));
            const auto kept = services.app().previewImages().cached(web(server, "/wide.png"));
            QVERIFY(kept);
            // The cache keeps the full size. Keeping the scaled copy instead would leave later,
            // larger views with a blurred picture.
            QCOMPARE(kept->image.size(), QSize(800, 200));
        }
        QCOMPARE(requestsFor(server, "/wide.png"), 1);
        // Without a maximum side the picture comes at full size, and it is ready inside
        // setSource() because the cache already has it.
        RemotePicture whole(*services.views());
        whole.setSource(QUrl(server.address() + "/wide.png"));
        QCOMPARE(whole.status(), RemotePicture::Status::Ready);
        QCOMPARE(whole.size(), QSize(800, 200));
    }

    // Three ways to fail: an error status, a success without a body, and a success whose body does
    // not decode. The last row shows that a status of 200 is not enough for a picture to be kept.
    void failuresAreNotKept_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << QByteArray("{}");
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("not a picture") << 200 << QByteArray("<html>hello</html>");
    }
    void failuresAreNotKept()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeServer server;
        // A 204 reply has no body by definition, so that row uses the empty reply instead of the
        // JSON one.
        server.route("GET", "/x", status == 204 ? FakeReply::empty(204) : FakeReply::json(status, body));
        PreviewImageCache cache;
        QCOMPARE(finishTask(cache.load(web(server, "/x"), fetcher())).has_value(), false);
        QVERIFY(!cache.cached(web(server, "/x")));
        QCOMPARE(finishTask(cache.load(web(server, "/x"), fetcher())).has_value(), false);
        // The second load went back to the server. A remembered failure would leave the count at
        // one and hide a picture that has become available since.
        QCOMPARE(requestsFor(server, "/x"), 2);
    }

    void oversizedBodyIsCutOff()
    {
        FakeServer server;
        // The body starts with a valid picture and then runs past kMaxBytes, by exactly the length
        // of that picture. A decoder might accept the start, so a failed load points to the size
        // limit.
        QByteArray big = pngBytes();
        big.append(QByteArray(picturedownload::kMaxBytes, 'x'));
        // A chunked reply carries no Content-Length, so the limit has to be applied to the bytes
        // as they arrive and not to a size announced in advance.
        server.route("GET", "/big.png", picture(big).withChunkedBody());
        PreviewImageCache cache;
        QVERIFY(!finishTask(cache.load(web(server, "/big.png"), fetcher()), 30000));
        QVERIFY(!cache.cached(web(server, "/big.png")));
    }

    // A served picture is read from a file that may change under the same address, so each load
    // asks the server again. The header checked at the end shows that the request also asks caches
    // on the way not to answer from what they hold.
    void servedPicturesBypassTheCache()
    {
        FakeServer server;
        server.route("GET", "/api/files/image", picture(pngBytes()));
        PreviewImageCache cache;
        const PreviewImage served{PreviewImage::Served{QUrl(server.address() + "/api/files/image"), "a.png"},
                                  QStringLiteral("a.png"), std::nullopt};
        QVERIFY(finishTask(cache.load(served, fetcher())));
        QVERIFY(finishTask(cache.load(served, fetcher())));
        QCOMPARE(requestsFor(server, "/api/files/image"), 2);
        QVERIFY(!cache.cached(served));
        QCOMPARE(server.requests().last().header("Cache-Control"), QByteArray("no-cache"));
    }

    // A pending picture carries its own bytes. The loads get an empty fetcher, so the result can
    // come only from decoding those bytes: the PNG succeeds and the four letters fail.
    void pendingPicturesNeedNoRequest()
    {
        PreviewImageCache cache;
        const PreviewImage good{PreviewImage::Pending{QUuid::createUuid(), pngBytes()}, QStringLiteral("Image"), std::nullopt};
        const PreviewImage bad{PreviewImage::Pending{QUuid::createUuid(), "nope"}, QStringLiteral("Image"), std::nullopt};
        QVERIFY(finishTask(cache.load(good, {})));
        QVERIFY(!finishTask(cache.load(bad, {})));
    }

    // Through a store's fetcher, as the views fetch: the paired store's token
    // goes to its own server only, and a store without a client sends none.
    void tokenOnlyForTheOwnOrigin()
    {
        FakeServer own;
        FakeServer elsewhere;
        own.route("GET", "/api/attachments/a1", picture(pngBytes()));
        elsewhere.route("GET", "/cat.png", picture(pngBytes()));
        // Looks at the newest request for the attachment, searching from the end, because the same
        // path is fetched three times here and earlier requests would give the wrong answer. The
        // list is held in a local so that both iterators belong to the same container.
        const auto tokenSent = [&own] {
            const auto requests = own.requests();
            for (auto r = requests.rbegin(); r != requests.rend(); ++r)
                if (r->path() == "/api/attachments/a1")
                    return r->hasHeader("Authorization") && r->header("Authorization").startsWith("Bearer ");
            return false;
        };
        StoreRig paired(QUrl(own.address()), {}, std::nullopt, std::make_shared<FakeDeviceSession>(own.address()));
        // Makes sure that this store has a client; without one, the check that no token went
        // elsewhere would prove nothing.
        QVERIFY(paired.store->client());
        const auto fetch = picturedownload::fetcher(&m_network, paired.store.get());
        // The same fetcher serves both addresses, so the choice to send the token is made for each
        // request by comparing its address with the store's own.
        QVERIFY(finishTask(fetch(QUrl(own.address() + "/api/attachments/a1"), false)));
        QVERIFY(finishTask(fetch(QUrl(elsewhere.address() + "/cat.png"), false)));
        QVERIFY(tokenSent());
        QVERIFY(!elsewhere.requests().last().hasHeader("Authorization"));

        // No address means no client and so no token, yet the picture still loads: a missing token
        // is no reason to skip the request. The same holds for a null store below.
        StoreRig unpaired(std::nullopt);
        QVERIFY(finishTask(picturedownload::fetcher(&m_network, unpaired.store.get())(
            QUrl(own.address() + "/api/attachments/a1"), false)));
        QVERIFY(!tokenSent());
        QVERIFY(finishTask(picturedownload::fetcher(&m_network, nullptr)(QUrl(own.address() + "/api/attachments/a1"), false)));
        QVERIFY(!tokenSent());
    }

};

// The generated code included below needs the full definition of the test class, so it stays at
// the end.
OSTREL_TEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
