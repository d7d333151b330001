#pragma once

namespace ostrel {

// Run when the app is started to draw one Workspace look (see
// workspace/LookProcess.h): reads the order, draws it, answers and ends.
int drawOneLook(int argc, char** argv);

} // namespace ostrel
