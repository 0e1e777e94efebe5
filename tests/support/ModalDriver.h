#pragma once

#include <QElapsedTimer>
#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>

// Answers the modal windows (the message boxes) that the code under test shows, so that a window
// test runs without anyone at the keyboard and can never hang.
//
// Queue the answers in the order the windows will need them, then run the code:
//
//     ModalDriver driver;
//     driver.PressKey(Qt::Key_Escape);
//     driver.Click(QStringLiteral("&OK"));
//     MessagesCZ::ShowMessageForm(...);
//     QCOMPARE(driver.Boxes().size(), 2);
//
// While it exists, the driver looks for QApplication::activeModalWidget() from a timer, so it works
// from inside every event loop, the modal loops included, and also for a box shown before the
// test's own code runs any loop (while a form is being built). It waits until the window is
// active, records what the window shows and performs the next answer. One answer is used per
// record: an answer that leaves the window open (a key that does nothing, the help button) makes
// the next answer go to the same window. A window that needs an answer when none is left is closed
// and recorded with an error, as is one whose answer cannot be performed.
class ModalDriver
{
public:
    struct Box
    {
        QString title;
        // The text of the window's QLabel named "Label1", as it was given (line ends, "&").
        QString text;
        // Captions of the visible buttons, left to right, "&" included.
        QStringList buttons;
        // Caption of the button that has the focus, or empty.
        QString focus;
        // Empty when the window got the answer queued for it; else why it was closed instead.
        QString error;
    };

    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // A key press on the focused widget, e.g. Qt::Key_Return or Qt::ALT | Qt::Key_A.
    void PressKey(QKeyCombination key);
    // A mouse click on the visible button with exactly this caption.
    void Click(const QString& caption);
    // Closes the window as its close box does.
    void Close();

    const QList<Box>& Boxes() const { return boxes_; }
    // Answers queued and not used yet.
    qsizetype Pending() const { return static_cast<qsizetype>(answers_.size()); }

private:
    struct Answer
    {
        enum class Kind { Key, Click, Close } kind;
        QKeyCombination key;
        QString caption;
    };

    void Poll();
    // Returns why the answer could not be performed, or empty.
    QString Perform(QWidget* window, const Answer& answer);

    std::deque<Answer> answers_;
    QList<Box> boxes_;
    QTimer timer_;
    bool busy_ = false;
    QPointer<QWidget> lastWindow_;
    QElapsedTimer sinceLastAnswer_;
};
