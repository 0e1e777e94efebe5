#include "GuardedRun.h"

#include "FormTexts.h"
#include "MessagesCZ.h"
#include "SpareDescriptors.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

namespace {

// On an X display the dialog and its save use descriptors up to number 8: the connection, the
// wake-ups of Qt's threads, the save's lock, a file being read and its replacement, the pipe that
// starts the companion. A desktop's session and accessibility buses and its input method add
// their own. Without a spare one, the X server's shared memory for a window's picture is dropped
// on its way in and Qt waits for it forever; so a window is only opened with this many spare.
constexpr int kDescriptorsForAWindow = 32;

QtMessageHandler previousHandler = nullptr;
// A fatal message before the display was opened means there is none.
bool displayOpen = false;

// Without running anything more of Qt's, or of ours: no destructor, no handler at exit.
[[noreturn]] void EndWithLine(const char* what, const char* detail)
{
    std::fprintf(stderr, "dbsetup: %s (%s)\n", what, detail);
    std::_Exit(EXIT_FAILURE);
}

// Qt tells of the failures below only in a message, then aborts or waits forever.
void EndOnQtFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && !displayOpen)
        EndWithLine("cannot open a window, no display is available",
                    qPrintable(message.section(QLatin1Char('.'), 0, 0)));
    if (type == QtFatalMsg)
        EndWithLine("cannot go on", qPrintable(message));
    // Qt goes on without the thread and waits for it: the X connection's event reader, the
    // connection to the accessibility bus that a window's first control opens. Qt tells it as a
    // critical message with the system's reason.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        message.startsWith(QLatin1String("QThread::start:")))
        EndWithLine("cannot open a window, the system starts no more threads", qPrintable(message));
    // While the display is being opened, the platform plugin's warnings lead up to the fatal
    // message, which says it all in one line.
    if (displayOpen)
        previousHandler(type, context, message);
}

// What stopped the program, for a line on stderr and for the box.
struct Description
{
    const char* line;
    // The system's own words, in English: for stderr, never for the box.
    const char* detail;
    bool outOfMemory;
};

// failure must outlive the description, which points into the exception it holds.
Description Describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc& error) {
        return {"out of memory", error.what(), true};
    } catch (const std::exception& error) {
        return {"stopped by an unexpected error", error.what(), false};
    } catch (...) {
        return {"stopped by an unexpected error", "no description", false};
    }
}

// The line on stderr, with the system's words; then, once the display is open, the box in Czech
// (where it can be shown: it needs memory too).
int EndAfter(const std::exception_ptr& failure, bool boxPossible)
{
    const Description description = Describe(failure);
    std::fprintf(stderr, "dbsetup: %s (%s)\n", description.line, description.detail);
    std::fflush(stderr);
    if (boxPossible) {
        try {
            MessagesCZ::ShowMessage(description.outOfMemory ? FormTexts::OutOfMemory()
                                                            : FormTexts::UnexpectedError());
        } catch (...) {
            // The line has told it.
        }
    }
    return EXIT_FAILURE;
}

// Qt cannot carry an exception through its event loop, and its widgets leave their state half
// changed when one passes through them: one that escapes an event handler ends the program at
// once, in one line, before Qt does anything more.
class GuardedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            const Description description = Describe(failure);
            EndWithLine(description.line, description.detail);
        }
    }
};

} // namespace

int GuardedRun(int& argc, char** argv, const std::function<int()>& run)
{
    const int spare = SpareDescriptors(kDescriptorsForAWindow);
    if (spare < kDescriptorsForAWindow) {
        std::fprintf(stderr,
                     "dbsetup: cannot open a window, too few file descriptors are free (%d of "
                     "the %d it needs)\n",
                     spare, kDescriptorsForAWindow);
        return EXIT_FAILURE;
    }
    previousHandler = qInstallMessageHandler(EndOnQtFailure);
    std::optional<GuardedApplication> application;
    try {
        application.emplace(argc, argv);
        displayOpen = true;
        return run();
    } catch (...) {
        return EndAfter(std::current_exception(), application.has_value());
    }
}
