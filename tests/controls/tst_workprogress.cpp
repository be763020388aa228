// The progress dialog of a long handler and the message boxes that come while its work runs.
#include "ScriptedHost.h"
#include "WorkProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

int visibleDialogs(const QWidget &owner)
{
    int visible = 0;
    for (const QProgressDialog *dialog : owner.findChildren<QProgressDialog *>())
        visible += dialog->isVisible() ? 1 : 0;
    return visible;
}

// Reports progress for a while, as a handler working through rows does.
void work(WorkProgress &progress, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    for (int row = 0; clock.elapsed() < ms; ++row) {
        progress(row % 100, 100);
        QTest::qSleep(5);
    }
}

} // namespace

class WorkProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void messageFinishesTheProgress_data();
    void messageFinishesTheProgress();
};

void WorkProgressTest::messageFinishesTheProgress_data()
{
    QTest::addColumn<Host::Buttons>("buttons");
    QTest::addColumn<bool>("dialogShown"); // the dialog was up when the message came
    QTest::newRow("error over the dialog") << Host::Buttons::Ok << true;
    QTest::newRow("question over the dialog") << Host::Buttons::YesNoDefaultNo << true;
    QTest::newRow("message before the dialog came up") << Host::Buttons::Ok << false;
}

void WorkProgressTest::messageFinishesTheProgress()
{
    QFETCH(Host::Buttons, buttons);
    QFETCH(bool, dialogShown);
    QWidget owner;
    owner.show();
    ScriptedHost host;
    WorkProgress progress(host, &owner, u"正在计算……"_s);
    if (dialogShown) {
        work(progress, 800);
        QCOMPARE(visibleDialogs(owner), 1);
    }
    int dialogsAtMessage = -1;
    host.onNextMessage(
        [&](const ScriptedHost::Shown &) { dialogsAtMessage = visibleDialogs(owner); });
    host.ask(u"出错了"_s, QString(), buttons);
    QCOMPARE(dialogsAtMessage, 0);

    // The work goes on after the message (the user said yes, say): the dialog stays away.
    work(progress, 800);
    QCOMPARE(visibleDialogs(owner), 0);
}

QTEST_MAIN(WorkProgressTest)
#include "tst_workprogress.moc"
