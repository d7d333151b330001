import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The pairing sheet over real environments and a fake server that
// plays the other computer.
Item {
    id: scene
    width: 520
    height: 440

    Themed {
        id: testTheme
    }

    ViewTestCase {
        id: testCase
        name: "PairDevice"
        when: windowShown

        Component {
            id: sheetComponent
            PairDeviceSheet {
                x: 30
                y: 30
                width: implicitWidth
                height: implicitHeight
                theme: testTheme
            }
        }

        function makeSheet(environments) {
            const sheet = createTemporaryObject(sheetComponent, scene, { environments: environments });
            verify(sheet);
            tryVerify(() => sheet.screen.flow !== null);
            return sheet;
        }

        function shown(sheet, name) {
            const item = findChild(sheet, name);
            verify(item, name);
            return item.visible;
        }

        function paste(sheet, text) {
            sheet.screen.pasted = text;
            compare(findChild(sheet, "codeField").text, text);
        }

        function test_walksFromCodeToPaired() {
            const environments = TestEnvironments.make([]);
            const sheet = makeSheet(environments);
            compare(sheet.step, DevicePairingFlow.Reading);
            compare(findChild(sheet, "cancelButton").text, "Cancel");
            verify(!shown(sheet, "doneButton"));
            verify(!findChild(sheet, "continueButton").enabled);
            compare(sheet.screen.title, "Pair with a Computer");
            compare(findChild(sheet, "footer").text, "On the computer Ostrel runs on, open Settings, choose Devices and "
                    + "press “Pair device”. Then press “Copy code”, and paste it here.");
            TestWait.forFrame(sheet);
            grabImage(sheet).save(TestEnvironments.screenshotPath("pair-device-reading.png"));

            // An unreadable code shows the problem and stays.
            findChild(sheet, "codeField").forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(shown(sheet, "problemNotice"));
            compare(sheet.step, DevicePairingFlow.Reading);

            paste(sheet, TestEnvironments.pairingCode(environments));
            verify(findChild(sheet, "continueButton").enabled);
            mouseClick(findChild(sheet, "continueButton"));
            compare(sheet.step, DevicePairingFlow.Naming);
            verify(!shown(sheet, "problemNotice"));
            compare(findChild(sheet, "serverName").text, "127.0.0.1");
            compare(findChild(sheet, "footer").text, "The other computer lists this computer under this name.");

            const name = findChild(sheet, "nameField");
            name.forceActiveFocus();
            name.selectAll();
            keyClick(Qt.Key_Delete);
            keyClick(Qt.Key_Return);
            compare(findChild(sheet, "problemNotice").text, "Name this device first.");
            keyClick(Qt.Key_S);
            keyClick(Qt.Key_T);
            compare(sheet.screen.flow.label, "st");
            keyClick(Qt.Key_Return);

            tryCompare(sheet, "step", DevicePairingFlow.Comparing, 5000);
            const number = findChild(sheet, "numberText");
            verify(/^\d{3} \d{3}$/.test(number.text), number.text);
            compare(number.Accessible.name, number.text.replace(" ", "").split("").join(" "));
            tryVerify(() => /^Expires in (9:5\d|10:00)$/.test(findChild(sheet, "countdownText").text));
            compare(findChild(sheet, "footer").text, "If the numbers differ, press “Cancel” on both.");
            grabImage(sheet).save(TestEnvironments.screenshotPath("pair-device-comparing.png"));

            TestEnvironments.answerPairing("approved");
            // The flow asks again once its clock has moved on a second.
            TestEnvironments.advance(1000);
            tryCompare(sheet, "step", DevicePairingFlow.Done, 2000);
            verify(shown(sheet, "doneButton"));
            verify(!shown(sheet, "cancelButton"));
            compare(findChild(sheet, "doneButton").text, "Done");
            // The new environment has the default name of its address.
            verify(/^This computer is paired with This Computer \(\d+\)\.$/.test(findChild(sheet, "doneNotice").text),
                   findChild(sheet, "doneNotice").text);
            compare(environments.count, 1);
            grabImage(sheet).save(TestEnvironments.screenshotPath("pair-device-done.png"));
        }

        function test_cancelledOnTheMacThenANewCode() {
            const environments = TestEnvironments.make([]);
            const sheet = makeSheet(environments);
            paste(sheet, TestEnvironments.pairingCode(environments));
            sheet.screen.submitCode();
            sheet.screen.submitName();
            tryCompare(sheet, "step", DevicePairingFlow.Comparing, 5000);
            TestEnvironments.answerPairing("cancelled");
            TestEnvironments.advance(1000);
            tryCompare(sheet, "step", DevicePairingFlow.Failed, 2000);
            compare(findChild(sheet, "failedNotice").text,
                    "Pairing was canceled on the computer. Nothing changed on this device.");
            const again = findChild(sheet, "failedButton");
            compare(again.text, "Enter a new code");
            mouseClick(again);
            compare(sheet.step, DevicePairingFlow.Reading);
            compare(findChild(sheet, "codeField").text, "");
            verify(!shown(sheet, "problemNotice"));
            compare(environments.count, 0);
        }
    }
}
