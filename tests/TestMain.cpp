// The main of a program that holds several tests: the first argument names
// the test to run; the rest go to Qt Test as they would to that test alone.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include "support/TestMain.h"

namespace {

std::map<std::string, ostrel::test::TestRunner>& tests()
{
    static std::map<std::string, ostrel::test::TestRunner> all;
    return all;
}

std::string testName(const char* sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

namespace ostrel::test {

bool registerTest(const char* sourceFile, TestRunner run)
{
    if (!tests().emplace(testName(sourceFile), run).second) {
        std::fprintf(stderr, "Two tests are named %s\n", testName(sourceFile).c_str());
        std::abort();
    }
    return true;
}

void finishEndedWork()
{
    if (!QCoreApplication::instance())
        return;
    // Each turn delivers what the turn before posted (a reply aborted, then
    // the coroutine that waited on it, then the one that awaited that); the
    // chains are a few turns long. Objects given to deleteLater go too.
    for (int turn = 0; turn < 16; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace ostrel::test

int main(int argc, char** argv)
{
    const auto found = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (found == tests().end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto& [name, run] : tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 64;
    }
    // The test sees the program's name and its own options, as if alone.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    argv[argc - 1] = nullptr;
    return found->second(argc - 1, argv);
}
