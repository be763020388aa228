// The export behind both "导至EXCEL" buttons: the save dialog it opens and the workbook already
// there under the name it writes.
#include "DataControl.h"
#include "ExportRows.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestData.h"
#include "XlsxReader.h"
#include "claim.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class ExportRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void existingWorkbook_data();
    void existingWorkbook();
};

// chosen is the path the save dialog returns; existing names a file placed there first; asked says
// whether the export itself asks about replacing; answer is the scripted reply to it.
void ExportRowsTest::existingWorkbook_data()
{
    QTest::addColumn<QString>("chosen");   // as the dialog returns it
    QTest::addColumn<QString>("existing"); // a file there before ("" for none)
    QTest::addColumn<bool>("asked");
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<bool>("replaced");
    // A name typed without the suffix gets .xlsx added after the dialog closes, so the dialog
    // never checked the file really written and the export must ask.
    QTest::newRow("typed without suffix, No keeps the file")
        << u"家庭预算"_s << u"家庭预算.xlsx"_s << true << Host::Answer::No << false;
    QTest::newRow("typed without suffix, Yes replaces it")
        << u"家庭预算"_s << u"家庭预算.xlsx"_s << true << Host::Answer::Yes << true;
    // A name with the suffix is the one the dialog itself asked about.
    QTest::newRow("name with suffix: the dialog confirmed")
        << u"家庭预算.xlsx"_s << u"家庭预算.xlsx"_s << false << Host::Answer::No << true;
    // A file named without the suffix is not the one written, so nothing is asked and the workbook
    // is written beside it.
    QTest::newRow("only a file without suffix there")
        << u"家庭预算"_s << u"家庭预算"_s << false << Host::Answer::No << true;
    QTest::newRow("nothing there")
        << u"家庭预算"_s << QString() << false << Host::Answer::No << true;
}

void ExportRowsTest::existingWorkbook()
{
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    QFETCH(bool, asked);
    QFETCH(Host::Answer, answer);
    QFETCH(bool, replaced);
    ProgramFolder folder;
    // One loan row, so the written sheet has content to count.
    folder.execMain(u"INSERT INTO 借贷表 VALUES ('2024-01-05','张三',1000,0,1000,'借出',NULL)"_s);
    DataControl control;
    control.setConnectionString(ConnectionText::formA(folder.mainDb()));
    control.setRecordSource(u"借贷表"_s);
    claim::withUnlocked(folder.mainDb(), [&] { control.refresh(); });

    QTemporaryDir target;
    const QDir dir(target.path());
    // Known bytes, so that a kept file can be told from a replaced one.
    const QByteArray old = "the user's own workbook";
    if (!existing.isEmpty())
        writeBytes(dir.filePath(existing), old);
    ScriptedHost host;
    // The scripted host hands back this path from the next save dialog and this answer to the next
    // question.
    host.saveNameNext(dir.filePath(chosen));
    host.answerNext(answer);
    exportRows(host, nullptr, control);

    QCOMPARE(host.saveDialogs().size(), 1);
    QCOMPARE(host.saveDialogs()[0].filter, u"Excel 工作簿 (*.xlsx)"_s);
    QCOMPARE(host.saveDialogs()[0].defaultSuffix, u"xlsx"_s);
    // Whatever name was chosen, the workbook lands as 家庭预算.xlsx.
    const QString written = dir.filePath(u"家庭预算.xlsx"_s);
    if (asked) {
        QCOMPARE(host.shown().size(), 1);
        QCOMPARE(host.shown()[0].text,
                 u"文件 %1 已存在，要替换吗？"_s.arg(QDir::toNativeSeparators(written)));
        QCOMPARE(host.shown()[0].buttons, Host::Buttons::YesNoDefaultNo);
    } else {
        QCOMPARE(host.shown().size(), 0);
    }
    if (replaced) {
        // A replaced file reads back as a workbook whose first sheet has two rows, one more than
        // the single row in 借贷表.
        QCOMPARE(XlsxReader::readFirstSheet(written).rows.size(), size_t(2));
    } else {
        QCOMPARE(fileBytes(written), old);
        // When kept, the folder holds only the original file: nothing else was written next to it.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{existing});
    }
}

QTEST_MAIN(ExportRowsTest)
#include "tst_exportrows.moc"
