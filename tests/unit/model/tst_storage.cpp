/*
 * Covers the storage report, from decoding and round trips to its category list, summary sentence
 * and bar widths, and then the records and name rules for secrets. The storage half feeds one
 * shared byte map through both the category list and the summary, so the two must agree on what is
 * shown. The secrets half fixes the current time and zone as arguments, which keeps the age texts
 * repeatable. Normalising a name and validating it are separate steps: the first maps characters,
 * the second decides whether the result is acceptable.
 */
#include <QTest>

#include "model/SecretInfo.h"
#include "model/Storage.h"
#include "support/RecordStrings.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;
using ostrel::test::usEastern;

namespace {

// A fixed "now" in UTC; the ages expected in originText_data are counted back from it.
const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(19, 7, 9), Qt::UTC);

// Holds one zero entry and one key, logs, that is not among the expected categories, so both kinds
// of dropping can be seen. QMap sorts by key, so the order written here has no effect.
const QMap<QString, qint64> mixedBytes{
    {QStringLiteral("other"), 5},
    {QStringLiteral("chats"), 2048},
    {QStringLiteral("attachments"), 0},
    {QStringLiteral("logs"), 9},
};

} // namespace

class TestStorage : public QObject {
    Q_OBJECT
private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        // Spliced into the files and removable places of the rows below, so that a row fails for
        // the one thing its name mentions.
        const QByteArray files = R"({"count":2,"bytes":10})";
        QTest::newRow("without breakdown")
            << QByteArray(R"({"database":1,"files":)" + files + R"(,"chats":[],"removable":)" + files + "}") << "";
        QTest::newRow("null breakdown")
            << QByteArray(R"({"database":1,"files":)" + files + R"(,"chats":[],"removable":)" + files
                          + R"(,"breakdown":null})")
            << "";
        QTest::newRow("without removable") << QByteArray(R"({"database":1,"files":)" + files + R"(,"chats":[]})")
                                           << "removable";
        QTest::newRow("database as text")
            << QByteArray(R"({"database":"1","files":)" + files + R"(,"chats":[],"removable":)" + files + "}")
            << "database";
        QTest::newRow("chat without messages")
            << QByteArray(R"({"database":1,"files":)" + files
                          + R"(,"chats":[{"agentId":"a","files":1,"bytes":3}],"removable":)" + files + "}")
            << "chats[0].messages";
        // The database key inside breakdown is text and required, separate from the number of the
        // same name at the top level.
        QTest::newRow("breakdown without database text")
            << QByteArray(R"({"database":1,"files":)" + files + R"(,"chats":[],"removable":)" + files
                          + R"(,"breakdown":{"bytes":{},"total":0}})")
            << "breakdown.database";
        // Byte counts must be whole numbers. The other breakdown keys are present, so the error
        // can only come from chats, whose map key becomes part of the path.
        QTest::newRow("breakdown bytes with a fraction")
            << QByteArray(R"({"database":1,"files":)" + files + R"(,"chats":[],"removable":)" + files
                          + R"(,"breakdown":{"bytes":{"chats":1.5},"total":0,"database":""}})")
            << "breakdown.bytes.chats";
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failedKey);
        auto r = json::read<StorageInfo>(jsonValue(json));
        // Checks both directions at once: an unexpected success fails here just as an unexpected
        // error does.
        QCOMPARE(r.ok(), failedKey.isEmpty());
        if (!r.ok())
            QCOMPARE(r.error().key, failedKey);
    }

    void pruneResultRoundTrips()
    {
        // The total is carried as given and not worked out from the map, whose values add up to
        // 2062. The nullopt is the free space, which must leave no key when written.
        StorageBreakdown breakdown{mixedBytes, 3000000, std::nullopt, QStringLiteral("sqlite")};
        PruneResult p{{3, 4096},
                      {100, {7, 9000}, {{QStringLiteral("a1"), 12, 3, 9000}}, {0, 0}, breakdown}};
        const QJsonObject o = p.toJson();
        QVERIFY(!o.value("storage").toObject().value("breakdown").toObject().contains("free"));
        auto back = json::read<PruneResult>(o);
        QVERIFY(back.ok());
        QCOMPARE(*back, p);
        // The storage part is required; the removed counts alone do not make a result.
        QVERIFY(!json::read<PruneResult>(jsonValue(R"({"removed":{"count":1,"bytes":1}})")).ok());
    }

    void categoryBytesKeepOrderAndDropEmpty()
    {
        // Of the four entries two remain: attachments goes because it is 0, and logs goes although
        // it has 9 bytes, because it is no known category.
        const QList<StorageCategoryBytes> expected{{StorageCategory::chats, 2048}, {StorageCategory::other, 5}};
        QCOMPARE(StorageBreakdown::categoryBytes(mixedBytes), expected);
        // A negative count is dropped like zero, even for a known category.
        QVERIFY(StorageBreakdown::categoryBytes({{QStringLiteral("health"), -1}}).isEmpty());
        QCOMPARE(storageCategoryTitle(StorageCategory::health), QStringLiteral("Apple Health"));
    }

    void summaryText()
    {
        // Sizes use steps of 1024: 3000000 / 1048576 is about 2.86, shown as 2.9 MB, and 2048
        // bytes is 2 KB. The headline figure is the total passed in, not the sum of the listed
        // categories.
        QCOMPARE(StorageBreakdown::summaryText(mixedBytes, 3000000, std::nullopt),
                 QStringLiteral("Ostrel uses 2.9 MB: Chats 2 KB, Other 5 bytes"));
        QCOMPARE(StorageBreakdown::summaryText(mixedBytes, 3000000, 1073741824),
                 QStringLiteral("Ostrel uses 2.9 MB, 1.0 GB free: Chats 2 KB, Other 5 bytes"));
        // With no categories the sentence still ends in a colon and a space.
        QCOMPARE(StorageBreakdown::summaryText({}, 0, std::nullopt), QStringLiteral("Ostrel uses 0 bytes: "));
    }

    // The gaps come off the width first, and the rest is shared in proportion to the values. With
    // a gap of 2, a width of 102 and two values leave 100, so 300 and 100 give 75 and 25.
    void barWidths_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("empty") << QList<qint64>{} << 100.0 << QList<double>{};
        QTest::newRow("proportional") << QList<qint64>{300, 100} << 102.0 << QList<double>{75, 25};
        // Two gaps leave 96. The ones would get under 0.1 each, so they are pinned at 3, and the
        // large one takes the remaining 90.
        QTest::newRow("small ones pinned at the minimum") << QList<qint64>{1000, 1, 1} << 100.0 << QList<double>{90, 3, 3};
        // Pinning the smallest pushes the next under the minimum in the second pass.
        QTest::newRow("pinning cascades") << QList<qint64>{100, 14, 1} << 30.0 << QList<double>{20, 3, 3};
        // After the gaps 6 is left for three segments, less than the 9 their minimums need, so it
        // is split evenly and the values no longer count.
        QTest::newRow("too narrow: equal and below the minimum") << QList<qint64>{5, 1, 1} << 10.0
                                                                 << QList<double>{2, 2, 2};
        // The gap alone exceeds the width; the result is held at 0 and does not become negative.
        QTest::newRow("narrower than the spacing") << QList<qint64>{5, 1} << 1.0 << QList<double>{0, 0};
        QTest::newRow("three, narrower than the spacing") << QList<qint64>{5, 1, 1} << 3.0 << QList<double>{0, 0, 0};
        // There is no sum to divide by, so the segments get the minimum and the rest of the width
        // stays unused.
        QTest::newRow("all zero: minimum each") << QList<qint64>{0, 0} << 50.0 << QList<double>{3, 3};
        // Adding these two as qint64 would overflow, so the sum has to be formed in a wider or
        // floating-point type.
        QTest::newRow("huge values do not overflow")
            << QList<qint64>{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()} << 102.0
            << QList<double>{50, 50};
    }
    void barWidths()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(double, width);
        QFETCH(QList<double>, widths);
        const QList<double> got = storageBarWidths(values, width, 2, 3);
        // Must come before the loop, which uses the index into got for widths as well.
        QCOMPARE(got.size(), widths.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - widths[i]) < 1e-9, qPrintable(QStringLiteral("segment %1 is %2").arg(i).arg(got[i])));
    }

    void secretDecoding()
    {
        auto bare = json::read<SecretInfo>(jsonValue(R"({"name":"API_KEY","updatedAt":"2025-03-05T19:00:00Z"})"));
        QVERIFY(bare.ok());
        auto nulls = json::read<SecretInfo>(jsonValue(
            R"({"name":"API_KEY","updatedAt":"2025-03-05T19:00:00Z","description":null,"savedBy":null,"shared":null})"));
        QVERIFY(nulls.ok());
        // Null and missing optional fields must give equal records, so callers need not tell them
        // apart.
        QCOMPARE(*nulls, *bare);
        QVERIFY(!bare->toJson().contains("savedBy"));
        auto noTime = json::read<SecretInfo>(jsonValue(R"({"name":"API_KEY"})"));
        QVERIFY(!noTime.ok());
        QCOMPARE(noTime.error().key, QStringLiteral("updatedAt"));
        QVERIFY(!json::read<SecretInfo>(jsonValue(R"({"name":"A","updatedAt":"x","shared":"yes"})")).ok());
    }

    // Without savedBy the text is "Added by you", even if shared is true, as the last row shows.
    // With savedBy, only a true shared gives "Shared by"; false and not given both read "Asked for
    // by". A time that cannot be read drops the age together with its separator.
    void originText_data()
    {
        QTest::addColumn<std::optional<QString>>("savedBy");
        QTest::addColumn<std::optional<bool>>("shared");
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("text");
        // Twenty seconds before kNow, close enough for "Just now"; the 18:57:09 used further down
        // is exactly ten minutes before it.
        const QString twentySecondsAgo = QStringLiteral("2025-03-05T19:06:49Z");
        const std::optional<QString> codex = QStringLiteral("Codex");
        QTest::newRow("added by you") << std::optional<QString>() << std::optional<bool>() << twentySecondsAgo
                                      << QStringLiteral("Added by you · Just now");
        QTest::newRow("asked for, shared none") << codex << std::optional<bool>() << twentySecondsAgo
                                                << QStringLiteral("Asked for by Codex · Just now");
        QTest::newRow("asked for, shared false") << codex << std::optional<bool>(false) << twentySecondsAgo
                                                 << QStringLiteral("Asked for by Codex · Just now");
        QTest::newRow("shared") << codex << std::optional<bool>(true) << QStringLiteral("2025-03-05T18:57:09Z")
                                << QStringLiteral("Shared by Codex · 10 min ago");
        QTest::newRow("time does not read") << std::optional<QString>() << std::optional<bool>(true)
                                            << QStringLiteral("last week") << QStringLiteral("Added by you");
    }
    void originText()
    {
        QFETCH(std::optional<QString>, savedBy);
        QFETCH(std::optional<bool>, shared);
        QFETCH(QString, updatedAt);
        QFETCH(QString, text);
        const SecretInfo secret{QStringLiteral("API_KEY"), std::nullopt, savedBy, shared, updatedAt};
        QCOMPARE(secret.originText(kNow, usEastern()), text);
    }

    // Text is put in upper case, and then a character outside A-Z, 0-9 and _ becomes one
    // underscore. The order matters for ß, which first turns into SS; replaced earlier, it would
    // end up as an underscore.
    void normalizeName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and dashes") << QStringLiteral("my-key 2") << QStringLiteral("MY_KEY_2");
        QTest::newRow("sharp s becomes two letters") << QStringLiteral("straße") << QStringLiteral("STRASSE");
        QTest::newRow("precomposed accent") << QStringLiteral("caf\u00e9") << QStringLiteral("CAF_");
        // Works on what a reader sees as one character: e with a combining accent is replaced as a
        // unit, giving CAF_ and not CAFE_. The same goes for CR LF and for an emoji made of two
        // UTF-16 units.
        QTest::newRow("combining accent is one character") << QStringLiteral("cafe\u0301") << QStringLiteral("CAF_");
        QTest::newRow("CR LF is one character") << QStringLiteral("a\r\nb") << QStringLiteral("A_B");
        QTest::newRow("non-ASCII digit") << QStringLiteral("k\u0663") << QStringLiteral("K_");
        QTest::newRow("emoji outside the BMP") << QStringLiteral("a\U0001F600b") << QStringLiteral("A_B");
        // The result need not be a valid name: __9X_ starts with an underscore, which
        // isValidName() refuses, so normalised text still has to be validated.
        QTest::newRow("kept as typed, not trimmed") << QStringLiteral(" _9x ") << QStringLiteral("__9X_");
        QTest::newRow("empty") << QString() << QString();
    }
    void normalizeName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(SecretInfo::normalizeName(typed), name);
    }

    // A valid name has 2 to 64 characters, starts with a capital from A to Z and goes on with such
    // capitals, digits or underscores.
    void validNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("AB") << QStringLiteral("AB") << true;
        QTest::newRow("A_") << QStringLiteral("A_") << true;
        QTest::newRow("API_KEY_2") << QStringLiteral("API_KEY_2") << true;
        QTest::newRow("64 characters") << QString(64, u'K') << true;
        QTest::newRow("65 characters") << QString(65, u'K') << false;
        QTest::newRow("single capital") << QStringLiteral("A") << false;
        QTest::newRow("starts with _") << QStringLiteral("_A") << false;
        QTest::newRow("starts with a digit") << QStringLiteral("2A") << false;
        QTest::newRow("lower case") << QStringLiteral("API_key") << false;
        // The whole text must match. A regular expression ending in a plain $ would accept this,
        // because $ also matches before a final line break.
        QTest::newRow("trailing line break") << QStringLiteral("AB\n") << false;
        QTest::newRow("accented capital") << QStringLiteral("A\u00c9") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void validNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(SecretInfo::isValidName(name), valid);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
