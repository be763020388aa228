// Opens the bookkeeping window on the program folder given and closes it: what the crash test
// kills while the staged entries are being moved.
#include "ScriptedHost.h"
#include "frmRecord.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ScriptedHost host(QString::fromLocal8Bit(argv[1]));
    auto *record = new frmRecord(host);
    record->Form_Load();
    std::puts("closing");
    std::fflush(stdout);
    record->close();
    delete record;
    std::puts("closed");
    std::fflush(stdout);
    return host.shown().isEmpty() ? 0 : 1;
}
