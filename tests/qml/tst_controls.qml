import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The shared controls, offscreen: the status dot, the copy button, the pane
// background and the top bar; and a picture of every control in light and
// dark for a person to look at.
Item {
    id: scene
    width: 1400
    height: 900

ViewTestCase {
    id: testCase
    name: "Controls"
    when: windowShown

    Themed {
        id: lightTheme
        systemAppearance: TestShell.appearance
    }
    Themed {
        id: darkTheme
        systemAppearance: TestShell.appearance
        settings.appearance: "dark"
    }
    Component {
        id: dotComponent
        StatusDot {}
    }
    Component {
        id: copyComponent
        CopyButton {}
    }
    Component {
        id: symbolButtonsComponent
        Row {
            property int quoted: 0
            SymbolButton { objectName: "quote"; theme: lightTheme; systemImage: "text.quote"; label: "Quote this message"; onClicked: parent.quoted++ }
            CopyButton { objectName: "copy"; theme: lightTheme; text: "copied text"; label: "Copy message" }
        }
    }
    Component {
        id: backgroundComponent
        PaneBackground {
            width: 100
            height: 80
        }
    }
    Component {
        id: appUIComponent
        AppUI {}
    }
    Component {
        id: topBarComponent
        TopBar {}
    }
    Component {
        id: sceneComponent
        Column {
            spacing: 0
        }
    }
    Component {
        id: panelComponent
        ControlsScene {}
    }
    Component {
        id: tipHostComponent
        Rectangle {
            property alias tip: plainTip
            width: 120
            height: 40
            PlainToolTip {
                id: plainTip
                delay: 0
            }
        }
    }
    Component {
        id: menuComponent
        Menu {
            property alias entry: plainEntry
            PlainMenuItem {
                id: plainEntry
            }
        }
    }
    Component {
        id: plainTextComponent
        Text {
            textFormat: Text.PlainText
        }
    }

    Component {
        id: pressComponent
        Column {
            property var pressed: []
            function press(name) {
                pressed = pressed.concat([name]);
            }
            PrimaryButton { objectName: "primary"; theme: lightTheme; text: "Connect"; onClicked: parent.press(objectName) }
            SmallButton { objectName: "small"; theme: lightTheme; text: "Edit"; onClicked: parent.press(objectName) }
            ChipButton { objectName: "chip"; theme: lightTheme; text: "Chip"; onClicked: parent.press(objectName) }
            PlainButton { objectName: "plain"; theme: lightTheme; text: "Cancel"; onClicked: parent.press(objectName) }
            IconButton { objectName: "icon"; theme: lightTheme; systemImage: "sidebar.right"; label: "Panel"; onClicked: parent.press(objectName) }
            RoundButton { objectName: "round"; theme: lightTheme; systemImage: "magnifyingglass"; label: "Search"; onClicked: parent.press(objectName) }
            CopyButton { objectName: "copy"; theme: lightTheme; text: "pressed text"; label: "Copy"; onClicked: parent.press(objectName) }
            SmallButton { objectName: "disabled"; theme: lightTheme; text: "Off"; enabled: false; onClicked: parent.press(objectName) }
        }
    }
    Component {
        id: focusComponent
        Column {
            spacing: 10
            Item { objectName: "start"; activeFocusOnTab: true; width: 1; height: 1 }
            PrimaryButton { objectName: "primary"; theme: lightTheme; text: "Connect" }
            SmallButton { objectName: "small"; theme: lightTheme; text: "Edit" }
            ChipButton { objectName: "chip"; theme: lightTheme; text: "Chip" }
            PlainButton { objectName: "plain"; theme: lightTheme; text: "Cancel" }
            PressedButton { objectName: "pressed"; theme: lightTheme; padding: 6; contentItem: Text { text: "Held" } }
            IconButton { objectName: "icon"; theme: lightTheme; systemImage: "sidebar.right"; label: "Panel" }
            RoundButton { objectName: "round"; theme: lightTheme; systemImage: "magnifyingglass"; label: "Search" }
            SymbolButton { objectName: "symbol"; theme: lightTheme; systemImage: "text.quote"; label: "Quote" }
            CopyButton { objectName: "copy"; theme: lightTheme; text: "focus text"; label: "Copy" }
        }
    }
    Component {
        id: confirmComponent
        ConfirmDialog {
            theme: lightTheme
            title: "Remove Lab from this device?"
            message: "Nothing on its server changes."
            action: "Remove"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: triggeredComponent
        SignalSpy {
            signalName: "triggered"
        }
    }

    // Assistive technology presses every button and menu entry as a click
    // does; a disabled one does nothing.
    function test_buttonsAndMenuEntriesOfferPress() {
        const buttons = createTemporaryObject(pressComponent, scene);
        const names = ["primary", "small", "chip", "plain", "icon", "round", "copy"];
        for (const name of names) {
            const button = findChild(buttons, name);
            verify(TestAccess.actions(button).indexOf("Press") >= 0, name + " offers " + TestAccess.actions(button));
            verify(TestAccess.press(button), name);
        }
        TestAccess.press(findChild(buttons, "disabled"));
        compare(buttons.pressed, names);
        compare(TestShell.clipboardText(), "pressed text");

        const menu = createTemporaryObject(menuComponent, scene);
        menu.entry.text = "Open";
        const triggered = createTemporaryObject(triggeredComponent, testCase, { target: menu.entry });
        menu.open();
        tryCompare(menu, "opened", true);
        verify(TestAccess.actions(menu.entry).indexOf("Press") >= 0, "the entry offers " + TestAccess.actions(menu.entry));
        verify(TestAccess.press(menu.entry));
        compare(triggered.count, 1);
        tryCompare(menu, "visible", false);

        menu.entry.enabled = false;
        menu.open();
        tryCompare(menu, "opened", true);
        TestAccess.press(menu.entry);
        compare(triggered.count, 1);
        verify(menu.visible);
        menu.close();
    }

    function test_keyboardFocusDrawsARing_data() {
        return ["primary", "small", "chip", "plain", "pressed", "icon", "round", "symbol", "copy"].map(name => ({ tag: name }));
    }
    // Tab gives every shared button the focus and it draws its ring; a click
    // gives the focus without one; drawn at opacity 0, Tab passes it by.
    function test_keyboardFocusDrawsARing(data) {
        const column = createTemporaryObject(focusComponent, scene, { x: 20, y: 20 });
        const button = findChild(column, data.tag);
        const ring = findChild(button, "focusRing");
        verify(ring, "no focus ring");
        let before = null;
        for (let i = 1; i < column.children.length; ++i) {
            if (column.children[i] === button)
                before = column.children[i - 1];
        }
        before.forceActiveFocus();
        keyClick(Qt.Key_Tab);
        verify(button.activeFocus);
        verify(ring.visible);
        grabImage(column).save(TestShell.pictureFolder + "/focus-ring-" + data.tag + ".png");
        // Return presses it, as Space does.
        const clicks = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "clicked" });
        keyClick(Qt.Key_Return);
        compare(clicks.count, 1);

        before.forceActiveFocus();
        verify(!ring.visible);
        mouseClick(button);
        verify(button.activeFocus);
        verify(!ring.visible);

        before.forceActiveFocus();
        button.opacity = 0;
        keyClick(Qt.Key_Tab);
        verify(!button.activeFocus);
    }

    // A confirmation takes the keys: Tab reaches its buttons, which show
    // their rings, and Return presses the one in focus.
    function test_returnPressesTheFocusedDialogButton() {
        const dialog = createTemporaryObject(confirmComponent, scene);
        const confirmed = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "confirmed" });
        const dismissed = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "dismissed" });
        const tabTo = button => {
            for (let i = 0; i < 4 && !button.activeFocus; ++i)
                keyClick(Qt.Key_Tab);
            verify(button.activeFocus, button.text + " was not reached");
            verify(findChild(button, "focusRing").visible);
        };
        dialog.shown = true;
        tryCompare(dialog, "opened", true);
        tabTo(dialog.actionButton);
        grabImage(scene).save(TestShell.pictureFolder + "/focus-ring-dialog.png");
        keyClick(Qt.Key_Return);
        compare(confirmed.count, 1);
        tryCompare(dialog, "visible", false);

        dialog.shown = false;
        dialog.shown = true;
        tryCompare(dialog, "opened", true);
        tabTo(dialog.cancelButton);
        keyClick(Qt.Key_Return);
        tryCompare(dialog, "visible", false);
        compare(dismissed.count, 1);
        compare(confirmed.count, 1);
    }

    function theme(dark) {
        return dark === true ? darkTheme : lightTheme;
    }

    function cleanup() {
        TestShell.setReduceMotion(false);
        TestShell.setReduceTransparency(false);
    }

    // A name that looks like markup is shown with its tags, in a tooltip as
    // in a menu entry; and nothing is made for a tooltip until it is wanted.
    function test_tooltipAndMenuItemShowNamesAsTheyAre() {
        const name = "<b>x</b><img src=\"http://127.0.0.1:1/p.png\">";
        const host = createTemporaryObject(tipHostComponent, scene);
        compare(host.tip.tip, null);
        host.tip.text = name;
        compare(host.tip.tip, null);
        host.tip.shown = true;
        verify(host.tip.tip);
        tryCompare(host.tip.tip, "opened", true);
        const tipText = host.tip.tip.contentItem;
        compare(tipText.text, name);
        compare(tipText.textFormat, Text.PlainText);
        const reference = createTemporaryObject(plainTextComponent, scene, { text: name, font: tipText.font });
        compare(tipText.implicitWidth, reference.implicitWidth);
        host.tip.shown = false;
        tryCompare(host.tip.tip, "visible", false);

        const menu = createTemporaryObject(menuComponent, scene);
        menu.entry.text = name;
        menu.open();
        tryCompare(menu, "opened", true);
        const label = findChild(menu.entry, "plainMenuItemText");
        compare(label.text, name);
        compare(label.textFormat, Text.PlainText);
        compare(menu.entry.Accessible.name, name);
        menu.close();
    }

    // A press on what a tip explains hides the tip, so that what the press
    // opens is not covered; it shows again once the pointer came back.
    function test_pressHidesTheTipUntilThePointerLeaves() {
        const host = createTemporaryObject(tipHostComponent, scene);
        host.tip.text = "Clear the chat";
        host.tip.shown = true;
        tryCompare(host.tip.tip, "opened", true);
        mousePress(host, 10, 10);
        tryCompare(host.tip.tip, "visible", false);
        mouseRelease(host, 10, 10);
        verify(!host.tip.tip.visible);
        host.tip.shown = false;
        host.tip.shown = true;
        tryCompare(host.tip.tip, "opened", true);
        host.tip.shown = false;
    }

    function test_dotLabels_data() {
        return [
            { tag: "idle", state: ControlLooks.Idle, label: "Idle", drawing: "idleDot" },
            { tag: "working", state: ControlLooks.Working, label: "Working", drawing: "workingDot" },
            { tag: "asking", state: ControlLooks.Asking, label: "Waiting for decision", drawing: "askingDot" },
            { tag: "waiting", state: ControlLooks.Waiting, label: "Message waiting to be picked up", drawing: "waitingDot" },
            { tag: "error", state: ControlLooks.Error, label: "Last reply failed", drawing: "errorDot" },
            { tag: "unread", state: ControlLooks.Unread, label: "New reply", drawing: "unreadDot" }
        ];
    }

    function test_dotLabels(data) {
        const dot = createTemporaryObject(dotComponent, scene, { theme: theme(), dotState: data.state });
        compare(dot.Accessible.name, data.label);
        compare(dot.width, 16);
        verify(findChild(dot, data.drawing));
    }

    function test_reducedMotionShowsEachAnimationsEndState() {
        TestShell.setReduceMotion(true);
        const t = theme();
        verify(t.reduceMotion);

        const waiting = findChild(createTemporaryObject(dotComponent, scene, { theme: t, dotState: ControlLooks.Waiting }), "waitingDot");
        verify(!waiting.motion.running);
        compare(waiting.ring.scale, 0.65);
        compare(waiting.ring.opacity, 0.55);

        const asking = findChild(createTemporaryObject(dotComponent, scene, { theme: t, dotState: ControlLooks.Asking }), "askingDot");
        verify(!asking.motion.running);
        compare(asking.halo.scale, 1.25);
        compare(asking.lift.y, -2);

        const working = findChild(createTemporaryObject(dotComponent, scene, { theme: t, dotState: ControlLooks.Working }), "workingDot");
        verify(!working.motion.running);
        compare(working.motion.value, 1);
    }

    function test_motionRunsWithoutReducedMotion() {
        const t = theme();
        verify(!t.reduceMotion);
        const waiting = findChild(createTemporaryObject(dotComponent, scene, { theme: t, dotState: ControlLooks.Waiting }), "waitingDot");
        verify(waiting.motion.running);
        // Turning the preference on stops it where it ends.
        TestShell.setReduceMotion(true);
        verify(!waiting.motion.running);
        compare(waiting.ring.scale, 0.65);
    }

    function test_motionStopsWhileHidden() {
        const dot = createTemporaryObject(dotComponent, scene, { theme: theme(), dotState: ControlLooks.Working });
        const working = findChild(dot, "workingDot");
        verify(working.motion.running);
        dot.visible = false;
        verify(!working.motion.running);
        dot.visible = true;
        verify(working.motion.running);
    }

    // The row buttons made of plain items do what a Controls button does:
    // Tab reaches them, Space presses them on release, a click takes the
    // focus, the pointer lights them and shows their label.
    function test_symbolButtonsTakeKeysFocusAndPointer() {
        const row = createTemporaryObject(symbolButtonsComponent, scene);
        const quote = findChild(row, "quote");
        const copy = findChild(row, "copy");
        compare(quote.Accessible.role, Accessible.Button);
        compare(quote.Accessible.name, "Quote this message");
        compare(copy.Accessible.name, "Copy message");

        verify(!quote.look.highlighted);
        mouseMove(quote, quote.width / 2, quote.height / 2);
        tryVerify(() => quote.hovered, 2000);
        verify(quote.look.highlighted);
        // The copy icon does not light up.
        mouseMove(copy, copy.width / 2, copy.height / 2);
        tryVerify(() => copy.hovered, 2000);
        tryVerify(() => !quote.hovered, 2000);
        verify(!copy.look.highlighted);
        const tip = findChild(copy, "plainToolTip");
        verify(tip, "the copy button's help");
        tryCompare(tip, "visible", true, 2000);
        compare(tip.text, "Copy message");

        mouseClick(quote);
        compare(row.quoted, 1);
        verify(quote.activeFocus);
        // A press let go off the button is no click.
        mousePress(quote, quote.width / 2, quote.height / 2);
        verify(quote.down);
        mouseMove(row, row.width + 30, row.height + 30, -1, Qt.LeftButton);
        verify(!quote.down);
        mouseRelease(row, row.width + 30, row.height + 30);
        compare(row.quoted, 1);
        // Clicked, it still goes dark when the pointer leaves.
        mouseMove(row, row.width + 30, row.height + 30);
        tryVerify(() => !quote.hovered && !quote.look.highlighted, 2000);
        keyPress(Qt.Key_Space);
        verify(quote.down);
        compare(row.quoted, 1);
        keyRelease(Qt.Key_Space);
        verify(!quote.down);
        compare(row.quoted, 2);
        keyClick(Qt.Key_Tab);
        verify(copy.activeFocus);
        keyClick(Qt.Key_Space);
        compare(TestShell.clipboardText(), "copied text");
        verify(copy.copied);
        compare(row.quoted, 2);
    }

    function test_copyButtonCopiesAndConfirmsForOneAndAHalfSeconds() {
        const text = "line one\nsecond ‘line’ …";
        const button = createTemporaryObject(copyComponent, scene, { theme: theme(), text: text, label: "Copy code" });
        compare(button.Accessible.name, "Copy code");
        mouseClick(button);
        compare(TestShell.clipboardText(), text);
        verify(button.copied);
        compare(button.Accessible.name, "Copied");

        // A second press a second later does not put off the first reset.
        TestShell.advance(1000);
        verify(button.copied);
        mouseClick(button);
        TestShell.advance(499);
        verify(button.copied);
        TestShell.advance(1);
        verify(!button.copied);
        compare(button.Accessible.name, "Copy code");
        TestShell.advance(1000);
        verify(!button.copied);
    }

    function test_paneBackgroundBlendsTheTintOverBg_data() {
        return [
            { tag: "82% tint", tint: "#3060c0", opacity: 82 },
            { tag: "no tint shows bg", tint: "#3060c0", opacity: 0 },
            { tag: "full tint", tint: "#3060c0", opacity: 100 }
        ];
    }

    function test_paneBackgroundBlendsTheTintOverBg(data) {
        const t = theme();
        const background = createTemporaryObject(backgroundComponent, scene, {
            theme: t,
            pane: PaneStyle.Workspace,
            settings: TestShell.paneSettings(data.tint, data.opacity, false)
        });
        TestWait.forFrame(background);
        const a = data.opacity / 100;
        const bg = t.palette.bg;
        const tint = Qt.color(data.tint);
        const pixel = grabImage(background).pixel(50, 40);
        fuzzyCompare(pixel.r, bg.r * (1 - a) + tint.r * a, 0.01);
        fuzzyCompare(pixel.g, bg.g * (1 - a) + tint.g * a, 0.01);
        fuzzyCompare(pixel.b, bg.b * (1 - a) + tint.b * a, 0.01);
    }

    function test_paneBackgroundWithoutPictureOrTintIsThePanesColour() {
        const t = theme(true);
        const background = createTemporaryObject(backgroundComponent, scene, { theme: t, pane: PaneStyle.Agents });
        TestWait.forFrame(background);
        const pixel = grabImage(background).pixel(50, 40);
        fuzzyCompare(pixel.r, t.palette.rail.r, 0.01);
        fuzzyCompare(pixel.g, t.palette.rail.g, 0.01);
        fuzzyCompare(pixel.b, t.palette.rail.b, 0.01);
    }

    function test_topBarWithoutAnAgent() {
        const ui = createTemporaryObject(appUIComponent, testCase);
        const bar = createTemporaryObject(topBarComponent, scene, { theme: theme(), ui: ui, width: 381 });
        const button = findChild(bar, "agentsButton");
        compare(button.Accessible.name, "Show all agents");
        compare(findChild(bar, "agentName").text, "Agents");
        verify(!findChild(bar, "agentDot").visible);
        verify(!findChild(bar, "leadMark").visible);
        verify(!findChild(bar, "badge").visible);
        verify(findChild(bar, "viewSwitch").labels);
        bar.width = 380;
        verify(!findChild(bar, "viewSwitch").labels);

        mouseClick(button);
        verify(ui.layout.railOpen);
        // Choosing a pane, even the one shown, closes the rail drawer.
        const chat = findChild(bar, "chatOption");
        verify(chat.Accessible.selected);
        mouseClick(chat);
        verify(!ui.layout.railOpen);
        mouseClick(findChild(bar, "workspaceOption"));
        compare(ui.layout.narrowView, WindowLayout.NarrowView.Workspace);
        verify(findChild(bar, "workspaceOption").Accessible.selected);
        verify(!chat.Accessible.selected);
    }

    // Not a check: a picture of every control in light and dark, saved in the
    // build folder for a person to look at.
    function test_zz_pictureOfEveryControl() {
        TestShell.setReduceMotion(true);
        const row = createTemporaryObject(sceneComponent, scene);
        createTemporaryObject(panelComponent, row, { theme: theme(false), title: "Light" });
        createTemporaryObject(panelComponent, row, { theme: theme(true), title: "Dark" });
        TestWait.forFrame(row);
        const image = grabImage(row);
        verify(image.width > 700 && image.height > 700, image.width + " by " + image.height);
        const path = TestShell.pictureFolder + "/controls.png";
        image.save(path);
        verify(TestShell.fileExists(path), path);
    }
}
}
