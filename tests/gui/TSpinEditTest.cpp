#include "TSpinEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

// The limits' spin edit as the user types into it: digits are taken as typed, and the number is
// brought into the range when the focus leaves the field.
class TSpinEditTest : public QObject
{
    Q_OBJECT

private slots:
    void typedNumberIsKeptThenBroughtIntoRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyping");
        QTest::addColumn<QString>("afterLeaving");
        QTest::newRow("in range") << "300000"
                                  << "300000"
                                  << "300000";
        QTest::newRow("above the maximum") << "99999999"
                                           << "99999999"
                                           << "16777216";
        QTest::newRow("more digits than 32 bits hold") << "99999999999"
                                                       << "99999999999"
                                                       << "16777216";
        QTest::newRow("below the minimum") << "99"
                                           << "99"
                                           << "65536";
        QTest::newRow("letters are refused") << "7x0y000"
                                             << "70000"
                                             << "70000";
    }

    void typedNumberIsKeptThenBroughtIntoRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, whileTyping);
        QFETCH(QString, afterLeaving);
        QWidget window;
        auto* spin = new TSpinEdit(&window);
        spin->setRange(65536, 16777216);
        auto* next = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        QCOMPARE(spin->text(), whileTyping);
        // On OK the focus may still be in the field: the save takes the number as it stands.
        QCOMPARE(spin->ShownValue(), afterLeaving.toInt());

        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(spin->text(), afterLeaving);
        QCOMPARE(spin->value(), afterLeaving.toInt());
    }
};

QTEST_MAIN(TSpinEditTest)
#include "TSpinEditTest.moc"
