#pragma once
// What decides whether the web engine can start in this process
// (settings/WebEngineStart), read from the process, its environment and the
// file system the way the engine reads them: who runs the app, whether the
// user turned the sandbox off, and where the engine looks for its helper
// program (QTWEBENGINEPROCESS_PATH alone when it is set; else Qt's program
// folders, then the app's own).
//
// Call once the application object exists (the engine also looks beside the
// program), before the engine starts. Main thread.

#include "settings/WebEngineStart.h"

namespace ostrel {

WebEngineStart::Facts readWebEngineFacts();

} // namespace ostrel
