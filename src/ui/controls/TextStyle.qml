pragma Singleton
import QtQuick
import Ostrel.Core

// Text sizes of the app's type ramp at the default text size, in pixels.
// Panes that follow the user's text size use their own PaneFont.
QtObject {
    readonly property PaneFont base: PaneFont {}
    readonly property int largeTitle: base.size(PaneFont.LargeTitle)
    readonly property int title: base.size(PaneFont.Title)
    readonly property int title2: base.size(PaneFont.Title2)
    readonly property int title3: base.size(PaneFont.Title3)
    readonly property int headline: base.size(PaneFont.Headline)
    readonly property int subheadline: base.size(PaneFont.Subheadline)
    readonly property int body: base.size(PaneFont.Body)
    readonly property int callout: base.size(PaneFont.Callout)
    readonly property int footnote: base.size(PaneFont.Footnote)
    readonly property int caption: base.size(PaneFont.Caption)
    readonly property int caption2: base.size(PaneFont.Caption2)
}
