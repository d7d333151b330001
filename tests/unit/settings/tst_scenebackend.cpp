/*
 * Checks when software drawing is preferred, decided from two texts: the renderer name the driver
 * reports and the user's own choice. The renderer name counts only while the choice is blank.
 */
#include <QTest>

#include "settings/SceneBackend.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestSceneBackend : public QObject {
    Q_OBJECT

private slots:
    void softwareWhenTheDriverRasterizesOnTheProcessor_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("software");

        // The name is matched in part and without regard to case, since drivers add versions and
        // widths to it.
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << "" << true;
        QTest::newRow("softpipe") << "softpipe" << "" << true;
        QTest::newRow("swrast by name") << "Mesa swrast" << "" << true;
        QTest::newRow("swrast as it calls itself") << "Software Rasterizer" << "" << true;
        QTest::newRow("upper case") << "LLVMPIPE" << "" << true;
        QTest::newRow("a GPU") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << "" << false;
        QTest::newRow("another GPU") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << "" << false;
        QTest::newRow("virtual GPU") << "virgl (Mesa 22.3.6)" << "" << false;
        QTest::newRow("no OpenGL answered") << "" << "" << false;
        QTest::newRow("the user chose OpenGL") << "llvmpipe (LLVM 15.0.6, 256 bits)" << "opengl" << false;
        // False for software as well as for opengl, so the result does not tell which backend is
        // in use, only whether to prefer software unasked.
        QTest::newRow("the user chose software on a GPU") << "Mesa Intel(R) UHD Graphics 620" << "software" << false;
        QTest::newRow("a blank choice is none") << "llvmpipe" << " " << true;
    }
    void softwareWhenTheDriverRasterizesOnTheProcessor()
    {
        QFETCH(QString, renderer);
        QFETCH(QString, chosen);
        QFETCH(bool, software);
        QCOMPARE(scenebackend::prefersSoftware(renderer, chosen), software);
    }
};

OSTREL_TEST_APPLESS_MAIN(TestSceneBackend)
#include "tst_scenebackend.moc"
