#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int kPollMs = 10;
// A window still open after its answer gets this long to close before it is answered again:
// an access key with Alt clicks its button only after a short animation.
constexpr qint64 kSettleMs = 300;

void CloseWindow(QWidget* window)
{
    // The same road as the window system's close box: a spontaneous close event.
    window->windowHandle()->close();
}

ModalDriver::Box Describe(QWidget* window)
{
    ModalDriver::Box box;
    box.title = window->windowTitle();
    if (const auto* label = window->findChild<QLabel*>(QStringLiteral("Label1")))
        box.text = label->text();
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            buttons.append(button);
    }
    std::stable_sort(buttons.begin(), buttons.end(), [window](auto* a, auto* b) {
        return a->mapTo(window, QPoint()).x() < b->mapTo(window, QPoint()).x();
    });
    for (const QAbstractButton* button : buttons) {
        box.buttons.append(button->text());
        if (button->hasFocus())
            box.focus = button->text();
    }
    return box;
}

} // namespace

ModalDriver::ModalDriver()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(kPollMs);
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::PressKey(QKeyCombination key)
{
    answers_.push_back({Answer::Kind::Key, key, {}});
}

void ModalDriver::Click(const QString& caption)
{
    answers_.push_back({Answer::Kind::Click, {}, caption});
}

void ModalDriver::Close()
{
    answers_.push_back({Answer::Kind::Close, {}, {}});
}

void ModalDriver::Poll()
{
    if (busy_)
        return;
    QPointer<QWidget> window = QApplication::activeModalWidget();
    if (!window || (window == lastWindow_ && sinceLastAnswer_.elapsed() < kSettleMs))
        return;

    busy_ = true;
    const bool active = QTest::qWaitForWindowActive(window);
    busy_ = false;
    if (!window || !window->isVisible())
        return;

    const qsizetype index = boxes_.size();
    boxes_.append(Describe(window));
    lastWindow_ = window;
    sinceLastAnswer_.start();
    // The answer may show another modal window, which this driver then answers from inside it.
    if (!active) {
        boxes_[index].error = QStringLiteral("the window did not become active");
        CloseWindow(window);
    } else if (answers_.empty()) {
        boxes_[index].error = QStringLiteral("no answer queued");
        CloseWindow(window);
    } else {
        const Answer answer = answers_.front();
        answers_.pop_front();
        const QString error = Perform(window, answer);
        if (!error.isEmpty()) {
            boxes_[index].error = error;
            if (window)
                CloseWindow(window);
        }
    }
}

QString ModalDriver::Perform(QWidget* window, const Answer& answer)
{
    switch (answer.kind) {
    case Answer::Kind::Key: {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == window ? focus : window;
        QTest::keyClick(target, answer.key.key(), answer.key.keyboardModifiers());
        return {};
    }
    case Answer::Kind::Click:
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == answer.caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return {};
            }
        }
        return QStringLiteral("no visible button \"%1\"").arg(answer.caption);
    case Answer::Kind::Close:
        CloseWindow(window);
        return {};
    }
    return {};
}
