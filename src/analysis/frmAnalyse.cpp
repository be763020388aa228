#include "frmAnalyse.h"

#include "Host.h"

using namespace Qt::StringLiterals;

frmAnalyse::frmAnalyse(Host &host, QWidget *parent) : ChildWindow(parent), host_(host)
{
    setObjectName(u"frmAnalyse"_s);
    setWindowTitle(u"数据分析"_s);
    resize(720, 480);
}
