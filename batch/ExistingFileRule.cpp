#include "batch/ExistingFileRule.h"

#include "batch/BatchUi.h"

#include <QFileInfo>

TExistingFileRule::TExistingFileRule(TReplace replace, bool offerAll, TBatchUi& ui)
    : replace_(replace), offerAll_(offerAll), ui_(ui)
{
}

void TExistingFileRule::SetSources(const QStringList& sources)
{
    sources_.clear();
    for (const QString& source : sources)
        sources_.insert(QFileInfo(source).canonicalFilePath());
}

bool TExistingFileRule::IsSource(const QString& path, const QString& source) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return sources_.contains(canonical) || (!source.isEmpty() && canonical == QFileInfo(source).canonicalFilePath());
}

bool TExistingFileRule::MayWrite(const QString& path, const QString& source)
{
    if (!QFileInfo::exists(path))
        return true;
    // A proposed destination may be the source folder itself: one Yes to All
    // must not turn the originals into small copies.
    if (IsSource(path, source)) {
        if (replace_ == TReplace::No)
            return false;
        const std::lock_guard lock(mutex_);
        return ui_.AskReplaceSource(path);
    }
    switch (replace_) {
    case TReplace::Yes: return true;
    case TReplace::No: return false;
    case TReplace::Ask: break;
    }
    // Held while the question is open, so that an All or NoToAll answered
    // meanwhile spares the next question.
    const std::lock_guard lock(mutex_);
    return overwriteAll_ || (!keepAll_ && Ask(path));
}

bool TExistingFileRule::Ask(const QString& path)
{
    switch (ui_.AskOverwrite(path, offerAll_)) {
    case TOverwriteAnswer::Yes: return true;
    case TOverwriteAnswer::All:
        if (!offerAll_)
            return false;
        overwriteAll_ = true;
        return true;
    case TOverwriteAnswer::NoToAll:
        keepAll_ = offerAll_;
        return false;
    case TOverwriteAnswer::No: break;
    }
    return false;
}

bool TExistingFileRule::OverwriteAll() const
{
    const std::lock_guard lock(mutex_);
    return overwriteAll_;
}
