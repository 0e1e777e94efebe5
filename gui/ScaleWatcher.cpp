#include "ScaleWatcher.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

ScaleWatcher::ScaleWatcher(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    window_->installEventFilter(this);
    CheckRatio();
}

qreal ScaleWatcher::CurrentRatio() const
{
    if (const QWindow* handle = window_->windowHandle())
        return handle->devicePixelRatio();
    return window_->screen()->devicePixelRatio();
}

bool ScaleWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The native window exists once the widget is shown; from then on its screen is known. The
    // check runs before the window is first drawn.
    if (watched == window_ && event->type() == QEvent::Show && !followsWindow_) {
        followsWindow_ = true;
        QWindow* handle = window_->windowHandle();
        // Queued: on Windows the screen changes in the middle of the system's DPI message, which
        // sets the window's new size after it; the new layout comes after that.
        connect(handle, &QWindow::screenChanged, this, &ScaleWatcher::Follow, Qt::QueuedConnection);
        Follow(handle->screen());
    }
    return QObject::eventFilter(watched, event);
}

void ScaleWatcher::Follow(QScreen* screen)
{
    disconnect(screenDpi_);
    if (screen)
        screenDpi_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                             &ScaleWatcher::CheckRatio, Qt::QueuedConnection);
    CheckRatio();
}

void ScaleWatcher::CheckRatio()
{
    const qreal ratio = CurrentRatio();
    if (qFuzzyCompare(ratio, reported_))
        return;
    reported_ = ratio;
    handler_(ratio);
}
