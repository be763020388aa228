// Lists whose selection starts work, driven by the keyboard alone after tabbing into them.
#include "ListKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

using Keys = QList<Qt::Key>;

// Each data row is a key sequence pressed on a three-row, single-selection list just after tabbing
// into it. The row gives the row expected to be selected and how many times the selection changed.
class ListKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void keysSelect_data();
    void keysSelect();
};

void ListKeysTest::keysSelect_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("changes"); // selection changes: each one starts the list's work

    // Tabbing in leaves no row selected, so the first Down lands on row 0 instead of moving past
    // it, and counts as one change.
    QTest::newRow("first Down takes the first row") << Keys{Qt::Key_Down} << 0 << 1;
    QTest::newRow("first Up takes the first row") << Keys{Qt::Key_Up} << 0 << 1;
    QTest::newRow("second Down moves on") << Keys{Qt::Key_Down, Qt::Key_Down} << 1 << 2;
    QTest::newRow("Home on the current first row") << Keys{Qt::Key_Home} << 0 << 1;
    // End takes the last of the three rows, row 2, in a single change.
    QTest::newRow("End") << Keys{Qt::Key_End} << 2 << 1;
    QTest::newRow("Space") << Keys{Qt::Key_Space} << 0 << 1;
    QTest::newRow("Enter") << Keys{Qt::Key_Return} << 0 << 1;
    QTest::newRow("keypad Enter") << Keys{Qt::Key_Enter} << 0 << 1;
    // End makes the only change. Space and Return on the row that is already selected fire no
    // further itemSelectionChanged, so the count stays at 1.
    QTest::newRow("Space on the selected row changes nothing")
        << Keys{Qt::Key_End, Qt::Key_Space, Qt::Key_Return} << 2 << 1;
    // Down takes row 0, and Up from row 0 has nowhere to go, so it adds no second change.
    QTest::newRow("Up at the top changes nothing") << Keys{Qt::Key_Down, Qt::Key_Up} << 0 << 1;
    // End selects row 2 and Home selects row 0, which makes two changes.
    QTest::newRow("Home back to the top") << Keys{Qt::Key_End, Qt::Key_Home} << 0 << 2;
}

void ListKeysTest::keysSelect()
{
    QFETCH(Keys, keys);
    QFETCH(int, selected);
    QFETCH(int, changes);
    QWidget window;
    auto *before = new QLineEdit;
    auto *list = new QListWidget;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(list);
    list->addItems({u"收入"_s, u"支出"_s, u"其他"_s});
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    selectRowsByKeys(list);
    int changed = 0;
    // The counter is connected only after the list is built and set up, so no selection made
    // during setup is counted.
    connect(list, &QListWidget::itemSelectionChanged, this, [&] { ++changed; });
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active for the Tab click to move focus, and the test fails here if it
    // never becomes active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(list->selectedItems().isEmpty()); // tabbing in selects nothing

    for (Qt::Key key : keys)
        QTest::keyClick(list, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Whatever the keys, exactly one row ends up selected.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->row(list->selectedItems().first()), selected);
    QCOMPARE(changed, changes);
}

QTEST_MAIN(ListKeysTest)
#include "tst_listkeys.moc"
