#include "frmRecord.h"

#include "Host.h"

using namespace Qt::StringLiterals;

frmRecord::frmRecord(Host &host, QWidget *parent) : ChildWindow(parent), host_(host)
{
    setObjectName(u"frmRecord"_s);
    setWindowTitle(u"我要记账"_s);
    resize(720, 480);
}
