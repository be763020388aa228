// Runs the exit of the program in the folder given: what the crash test kills part-way.
#include "ExitBackup.h"
#include "ScriptedHost.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ScriptedHost host(QString::fromLocal8Bit(argv[1])); // any question is answered No
    std::puts("exiting");
    std::fflush(stdout);
    ExitBackup(host).run();
    return host.programEnded() ? 0 : 1;
}
