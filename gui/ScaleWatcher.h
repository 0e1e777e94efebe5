#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

class QScreen;
class QWidget;

// Tells a window when the device pixel ratio it is drawn at changes: when it is shown, when it
// moves to a monitor of another scaling and when its monitor's scaling is changed. Qt scales the
// window's logical geometry by the new ratio, but the text is not the same font scaled (see
// FormFont), so the window has to choose its font again and lay itself out anew.
class ScaleWatcher : public QObject
{
public:
    using Handler = std::function<void(qreal devicePixelRatio)>;

    // Watches the top-level widget window, a child of it from now on. handler is called at once
    // with the ratio of the screen the window will be shown on, then with each new ratio, after
    // the window's own events of the change are handled.
    ScaleWatcher(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal CurrentRatio() const;
    void Follow(QScreen* screen);
    void CheckRatio();

    QWidget* window_;
    Handler handler_;
    qreal reported_ = 0;
    bool followsWindow_ = false;
    QMetaObject::Connection screenDpi_;
};
