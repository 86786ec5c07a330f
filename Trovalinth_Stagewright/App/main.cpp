/*
 * Starts the editor by passing the command-line arguments to runStagewright and returning its
 * result as the exit code.
 */
#include "Trovalinth_Stagewright/App/Launch.h"

int main(int argc, char** argv) {
    return stagewright::runStagewright(argc, argv);
}
