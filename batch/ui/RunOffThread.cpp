/*
 * Runs a batch on a worker thread while the calling thread goes on handling events. Each
 * TForwardedUi method wraps its call to target_ in a lambda that OnWindowThread runs on the thread
 * of context_, waiting until it has returned; the lambdas can therefore capture locals by
 * reference. RunOffThread's event loop is what serves those waiting calls, so it belongs on that
 * same thread.
 */
#include "batch/ui/RunOffThread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

void TForwardedUi::OnWindowThread(const std::function<void()>& call)
{
    // A blocking queued call to the current thread would deadlock, so there the call is made
    // directly.
    if (QThread::currentThread() == context_.thread())
        call();
    else
        QMetaObject::invokeMethod(&context_, call, Qt::BlockingQueuedConnection);
}

bool TForwardedUi::AskCreateFolder(const QString& folder)
{
    bool answer = false;
    OnWindowThread([&] { answer = target_.AskCreateFolder(folder); });
    return answer;
}

TOverwriteAnswer TForwardedUi::AskOverwrite(const QString& path, bool offerAll)
{
    TOverwriteAnswer answer = TOverwriteAnswer::No;
    OnWindowThread([&] { answer = target_.AskOverwrite(path, offerAll); });
    return answer;
}

bool TForwardedUi::AskReplaceSource(const QString& path)
{
    bool answer = false;
    OnWindowThread([&] { answer = target_.AskReplaceSource(path); });
    return answer;
}

bool TForwardedUi::AskGoOn(const QString& question)
{
    bool answer = false;
    OnWindowThread([&] { answer = target_.AskGoOn(question); });
    return answer;
}

void TForwardedUi::RunStarted(int total)
{
    OnWindowThread([&] { target_.RunStarted(total); });
}

void TForwardedUi::ShowStatus(const QString& text)
{
    OnWindowThread([&] { target_.ShowStatus(text); });
}

void TForwardedUi::ReportFailure(const TBatchItem& item, const TFileOutcome& outcome)
{
    OnWindowThread([&] { target_.ReportFailure(item, outcome); });
}

void TForwardedUi::ReportDone(const TBatchItem& item, TFileStatus status, const QString& output)
{
    OnWindowThread([&] { target_.ReportDone(item, status, output); });
}

void TForwardedUi::ShowProgress(int done, int total)
{
    OnWindowThread([&] { target_.ShowProgress(done, total); });
}

void TForwardedUi::RunEnded(const TRunSummary& summary)
{
    OnWindowThread([&] { target_.RunEnded(summary); });
}

// This too waits for the window's thread, so each query costs a round trip through its event loop.
bool TForwardedUi::StopRequested()
{
    bool stop = false;
    OnWindowThread([&] { stop = target_.StopRequested(); });
    return stop;
}

TRunSummary RunOffThread(const std::function<TRunSummary()>& work)
{
    QObject waker;  // the worker's last event, so that the wait below wakes
    std::atomic<bool> done = false;
    TRunSummary summary;
    std::exception_ptr failure;
    std::thread worker([&] {
        // An exception leaving a std::thread's function would terminate the program, so it is
        // carried over and rethrown after the join.
        try {
            summary = work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the wake-up is posted: in the other order the loop could wake, still read
        // false and sleep again with no further event due.
        done = true;
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    });
    // Not a nested QEventLoop: one that a quitting application ends early
    // would leave the worker waiting for an answer that never comes.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The worker may still be posting to waker when done turns true; joining keeps the locals
    // alive until it has finished.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return summary;
}
