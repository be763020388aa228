// Opens the analysis window on the program folder given, lists the entries of 2021 and deletes
// every one of them: what the crash test kills part-way.
#include "DataGrid.h"
#include "DatePicker.h"
#include "ScriptedHost.h"
#include "frmAnalyse.h"

#include <QApplication>
#include <QTableView>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ScriptedHost host(QString::fromLocal8Bit(argv[1]));
    frmAnalyse analyse(host);
    analyse.Form_Load();
    analyse.findChild<DatePicker *>(u"DTPicker1"_s)->setValue(QDate(2021, 1, 1));
    analyse.findChild<DatePicker *>(u"DTPicker2"_s)->setValue(QDate(2021, 12, 31));
    analyse.CmdQuery_Click();
    analyse.findChild<DataGrid *>(u"DataGrid1"_s)->view()->selectAll();
    host.answerNext(Host::Answer::Yes);
    std::puts("deleting");
    std::fflush(stdout);
    analyse.CmdDelete_Click();
    std::puts("deleted");
    std::fflush(stdout);
    return host.shownTexts() == QStringList{u"确定要删除选中的 10000 条收支记录吗？"_s} ? 0 : 1;
}
