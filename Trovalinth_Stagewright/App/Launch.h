#pragma once
// The editor's program: the command line ("--sample-workspace", "--verbose", "--screenshot FILE"), the
// check for a display, and the sample workspace a new user starts with.

#include "platform/foundation/output.h"

#include <memory>
#include <string>

namespace stagewright {

class StagewrightApp;
class ShellDialogs;
class UrlOpener;

// Where the sample workspace lives: "<user data folder>/Stagewright/SampleWorkspace" (ends with "/").
std::string sampleWorkspaceFolder();

// Copies the embedded sample workspace into the folder (nothing there is replaced) and creates the
// workspace's database and folders. False, with the reasons printed, when that failed.
bool prepareSampleWorkspace(const std::string& folder);

// Printed diagnostic lines go to the logging category "stagewright.diagnostics" at debug level: off
// by default, on when verbose (or by QT_LOGGING_RULES). Returns the sink it replaced.
platform::PrintSink routeDiagnostics(bool verbose);

// What the program does once its QApplication exists, up to the event loop: installs the application's
// names, version, build number and notice, routes the diagnostic lines, makes the sample workspace when
// asked, and shows the editor (on the sample level). Dialogs and the opener default to the desktop's.
std::unique_ptr<StagewrightApp> startEditor(bool sampleWorkspace, bool verbose,
                                            std::shared_ptr<ShellDialogs> dialogs = nullptr,
                                            std::shared_ptr<UrlOpener> opener = nullptr);

// The whole program; returns its exit status.
int runStagewright(int argc, char** argv);

} // namespace stagewright
