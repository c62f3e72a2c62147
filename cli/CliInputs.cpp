/*
 * Reads path lists and cuts sorted inputs into disjoint slices for separate runs.
 */
#include "cli/CliInputs.h"

#include <QFile>
#include <algorithm>

QStringList SplitFileList(const QByteArray& bytes, bool nulSeparated)
{
    QStringList paths;
    for (const QByteArray& entry : bytes.split(nulSeparated ? '\0' : '\n'))
        if (!entry.isEmpty())
            paths << QFile::decodeName(entry);
    return paths;
}

std::vector<TInputFile> ShardOf(std::vector<TInputFile> inputs, int index, int count)
{
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const TInputFile& a, const TInputFile& b) { return a.Item.FullName < b.Item.FullName; });
    std::vector<TInputFile> shard;
    // Of five files, Index 1 and Count 2 take the second and fourth; Count must be above 0, or i
    // never advances.
    for (std::size_t i = std::size_t(index); i < inputs.size(); i += std::size_t(count))
        shard.push_back(std::move(inputs[i]));
    return shard;
}
