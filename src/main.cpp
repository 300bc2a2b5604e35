// Process entry: the application object, then the program (shell/program_entry.h).
#include "common/globals.h"
#include "common/system/guard.h"
#include "shell/program_entry.h"

int main(int argc, char** argv)
{
    os::GuardedApplication app(argc, argv);
    return shell::runProgram(globals::executableFolder());
}
