#pragma once

// The test files of a folder are built into one program, which runs the test
// named by its first argument:
//
//   ostrel_unit_tests tst_chatrules [Qt Test options and functions]
//
// Each file names its test class with one of these in place of Qt Test's
// main macros. They make what Qt Test's would (the application object, the
// test object, the source path for QFINDTESTDATA) when that test is chosen.

#include <QCoreApplication>
#include <QTest>

#ifdef QT_GUI_LIB
#include <QGuiApplication>
#endif

namespace ostrel::test {

using TestRunner = int (*)(int argc, char** argv);

// Registers the test of `sourceFile` (its name is the file's name without
// folder and extension); true, for a static initializer to keep.
bool registerTest(const char* sourceFile, TestRunner run);

// Stands in for the application object of a test that wants none.
struct NoApplication {
    NoApplication(int&, char**) {}
    static void setAttribute(Qt::ApplicationAttribute, bool) {}
};

// Gives the event loop the turns that work ended by the last test still
// needs: coroutines woken by a cancellation resume on a later turn, and only
// then finish and free their frames. Does nothing without an application.
void finishEndedWork();

template <typename TestObject, typename App>
int runTest(int argc, char** argv, const char* sourceFile)
{
    QTest::Internal::callInitMain<TestObject>();
    App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int result = 0;
    {
        TestObject test;
#ifdef QT_TESTCASE_BUILDDIR
        QTest::setMainSourcePath(sourceFile, QT_TESTCASE_BUILDDIR);
#else
        QTest::setMainSourcePath(sourceFile);
#endif
        result = QTest::qExec(&test, argc, argv);
    }
    finishEndedWork();
    return result;
}

} // namespace ostrel::test

#define OSTREL_TEST_REGISTER_(TestObject, ...)                                                      \
    namespace {                                                                                     \
    [[maybe_unused]] const bool ostrelRegistered##TestObject = ::ostrel::test::registerTest(      \
        __FILE__, [](int argc, char** argv) { return __VA_ARGS__(argc, argv, __FILE__); });         \
    }

// A test with a QCoreApplication.
#define OSTREL_TEST_GUILESS_MAIN(TestObject) \
    OSTREL_TEST_REGISTER_(TestObject, ::ostrel::test::runTest<TestObject, QCoreApplication>)

// A test with no application object.
#define OSTREL_TEST_APPLESS_MAIN(TestObject) \
    OSTREL_TEST_REGISTER_(TestObject, ::ostrel::test::runTest<TestObject, ::ostrel::test::NoApplication>)

#ifdef QT_GUI_LIB
// A test with a QGuiApplication.
#define OSTREL_TEST_MAIN(TestObject) \
    OSTREL_TEST_REGISTER_(TestObject, ::ostrel::test::runTest<TestObject, QGuiApplication>)
#endif
