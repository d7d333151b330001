import QtQuick
import QtTest

// The TestCase of every view test: a warning that names one of the app's QML
// files fails the test function (or data row) it came from. Qt Test forgets
// its failOnWarning patterns at the end of every data row and function, so
// the pattern is given again as each one starts.
TestCase {
    id: testCase

    function failOnAppWarnings() {
        failOnWarning(/qrc:\/qt\/qml\/Ostrel\//);
    }

    Connections {
        target: testCase.qtest_results
        function onFunctionNameChanged() {
            testCase.failOnAppWarnings();
        }
        function onDataTagChanged() {
            if (testCase.qtest_results.dataTag !== "")
                testCase.failOnAppWarnings();
        }
    }
}
