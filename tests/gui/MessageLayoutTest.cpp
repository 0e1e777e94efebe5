/*
 * Checks the arithmetic of MessageLayout against a table of worked boxes, with no font, window or
 * real screen involved. QTest calls layOut once for each row that layOut_data adds. A row starts
 * from a text size and button bits and gives the client size, the button positions and the corner
 * of the framed form on a fixed screen. Columns are fetched by name and type, so the two methods
 * have to change together.
 */
#include "MessageLayout.h"

#include <QTest>

class MessageLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void layOut_data();
    void layOut();
};

void MessageLayoutTest::layOut_data()
{
    QTest::addColumn<QSize>("textSize");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<int>("buttonTop");
    QTest::addColumn<QPoint>("formPos");

    // The text sizes are what the label measures; 4 by 13 is one space, the measure of no text.
    // The screen is 1024 by 768 and the frame adds 8 by 30.
    const QList<int> none;
    // The width is 300 + 64 = 364 and the gap (364 - 2 * 85) / 3 = 64, rounded down, so the second
    // button starts at 64 + 85 + 64 = 213. The buttons' top is 16 + 65 + 30 = 111.
    QTest::newRow("five lines, Yes and No")
        << QSize(300, 65) << 3 << QSize(364, 146) << QList<int>{64, 213} << 111 << QPoint(326, 296);
    QTest::newRow("one line, OK") << QSize(100, 13) << 4 << QSize(164, 94) << QList<int>{39} << 59
                                  << QPoint(426, 322);
    // 4 + 64 = 68 is under the least width, so 155 holds.
    QTest::newRow("no text, OK") << QSize(4, 13) << 4 << QSize(155, 94) << QList<int>{35} << 59
                                 << QPoint(430, 322);
    QTest::newRow("no text, no button")
        << QSize(4, 13) << 0 << QSize(155, 94) << none << 59 << QPoint(430, 322);
    QTest::newRow("no button") << QSize(100, 13) << 0 << QSize(164, 94) << none << 59
                               << QPoint(426, 322);
    QTest::newRow("bits without buttons, OK")
        << QSize(40, 13) << 0xFB04 << QSize(155, 94) << QList<int>{35} << 59 << QPoint(430, 322);
    QTest::newRow("only bits without buttons")
        << QSize(40, 13) << 0xFB00 << QSize(155, 94) << none << 59 << QPoint(430, 322);
    // Nine buttons with gaps of 4 need 9 * 85 + 10 * 4 = 805, more than the text's 164.
    QTest::newRow("all nine") << QSize(100, 13) << 0x4FF << QSize(805, 94)
                              << QList<int>{4, 93, 182, 271, 360, 449, 538, 627, 716} << 59
                              << QPoint(105, 322);
    QTest::newRow("all nine, text wider than the row")
        << QSize(800, 26) << 0x4FF << QSize(864, 107)
        << QList<int>{9, 103, 197, 291, 385, 479, 573, 667, 761} << 72 << QPoint(76, 315);
    QTest::newRow("No and Help, remainder at the right")
        << QSize(200, 39) << (2 | 1024) << QSize(264, 120) << QList<int>{31, 147} << 85
        << QPoint(376, 309);
    // (1024 - 1272) / 2 would be negative; the expected left edge stops at 0, which keeps the
    // form's start visible.
    QTest::newRow("wider than the screen")
        << QSize(1200, 13) << 4 << QSize(1264, 94) << QList<int>{589} << 59 << QPoint(0, 322);
    QTest::newRow("higher than the screen")
        << QSize(300, 800) << 3 << QSize(364, 881) << QList<int>{64, 213} << 846 << QPoint(326, 0);
}

void MessageLayoutTest::layOut()
{
    QFETCH(QSize, textSize);
    QFETCH(int, buttons);
    QFETCH(QSize, clientSize);
    QFETCH(QList<int>, lefts);
    QFETCH(int, buttonTop);
    QFETCH(QPoint, formPos);

    const auto g = MessageLayout::LayOut(textSize, static_cast<MessageButtons>(buttons));

    QCOMPARE(g.clientSize, clientSize);
    QCOMPARE(g.textRect, QRect(QPoint(56, 16), textSize));
    QList<int> shownLefts;
    for (int i = 0; i < MessageLayout::kButtonCount; ++i) {
        // The top is compared for hidden buttons too, so it must be set for each index.
        QCOMPARE(g.buttonPos[i].y(), buttonTop);
        if (g.shown[i])
            shownLefts.append(g.buttonPos[i].x());
    }
    QCOMPARE(shownLefts, lefts);
    QCOMPARE(MessageLayout::CentredPos(g.clientSize + QSize(8, 30), QSize(1024, 768)), formPos);
}

QTEST_APPLESS_MAIN(MessageLayoutTest)
#include "MessageLayoutTest.moc"
