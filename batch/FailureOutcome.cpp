#include "batch/FailureOutcome.h"

#include "base/Errors.h"

TFileOutcome FailureOutcome(const std::exception_ptr& failure, TOtherFailure other)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EDestinationError& e) {
        // Its folder gone, no space left: every later file would fail alike.
        return {TFileStatus::Failed, e.Message(), true, true};
    } catch (const EFCreateError& e) {
        // Only an output's creation or writing raises this.
        return {TFileStatus::Failed, e.Message(), false, true};
    } catch (const EFOpenError& e) {
        return {TFileStatus::Failed, e.Message()};
    } catch (const EDamagedPicture& e) {
        return {TFileStatus::Failed, e.Message()};
    } catch (const EWriteError& e) {
        // An encoder that gave up: the file is a picture all the same.
        return {TFileStatus::Failed, e.Message()};
    } catch (const std::exception& e) {
        const TFileStatus status = other == TOtherFailure::Skips ? TFileStatus::Skipped : TFileStatus::Failed;
        return {status, QString::fromStdString(e.what())};
    }
}
