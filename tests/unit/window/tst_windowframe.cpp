/*
 * Checks that a saved window rectangle is fitted to the screens now present and that it carries
 * over from one window to the next. The table feeds plain rectangles to the static restored(),
 * with no window involved, while the last test attaches real QWindow objects through setWindow()
 * and reads stored(). What links one window to the next there is the defaults store, which is
 * renewed before every test row and cleared after it.
 */
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "settings/Defaults.h"
#include "window/WindowFrame.h"
#include "support/FreshDefaults.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestWindowFrame : public QObject {
    Q_OBJECT

    test::FreshDefaults m_defaults;

private slots:
    // QtTest calls this before each row of a data test as well as before each plain test, so a
    // frame stored by one run cannot show up in the next.
    void init()
    {
        m_defaults.renew();
    }
    void cleanup() { m_defaults.clear(); }

    void restoredWithinTheScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");

        const QRect primary(0, 28, 1920, 1052);
        const QRect right(1920, 0, 1280, 1024);
        const QRect left(-1280, 0, 1280, 1024);
        QTest::newRow("fits where it was") << QRect(100, 120, 1360, 860) << QList{primary} << QRect(100, 120, 1360, 860);
        // The size is cut to 1920x1052, which leaves the corner of the free area, (0, 28), as the
        // one position that fits.
        QTest::newRow("larger than the screen") << QRect(50, 50, 2500, 1400) << QList{primary} << QRect(0, 28, 1920, 1052);
        // The size fits, so the window is moved: x becomes 1920 - 800 = 1120 and y becomes 28 +
        // 1052 - 600 = 480.
        QTest::newRow("past the right and bottom edges")
            << QRect(1500, 900, 800, 600) << QList{primary} << QRect(1120, 480, 800, 600);
        QTest::newRow("above and left of the free area")
            << QRect(-40, 0, 800, 600) << QList{primary} << QRect(0, 28, 800, 600);
        QTest::newRow("on the second screen") << QRect(2000, 100, 1000, 700) << QList{primary, right}
                                              << QRect(2000, 100, 1000, 700);
        // 880 of the 1000 columns lie on the second screen, so that one is chosen and x moves from
        // 1800 to its left edge at 1920.
        QTest::newRow("mostly on the second screen, kept inside it")
            << QRect(1800, 100, 1000, 700) << QList{primary, right} << QRect(1920, 100, 1000, 700);
        QTest::newRow("on a screen left of the primary")
            << QRect(-1200, 10, 900, 700) << QList{primary, left} << QRect(-1200, 10, 900, 700);
        // The rectangle touches no screen and goes to the remaining one: x = 1920 - 1000 = 920,
        // while y already fits.
        QTest::newRow("on a screen that is gone") << QRect(2000, 100, 1000, 700) << QList{primary}
                                                  << QRect(920, 100, 1000, 700);
        QTest::newRow("smaller than the window may be")
            << QRect(100, 100, 200, 100) << QList{primary} << QRect(100, 100, 480, 400);
    }
    void restoredWithinTheScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(WindowFrame::restored(saved, screens, QSize(480, 400)), std::optional<QRect>(expected));
    }

    void nothingToRestore()
    {
        QVERIFY(!WindowFrame::restored(QRect(), {QRect(0, 0, 800, 600)}, QSize(480, 400)));
        QVERIFY(!WindowFrame::restored(QRect(0, 0, 800, 600), {}, QSize(480, 400)));
    }

    // A window's frame is stored as it changes, except while it is maximised,
    // and the next window comes back at it; unreadable values leave the
    // window as it was made.
    void aWindowComesBackWhereItWas()
    {
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QWindow window;
            window.resize(1360, 860);
            WindowFrame frame(*m_defaults);
            frame.setWindow(&window);
            QCOMPARE(window.size(), QSize(1360, 860));
            QVERIFY(!frame.stored());

            window.setGeometry(free.x() + 30, free.y() + 40, 700, 500);
            QCOMPARE(frame.stored(), std::optional<QRect>(QRect(free.x() + 30, free.y() + 40, 700, 500)));
            // The state has to change before the geometry: the large rectangle must arrive while
            // the window already counts as maximised, or it would replace the stored 700x500
            // frame.
            window.setWindowState(Qt::WindowMaximized);
            window.setGeometry(free);
            QCOMPARE(frame.stored(), std::optional<QRect>(QRect(free.x() + 30, free.y() + 40, 700, 500)));
        }
        QWindow next;
        next.resize(1360, 860);
        WindowFrame frame(*m_defaults);
        frame.setWindow(&next);
        QCOMPARE(next.geometry(), QRect(free.x() + 30, free.y() + 40, 700, 500));

        // Text, an object without a size and one with a negative width: each replaces the good
        // frame stored above, and each must leave the 1360x860 size alone.
        for (const QJsonValue& bad : {QJsonValue(QStringLiteral("wide")),
                                      QJsonValue(QJsonObject{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}}),
                                      QJsonValue(QJsonObject{{QStringLiteral("x"), 1},
                                                             {QStringLiteral("y"), 2},
                                                             {QStringLiteral("width"), -5},
                                                             {QStringLiteral("height"), 300}})}) {
            m_defaults->setValue(QString::fromLatin1(WindowFrame::frameKey), bad);
            QWindow fresh;
            fresh.resize(1360, 860);
            WindowFrame again(*m_defaults);
            again.setWindow(&fresh);
            QCOMPARE(fresh.size(), QSize(1360, 860));
        }
    }
};

OSTREL_TEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
