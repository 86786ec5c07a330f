#pragma once
// The editor's program: the command line ("--sample-workspace", "--screenshot FILE"), the check for a
// display, and the sample workspace a new user starts with.

#include <string>

namespace stagewright {

// Where the sample workspace lives: "<user data folder>/Stagewright/SampleWorkspace" (ends with "/").
std::string sampleWorkspaceFolder();

// Copies the embedded sample workspace into the folder (nothing there is replaced) and creates the
// workspace's database and folders. False, with the reasons printed, when that failed.
bool prepareSampleWorkspace(const std::string& folder);

// The whole program; returns its exit status.
int runStagewright(int argc, char** argv);

} // namespace stagewright
