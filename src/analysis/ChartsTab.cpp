// The charts tab of the analysis window: the sum of one series of entries per month, year or
// day over a chosen run of periods, as a line chart.
#include "AnalysisText.h"
#include "Chart.h"
#include "Connection.h"
#include "DaySums.h"
#include "Guarded.h"
#include "Periods.h"
#include "Recordset.h"
#include "claim.h"
#include "frmAnalyse.h"

#include <QComboBox>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The sums per period of a series' days, in double precision as the chart keeps them; `keys`
// names the periods.
std::vector<double> periodSums(const std::vector<DaySums::DaySum> &days,
                               Periods::Granularity granularity, const QStringList &keys)
{
    QHash<QString, int> periodOf;
    for (int i = 0; i < keys.size(); ++i)
        periodOf.insert(keys[i], i);
    std::vector<double> sums(keys.size(), 0.0);
    for (const DaySums::DaySum &day : days)
        if (const int period = periodOf.value(Periods::key(day.day, granularity), -1); period >= 0)
            sums[period] += double(day.sum.units()) / Money::kScale;
    return sums;
}

// Whether a type belongs to a chart series: the series is the type itself, or "总" and the
// type's last two characters ("总收入" takes every income, "总支出" every expense).
bool inSeries(const QString &series, const QString &type)
{
    return series == type || series == u"总"_s + type.right(2);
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
            Adodc1.setRecordSource(DaySums::datesSql());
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

    std::vector<double> sums;
    const bool summed = guarded(host_, [&] {
        // Opens the file anew if it has been replaced since the lists were read.
        claim::withUnlocked(mainDb(), [&] { Adodc1.connect(); });
        const auto days =
            DaySums::daily(*Adodc1.connection(), range->first, range->second,
                           [&](const QString &type) { return inSeries(series, type); });
        sums = periodSums(days, *granularity, keys);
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
