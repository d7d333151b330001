// The rules of the data pages: secret names and their hint, the storage
// texts and the bar's segments, the Health rows, what the Notifications page
// shows, and the key file name and id rules of the push key section.

#include <QTest>

#include "settingspages/HealthPageModel.h"
#include "settingspages/NotificationsPageModel.h"
#include "settingspages/PageTexts.h"
#include "settingspages/PushKeyModel.h"
#include "settingspages/SecretsPageModel.h"
#include "settingspages/StorageBarModel.h"
#include "settingspages/StoragePageModel.h"
#include "support/TestMain.h"

using namespace ostrel;
using Permission = NotificationPermission;
using Widths = QList<double>;
using MaybeText = std::optional<QString>;
using ByteMap = QMap<QString, qint64>;

namespace {

// A fixed noon in UTC, so the sync ages in healthRows come out the same on any day and machine:
// 11:59:50 is ten seconds back, 11:30:00 half an hour.
const QDateTime kNow = QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

// Reads one key from each row map, in row order, so a whole column is compared at once. A missing
// key yields an empty string instead of a failure, and a bool turns into "true" or "false", which
// pushNotices relies on.
QStringList fieldOf(const QVariantList& rows, const char* key)
{
    QStringList out;
    for (const QVariant& row : rows)
        out.append(row.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row.
class TestDataPages : public QObject {
    Q_OBJECT

private slots:
    void secretNameField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hint");
        QTest::newRow("empty: no hint") << "" << "" << false;
        // Letters are raised to capitals and the blank and the dash each become one underscore, so
        // the length stays at eight.
        QTest::newRow("lower case, blank and dash") << "my key-2" << "MY_KEY_2" << false;
        // The letter takes two bytes in UTF-8 but is one character; replacing byte by byte would
        // give two underscores.
        QTest::newRow("an accented letter is one _") << "\u00e9" << "_" << true;
        QTest::newRow("one letter is too short") << "A" << "A" << true;
        // Two characters is the shortest name that passes without a hint.
        QTest::newRow("a letter and a digit") << "a1" << "A1" << false;
        QTest::newRow("a digit first") << "1A" << "1A" << true;
        // Two characters are long enough, so only the leading underscore can raise the hint here.
        QTest::newRow("_ first") << "_A" << "_A" << true;
        // 64 is the last length without a hint. At 65 the name is kept whole, not cut, and only
        // the hint appears.
        QTest::newRow("64 in all") << QString(64, u'K') << QString(64, u'K') << false;
        QTest::newRow("65 in all") << QString(65, u'K') << QString(65, u'K') << true;
    }
    void secretNameField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, hint);
        SecretsPageModel page;
        page.setName(typed);
        QCOMPARE(page.name(), name);
        QCOMPARE(page.showsNameHint(), hint);
    }

    // One model goes through the whole form, so the order counts: each check builds on the fields
    // set before it.
    void secretSaveNeedsBothFields()
    {
        SecretsPageModel page;
        page.startAdding();
        QVERIFY(!page.saveEnabled());
        page.setName(QStringLiteral("api key"));
        QVERIFY(!page.saveEnabled());
        page.setValue(QStringLiteral("s3cret"));
        QVERIFY(page.saveEnabled());
        // An invalid name does not hold Save back: the server answers it.
        page.setName(QStringLiteral("1"));
        // The single digit breaks two rules at once, the length and the letter in front.
        QVERIFY(page.showsNameHint());
        QVERIFY(page.saveEnabled());
        // Cancelling has to empty the secret value as well as the name, not merely close the form.
        page.cancel();
        QVERIFY(!page.adding());
        QVERIFY(page.name().isEmpty());
        QVERIFY(page.value().isEmpty());
    }

    // The qint64 casts below are needed: Qt Test stops when a streamed value's type differs from
    // its column's, and a plain 1 is an int.
    void countedTexts_data()
    {
        QTest::addColumn<qint64>("messages");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Without files the whole file part is dropped, while a message count of zero is still
        // written out, as the next row shows.
        QTest::newRow("one message, no files") << qint64(1) << qint64(0) << qint64(0) << "1 message";
        QTest::newRow("no messages, some files") << qint64(0) << qint64(2) << qint64(2048)
                                                 << "0 messages · 2 files, 2 KB";
        // Below 1024 the size stays in bytes.
        QTest::newRow("one file") << qint64(3) << qint64(1) << qint64(512) << "3 messages · 1 file, 512 bytes";
        // 4404019 / 1048576 is just under 4.2, so megabytes show one decimal where 2048 bytes gave
        // a plain "2 KB".
        QTest::newRow("many") << qint64(12) << qint64(3) << qint64(4404019) << "12 messages · 3 files, 4.2 MB";
    }
    void countedTexts()
    {
        QFETCH(qint64, messages);
        QFETCH(qint64, files);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(StoragePageModel::chatStorageText(messages, files, bytes), text);
    }

    void storageAges()
    {
        // A new page starts at 90 days without any setter being called.
        QCOMPARE(StoragePageModel().days(), 90);
        QCOMPARE(StoragePageModel().ageNames(),
                 (QStringList{"30 days", "3 months", "6 months", "1 year"}));
        QCOMPARE(StoragePageModel::ageName(365), QStringLiteral("1 year"));
        // Zero takes the plural; only the count of one goes without the s.
        QCOMPARE(countedNoun(0, QStringLiteral("file")), QStringLiteral("0 files"));
        QCOMPARE(countedNoun(1, QStringLiteral("file")), QStringLiteral("1 file"));
    }

    void barSegments_data()
    {
        QTest::addColumn<ByteMap>("bytes");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<Widths>("widths");
        // A category holding zero bytes gets no segment, so the bar is empty rather than one
        // full-width piece.
        QTest::newRow("nothing held") << ByteMap{{"chats", 0}} << 100.0 << QStringList{} << Widths{};
        // Two segments have one gap of 2 between them, which leaves 100 of the 102 to share, 50
        // each. The 9 unknown bytes must not count in the sum, or both shares would shrink.
        QTest::newRow("category order, zero and unknown left out")
            << ByteMap{{"other", 50}, {"history", 50}, {"workspace", 0}, {"mystery", 9}} << 102.0
            << QStringList{"history", "other"} << Widths{50, 50};
        // By its share the first segment would get about 0.0001 of the 103 left after the gap. It
        // is raised to 3 and the other takes the remaining 100. The order also shows that the
        // map's own sorting, which puts attachments before chats, is not used.
        QTest::newRow("a tiny one keeps 3 points")
            << ByteMap{{"chats", 1}, {"attachments", 1000000}} << 105.0
            << QStringList{"chats", "attachments"} << Widths{3, 100};
        // Two gaps of 2 leave 6 of the 10, less than the 9 that three segments of 3 would need.
        // The bytes are then ignored and each gets 6 / 3 = 2.
        QTest::newRow("too narrow: equal shares")
            << ByteMap{{"chats", 1}, {"health", 1000}, {"other", 5}} << 10.0
            << QStringList{"chats", "health", "other"} << Widths{2, 2, 2};
    }
    void barSegments()
    {
        QFETCH(ByteMap, bytes);
        QFETCH(double, width);
        QFETCH(QStringList, categories);
        QFETCH(Widths, widths);
        StorageBreakdown breakdown;
        breakdown.bytes = bytes;
        const QVariantList segments = StorageBarModel::segmentsFor(breakdown, width);
        QCOMPARE(fieldOf(segments, "category"), categories);
        // This must come before the loop: a failed QCOMPARE leaves the method, so widths.at(i) is
        // not reached with an index beyond the expected list.
        QCOMPARE(segments.size(), widths.size());
        // Follows where the next segment has to start: the end of the one before plus the spacing.
        // For widths 3 and 100 with a gap of 2, the starts are 0 and 5.
        double x = 0;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const QVariantMap segment = segments.at(i).toMap();
            QCOMPARE(segment.value("width").toDouble(), widths.at(i));
            QCOMPARE(segment.value("x").toDouble(), x);
            x += widths.at(i) + StorageBarModel::spacing;
        }
    }

    void barTexts()
    {
        StorageBarModel bar;
        StorageBreakdown breakdown;
        breakdown.bytes = {{"chats", 2048}, {"history", 5}};
        // Far more than the 2053 bytes of the two categories, so the texts pass only if they read
        // the total and do not add up the parts.
        breakdown.total = 3 * 1024 * 1024;
        bar.setBreakdownValue(QVariant::fromValue(breakdown));
        QCOMPARE(bar.usedText(), QStringLiteral("3.0 MB used"));
        // No free space has been given yet, and the text is then empty instead of claiming zero.
        QCOMPARE(bar.freeText(), QString());
        QCOMPARE(bar.summary(), QStringLiteral("Ostrel uses 3.0 MB: Chats 2 KB, Version history 5 bytes"));
        // The cast stands first so that the whole product is computed in 64 bits; 40 GB is
        // 42949672960 bytes and does not fit in 32.
        breakdown.free = qint64(40) * 1024 * 1024 * 1024;
        // The variant holds its own copy of the breakdown, so the changed free space reaches the
        // bar only by setting it again.
        bar.setBreakdownValue(QVariant::fromValue(breakdown));
        QCOMPARE(bar.freeText(), QStringLiteral(" · 40.0 GB free"));
        QCOMPARE(fieldOf(StorageBarModel::segmentsFor(breakdown, 200), "title"),
                 (QStringList{"Chats", "Version history"}));
    }

    // Tells apart no status at all, a status with nothing in it, and one with content, for which
    // no text is shown.
    void healthStatusText()
    {
        QVERIFY(HealthPageModel::statusText(std::nullopt).startsWith("This Ostrel does not keep Apple Health data."));
        QVERIFY(HealthPageModel::statusText(HealthStatus{}).startsWith("Nothing yet."));
        HealthStatus devicesOnly;
        // A device without a single data type is already enough to make the text go away.
        devicesOnly.devices.append(HealthDevice{"d1", "Phone", "2026-03-05T11:59:50Z"});
        QCOMPARE(HealthPageModel::statusText(devicesOnly), QString());
    }

    void healthRows()
    {
        HealthStatus health;
        // The symbol comes from the device's name: "IPAD" is found in mid-name and in capitals,
        // and "Desk", which names neither kind, falls back to the phone. The unreadable time
        // leaves its sync text empty but keeps the row.
        health.devices = {
            HealthDevice{"d1", "Studio IPAD mini", "2026-03-05T11:59:50Z"},
            HealthDevice{"d2", "Work iPhone", "2026-03-05T11:30:00Z"},
            HealthDevice{"d3", "Desk", "not a time"},
        };
        // The rows keep this order. An identifier without a title of its own is shown as it is,
        // and one unreadable end empties the whole range even though the other end is fine.
        health.types = {
            HealthTypeInfo{"vo2_max", "2026-01-02T08:00:00Z", "2026-03-04T08:00:00Z", 40},
            HealthTypeInfo{"blood_glucose", "2025-12-30T08:00:00Z", "2026-01-04T08:00:00Z", 3},
            HealthTypeInfo{"steps", "yesterday", "2026-03-04T08:00:00Z", 9},
        };
        const QVariantList devices = HealthPageModel::deviceRows(health, kNow, CalendarSettings{});
        QCOMPARE(fieldOf(devices, "symbol"), (QStringList{"ipad", "iphone", "iphone"}));
        QCOMPARE(fieldOf(devices, "lastSync"), (QStringList{"Just now", "30 min ago", ""}));
        const QVariantList kinds = HealthPageModel::kindRows(health, CalendarSettings{});
        QCOMPARE(fieldOf(kinds, "title"), (QStringList{"VO₂ max", "blood_glucose", "Steps"}));
        // Both ends of the first range lie in 2026 and neither shows a year; the second starts in
        // the year before, so its start does.
        QCOMPARE(fieldOf(kinds, "range"), (QStringList{"Jan 2 – Mar 4", "Dec 30, 2025 – Jan 4", ""}));
    }

    // Each row with the switch off differs from the "authorized" row in a single input, so every
    // condition is tested alone. Of the permissions, just authorized and provisional let the
    // switch be on.
    void notificationSwitch_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabledHere");
        QTest::addColumn<Permission>("permission");
        QTest::addColumn<bool>("on");
        QTest::newRow("no environment") << false << true << Permission::authorized << false;
        QTest::newRow("authorized") << true << true << Permission::authorized << true;
        QTest::newRow("provisional") << true << true << Permission::provisional << true;
        QTest::newRow("denied while enabled") << true << true << Permission::denied << false;
        QTest::newRow("not asked yet") << true << true << Permission::notDetermined << false;
        QTest::newRow("ephemeral") << true << true << Permission::ephemeral << false;
        QTest::newRow("not enabled here") << true << false << Permission::authorized << false;
    }
    void notificationSwitch()
    {
        QFETCH(bool, selected);
        QFETCH(bool, enabledHere);
        QFETCH(Permission, permission);
        QFETCH(bool, on);
        QCOMPARE(NotificationsPageModel::switchOn(selected, enabledHere, permission), on);
    }

    // The first argument holds the results of a test push, the second the server's last error.
    // Having no results (nullopt) is different from having an empty list of them.
    void pushNotices()
    {
        const MaybeText lastError = QStringLiteral("BadDeviceToken");
        const QVariantList server = NotificationsPageModel::noticesFor(std::nullopt, lastError);
        QCOMPARE(fieldOf(server, "text"), QStringList{"The last notification did not arrive. BadDeviceToken"});
        QCOMPARE(server.at(0).toMap().value("ok").toBool(), false);
        // Test results, even none, hide the server's report.
        QVERIFY(NotificationsPageModel::noticesFor(QList<PushResult>{}, lastError).isEmpty());
        const QVariantList results = NotificationsPageModel::noticesFor(
            QList<PushResult>{{"Phone", true, "Delivered"}, {"Pad", false, "Unregistered"}}, lastError);
        QCOMPARE(fieldOf(results, "text"), (QStringList{"Phone: Delivered", "Pad: Unregistered"}));
        // The flags are bools in the rows; fieldOf has turned them into text.
        QCOMPARE(fieldOf(results, "ok"), (QStringList{"true", "false"}));
        QVERIFY(NotificationsPageModel::noticesFor(std::nullopt, std::nullopt).isEmpty());
    }

    // The host decides and the port does not matter. A network name is refused even when it
    // belongs to this same computer, and an empty address is refused too.
    void pushKeyPlace_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<bool>("editable");
        QTest::newRow("loopback") << QUrl("http://127.0.0.1:8800") << true;
        QTest::newRow("localhost, another port") << QUrl("http://localhost:9000") << true;
        QTest::newRow("IPv6 loopback") << QUrl("http://[::1]:8800") << true;
        QTest::newRow("the computer's network name") << QUrl("http://studio.local:8800") << false;
        QTest::newRow("no address") << QUrl() << false;
    }
    void pushKeyPlace()
    {
        QFETCH(QUrl, address);
        QFETCH(bool, editable);
        QCOMPARE(NotificationsPageModel::keyEditable(address), editable);
    }

    void keyTexts()
    {
        QCOMPARE(NotificationsPageModel::keyText(std::nullopt), QStringLiteral("None"));
        QCOMPARE(NotificationsPageModel::keyText(PushKey{"ABCDE12345", "TEAM123456"}),
                 QStringLiteral("Key ABCDE12345, team TEAM123456"));
        QCOMPARE(PushKeyModel().chooserLabel(), QStringLiteral("Choose AuthKey_….p8…"));
    }

    // AuthKey_ may stand anywhere in the name, and the ten capitals or digits right after it are
    // the id; what follows them is ignored.
    void keyIdFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<MaybeText>("keyId");
        QTest::newRow("plain") << "AuthKey_ABCDE12345.p8" << MaybeText("ABCDE12345");
        QTest::newRow("copied") << "Copy of AuthKey_ABCDE12345 (2).p8" << MaybeText("ABCDE12345");
        QTest::newRow("twelve: the first ten") << "AuthKey_ABCDE1234567.p8" << MaybeText("ABCDE12345");
        QTest::newRow("lower case") << "AuthKey_abcde12345.p8" << MaybeText();
        // Nine characters after the underscore: a short id is refused, not returned in part.
        QTest::newRow("too few") << "AuthKey_ABCDE1234.p8" << MaybeText();
        QTest::newRow("no AuthKey_") << "ABCDE12345.p8" << MaybeText();
        QTest::newRow("case matters") << "authkey_ABCDE12345.p8" << MaybeText();
    }
    void keyIdFromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(MaybeText, keyId);
        // Compares optionals, so a model that returned an empty string for "no id" would fail.
        QCOMPARE(PushKeyModel::keyIdFromFileName(fileName), keyId);
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << " \tABC \t" << "ABC";
        QTest::newRow("no-break space") << "\u00a0ABC\u2003" << "ABC";
        // QString::trimmed() would remove these line breaks as well, so it cannot stand in for
        // trimBlanks.
        QTest::newRow("line breaks stay") << "\nABC\r\n" << "\nABC\r\n";
        QTest::newRow("blanks only") << "   " << "";
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(PushKeyModel::trimBlanks(text), trimmed);
    }
};

// The class with Q_OBJECT lives in this source file, so the .moc has to be included after it;
// without that the generated meta-object code would not be linked.
OSTREL_TEST_GUILESS_MAIN(TestDataPages)
#include "tst_data_pages.moc"
