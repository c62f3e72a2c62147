/*
 * Collects a folder's matching files, their full names and their total size. Search drops the
 * earlier results, prepares the patterns and then lists one folder or walks a growing list of
 * them. ListFolder checks each entry's name and attributes before the options' filters, and Take
 * stores what passes.
 */
#include "grid/SearchFiles.h"

#include "base/FilePaths.h"
#include "base/FolderListing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

namespace {

class SearchingFlag {
public:
    explicit SearchingFlag(bool& flag) : flag_(flag)
    {
        // Throwing from the constructor means the destructor doesn't run, so the flag stays set
        // for the search already under way.
        if (flag_)
            throw std::logic_error("the file search is already running");
        flag_ = true;
    }
    ~SearchingFlag() { flag_ = false; }
    SearchingFlag(const SearchingFlag&) = delete;
    SearchingFlag& operator=(const SearchingFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

void TSearchFiles::Search()
{
    SearchingFlag searching(searching_);
    results_.clear();
    fileNames_.clear();
    totalSize_ = 0;
    if (SearchPath.isEmpty())
        SearchPath = WithSeparator(QCoreApplication::applicationDirPath());

    // Built before the first event, so a malformed pattern throws with the results empty and no
    // handler called.
    const TNamePatterns masks(Mask);

    if (OnChangeDir)
        OnChangeDir(*this, SearchPath);
    if (OnStart)
        OnStart(*this);
    if (!Recursive) {
        ListFolder(masks, SearchPath, nullptr);
    } else {
        std::vector<QString> folders{SearchPath};
        for (std::size_t i = 0; i < folders.size(); ++i) {
            ListFolder(masks, folders[i], &folders);
            if (i + 1 < folders.size() && OnChangeDir)
                OnChangeDir(*this, folders[i + 1]);
        }
    }
    if (OnEnded)
        OnEnded(*this);
}

// Folders reached through a symbolic link are listed but not entered: a link
// to a parent would make the walk endless.
void TSearchFiles::ListFolder(const TNamePatterns& masks, const QString& folder,
                              std::vector<QString>* subFolders)
{
    const QString path = WithSeparator(folder);
    const std::uint32_t mask = Options.AttrMask();
    for (const TFolderEntry& entry : ListFolderEntries(folder)) {
        const QString& name = entry.Name;
        const bool dotted = name.startsWith(u'.');
        TFile record;
        FillFromEntry(record, entry);
        if (subFolders && entry.RealFolder() && !dotted)
            subFolders->push_back(path + name);
        // An entry with no attribute bits can't meet the mask, so it passes in a flat search only.
        const bool attrOk = (record.Attr & mask) != 0 || (!subFolders && record.Attr == 0);
        if (!dotted && attrOk && masks.Matches(name)) {
            record.Path = path;
            record.Name = name;
            record.FullName = path + name;
            if (Options.Accept(record, folder))
                Take(record);
        }
        if (subFolders)
            LetPendingEventsRun();
    }
}

void TSearchFiles::Take(TFile& record)
{
    // The handler gets the record itself, so changes it makes to the name or size reach the lists
    // and the total. The move comes last because those fields are read first.
    if (OnFound)
        OnFound(*this, record);
    fileNames_.append(record.FullName);
    totalSize_ += record.Size;
    results_.push_back(std::move(record));
}

std::vector<TFile> ListPictures(const QString& folder, const QStringList& patterns)
{
    TSearchFiles finder;
    finder.Mask = patterns;
    finder.SearchPath = folder;
    try {
        finder.Search();
    } catch (...) {
        // A folder that vanished lists nothing.
    }
    // After a malformed pattern this is empty; after a failure midway it holds the files taken
    // until then.
    return finder.Results();
}
