// Vesu, the stress post-processor.
#include "platform/qt/ProgramMain.h"
#include "vesu/app/VesuApp.h"

int main(int argc, char** argv) { return platform::RunProgram<CVesuApp>(argc, argv, "Vesu"); }
