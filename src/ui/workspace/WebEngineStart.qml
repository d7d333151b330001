import QtQuick
import QtWebEngine

// Starts the web engine with the profile the Workspace's web view uses,
// ahead of the view. Made only where the engine can start.
QtObject {
    readonly property QtObject profile: WebEngine.defaultProfile
}
