// The charts tab of the analysis window: the sum of one series of entries per month, year or
// day over a chosen run of periods, as a line chart.
#include "AnalysisSql.h"
#include "AnalysisText.h"
#include "Chart.h"
#include "Connection.h"
#include "Groups.h"
#include "Guarded.h"
#include "Periods.h"
#include "Recordset.h"
#include "WorkProgress.h"
#include "claim.h"
#include "frmAnalyse.h"

#include <QComboBox>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowsPerTick = 4096; // rows read between two calls of the tick

// The sums per period of rows giving a date and an amount in ten-thousandths, in double
// precision as the chart keeps them; `keys` names the periods. Rows mostly come day by day: a
// day's period is looked up when the day changes.
std::vector<double> periodSums(Statement &rows, Periods::Granularity granularity,
                               const QStringList &keys, const std::function<void()> &tick)
{
    QHash<QString, int> periodOf;
    for (int i = 0; i < keys.size(); ++i)
        periodOf.insert(keys[i], i);
    std::vector<double> sums(keys.size(), 0.0);
    QString day;
    int period = -1;
    for (int row = 0; rows.step(); ++row) {
        if (row % kRowsPerTick == 0)
            tick();
        if (const QString rowDay = rows.text(0); rowDay != day) {
            day = rowDay;
            period = periodOf.value(Periods::key(AnalysisText::dateFromText(day), granularity), -1);
        }
        if (period >= 0)
            sums[period] += double(rows.int64(1)) / Money::kScale;
    }
    return sums;
}

} // namespace

void frmAnalyse::Combo4_Click()
{
    Combo5->setCurrentIndex(-1);
    Combo6->clear();
    Combo7->clear();
}

void frmAnalyse::Combo5_Click()
{
    Combo6->clear();
    Combo7->clear();
    const auto granularity = Periods::granularity(Combo5->currentText());
    QStringList keys;
    const bool read = guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] {
            Adodc1.setRecordSource(AnalysisSql::entryDates());
            Adodc1.refresh();
        });
        if (!granularity)
            return;
        // One key per period that has an entry, in date order. A row without a readable date is
        // passed over.
        const Recordset &dates = Adodc1.recordset();
        for (int row = 0; row < dates.recordCount(); ++row) {
            const QDate date = dates.valueAt(row, 0).toDate();
            if (!date.isValid())
                continue;
            const QString key = Periods::key(date, *granularity);
            if (keys.isEmpty() || keys.last() != key)
                keys << key;
        }
    });
    if (!read || !granularity)
        return;
    for (QComboBox *combo : {Combo6, Combo7}) {
        combo->addItems(keys);
        combo->setCurrentIndex(-1);
    }
}

void frmAnalyse::Combo6_Click()
{
    if (Combo7->currentIndex() >= 0)
        drawLineChart();
}

void frmAnalyse::Combo7_Click()
{
    if (Combo6->currentIndex() >= 0)
        drawLineChart();
}

// The sums of the series for the periods from Combo6's choice to Combo7's.
void frmAnalyse::drawLineChart()
{
    const QString series = Combo4->currentText();
    const int start = Combo6->currentIndex();
    const int end = Combo7->currentIndex();
    const auto granularity = Periods::granularity(Combo5->currentText());
    if (series.isEmpty() || start < 0 || start > end || !granularity)
        return;
    const auto range = Periods::range(*granularity, Combo6->itemText(start), Combo7->itemText(end));
    if (!range)
        return;
    QStringList keys;
    for (int i = start; i <= end; ++i)
        keys << Combo6->itemText(i);

    WorkProgress progress(host_, this, u"正在计算……"_s);
    std::vector<double> sums;
    const bool summed = guarded(host_, [&] {
        // The table itself: opens the file anew if it has been replaced since the lists were read.
        claim::withUnlocked(mainDb(), [&] {
            Adodc1.setRecordSource(u"收支表"_s);
            Adodc1.refresh();
        });
        // Periods with entries stand for the share of the table the range holds.
        const auto reading = int(keys.size()) * 4 >= Combo6->count()
                                 ? AnalysisSql::Reading::wholeTable()
                                 : readingFor(Adodc1.connection(), range->first, range->second, -1);
        Statement rows = prepareReading(
            *Adodc1.connection(),
            AnalysisSql::seriesAmounts(range->first, range->second, series, reading), reading);
        sums = periodSums(rows, *granularity, keys, [&] { progress(0, 0); });
    });
    if (!summed)
        return;

    MSChart1->setRowCount(int(keys.size()));
    for (int k = 0; k < keys.size(); ++k) {
        MSChart1->setRow(k + 1);
        MSChart1->setData(AnalysisText::chartValue(sums[k]));
        MSChart1->setRowLabel(keys[k]);
    }
}
