#include "FormLayout.h"

#include <QTest>

class FormLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void layOut_data();
    void layOut();
};

void FormLayoutTest::layOut_data()
{
    QTest::addColumn<int>("fieldLabels");
    QTest::addColumn<int>("limitLabels");
    QTest::addColumn<int>("spinEditMinimum");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<QRect>("edit");     // Edit1; the others lie below it
    QTest::addColumn<QRect>("spinEdit"); // SpinEdit1; SpinEdit2 lies 40 below it
    QTest::addColumn<int>("okLeft");

    // "MS Sans Serif" at 100 %: "&Password:" is 49 wide, Label7 181, so 6 pixels before the spin
    // edits, and the spin edit needs 62.
    QTest::newRow("the design") << 49 << 181 << 62 << 327 << QRect(85, 20, 200, 21)
                                << QRect(202, 180, 110, 22) << 74;
    QTest::newRow("narrower texts keep it")
        << 20 << 100 << 62 << 327 << QRect(85, 20, 200, 21) << QRect(202, 180, 110, 22) << 74;
    QTest::newRow("spin edits as wide as they need to be")
        << 49 << 181 << 110 << 327 << QRect(85, 20, 200, 21) << QRect(202, 180, 110, 22) << 74;
    // Tahoma, DejaVu Sans Condensed: the spin edits give up some of their width.
    QTest::newRow("limit label one pixel too wide")
        << 49 << 182 << 62 << 327 << QRect(85, 20, 200, 21) << QRect(203, 180, 109, 22) << 74;
    QTest::newRow("limit label 9 pixels too wide")
        << 49 << 190 << 62 << 327 << QRect(85, 20, 200, 21) << QRect(211, 180, 101, 22) << 74;
    QTest::newRow("spin edits down to their minimum")
        << 49 << 229 << 62 << 327 << QRect(85, 20, 200, 21) << QRect(250, 180, 62, 22) << 74;
    // Beyond that the form widens; an odd widening leaves the extra pixel right of the buttons.
    QTest::newRow("limit label wider still")
        << 49 << 240 << 62 << 338 << QRect(85, 20, 211, 21) << QRect(261, 180, 62, 22) << 79;
    QTest::newRow("wide spin edit, design labels")
        << 49 << 181 << 130 << 347 << QRect(85, 20, 220, 21) << QRect(202, 180, 130, 22) << 84;
    // A field label wider than its 67 pixels moves the text fields, which keep their width.
    QTest::newRow("field label too wide")
        << 90 << 181 << 62 << 350 << QRect(108, 20, 200, 21) << QRect(202, 180, 133, 22) << 85;
    QTest::newRow("both too wide, the wider need counts")
        << 90 << 300 << 62 << 398 << QRect(108, 20, 248, 21) << QRect(321, 180, 62, 22) << 109;
}

void FormLayoutTest::layOut()
{
    QFETCH(int, fieldLabels);
    QFETCH(int, limitLabels);
    QFETCH(int, spinEditMinimum);
    QFETCH(int, clientWidth);
    QFETCH(QRect, edit);
    QFETCH(QRect, spinEdit);
    QFETCH(int, okLeft);

    const auto g = FormLayout::LayOut({fieldLabels, limitLabels, spinEditMinimum});

    QCOMPARE(g.clientSize, QSize(clientWidth, 310));
    // The group box and the spin edits keep the design's right margin of 15 pixels.
    QCOMPARE(g.groupBox, QRect(15, 16, clientWidth - 30, 129));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.edits[i], edit.translated(0, 24 * i));
    QCOMPARE(g.spinEdits[0], spinEdit);
    QCOMPARE(g.spinEdits[1], spinEdit.translated(0, 40));
    QCOMPARE(g.panel, QRect(0, 269, clientWidth, 41));
    QCOMPARE(g.buttons[0], QRect(okLeft, 8, 75, 25));
    QCOMPARE(g.buttons[1], QRect(okLeft + 104, 8, 75, 25));

    // What the layout promises: each label ends a gap before its control, which shows its value.
    QVERIFY(12 + fieldLabels + FormLayout::kLabelGap <= edit.left());
    QVERIFY(15 + limitLabels + FormLayout::kLabelGap <= spinEdit.left());
    QVERIFY(spinEdit.width() >= spinEditMinimum);
    QVERIFY(edit.width() >= 200);
}

QTEST_APPLESS_MAIN(FormLayoutTest)
#include "FormLayoutTest.moc"
