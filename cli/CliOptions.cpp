#include "CliOptions.h"

#include "FoncForImages.h"
#include "TargetFormats.h"

#include <QRegularExpression>
#include <functional>
#include <optional>

namespace {

constexpr std::array<const char*, 6> FormatNames{"jpg", "gif", "png", "bmp", "webp", "avif"};

std::optional<int> IndexOfName(const QString& value, auto names, auto nameOf)
{
    for (int i = 0; i < int(names.size()); ++i)
        if (value.compare(QLatin1String(nameOf(names[std::size_t(i)])), Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<int> IntegerIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Each setter returns an error text, empty when the value is good.
using TSetter = std::function<QString(TCliOptions&, const QString&)>;

QString SetFormat(TCliOptions& o, const QString& v)
{
    const auto index = IndexOfName(v, FormatNames, [](const char* n) { return n; });
    if (!index)
        return QStringLiteral("--format takes jpg, gif, png, bmp, webp or avif");
    // The names above follow the target table's order.
    static_assert(FormatNames.size() == TargetFormats.size());
    o.Settings.Format = *index;
    return {};
}

QString SetSize(TCliOptions& o, const QString& v)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const auto match = pattern.match(v);
    const auto width = match.hasMatch() ? IntegerIn(match.captured(1), 1, 65535) : std::nullopt;
    const auto height = match.hasMatch() ? IntegerIn(match.captured(2), 1, 65535) : std::nullopt;
    if (!width || !height)
        return QStringLiteral("--size takes WxH, both from 1 to 65535");
    o.Settings.Width = *width;
    o.Settings.Height = *height;
    return {};
}

QString SetQuality(TCliOptions& o, const QString& v)
{
    const auto row = IndexOfName(v, ResizeQualities, [](const TResizeQuality& q) { return q.Name; });
    if (!row) {
        QStringList names;
        for (const TResizeQuality& q : ResizeQualities)
            names << QLatin1String(q.Name);
        return QStringLiteral("--quality takes one of ") + names.join(QStringLiteral(", "));
    }
    o.Settings.Method = ResizeQualities[std::size_t(*row)].Method;
    return {};
}

QString SetReplace(TCliOptions& o, const QString& v)
{
    constexpr std::array<const char*, 3> names{"yes", "no", "ask"};
    const auto index = IndexOfName(v, names, [](const char* n) { return n; });
    if (!index)
        return QStringLiteral("--replace takes yes, no or ask");
    o.Settings.Replace = TReplace(*index);
    return {};
}

// A number from Low to High into Field, or the option's complaint.
auto SetInteger(const char* option, int low, int high, int TSaveOptions::*field)
{
    return [=](TCliOptions& o, const QString& v) {
        const auto value = IntegerIn(v, low, high);
        if (!value)
            return QStringLiteral("%1 takes a number from %2 to %3").arg(QLatin1String(option)).arg(low).arg(high);
        o.Settings.SaveOptions.*field = *value;
        return QString();
    };
}

QString SetMetadata(TCliOptions& o, const QString& v)
{
    if (!MetadataChoiceFromName(v, o.Settings.SaveOptions.Metadata))
        return QStringLiteral("--metadata takes none, copyright or all");
    return {};
}

QString SetJobs(TCliOptions& o, const QString& v)
{
    const auto jobs = IntegerIn(v, 1, 1024);
    if (!jobs)
        return QStringLiteral("-j takes a number from 1 to 1024");
    o.Jobs = *jobs;
    return {};
}

struct TOption {
    const char* Name;
    bool TakesValue;
    TSetter Set;
};

const std::vector<TOption>& Options()
{
    static const std::vector<TOption> options{
        {"--format", true, SetFormat},
        {"--size", true, SetSize},
        {"--quality", true, SetQuality},
        {"--replace", true, SetReplace},
        {"--jpeg-quality", true, SetInteger("--jpeg-quality", 0, 100, &TSaveOptions::JpgQuality)},
        {"--webp-quality", true, SetInteger("--webp-quality", 0, 100, &TSaveOptions::WebpQuality)},
        {"--avif-quality", true, SetInteger("--avif-quality", 0, 100, &TSaveOptions::AvifQuality)},
        {"--avif-speed", true, SetInteger("--avif-speed", 0, 9, &TSaveOptions::AvifSpeed)},
        {"--metadata", true, SetMetadata},
        {"-j", true, SetJobs},
        {"-o", true, [](TCliOptions& o, const QString& v) { o.Settings.Folder = v; return QString(); }},
        {"--prefix", true, [](TCliOptions& o, const QString& v) { o.Settings.Prefix = v; return QString(); }},
        {"--clever", false, [](TCliOptions& o, const QString&) { o.Settings.Clever = true; return QString(); }},
        {"--no-clever", false, [](TCliOptions& o, const QString&) { o.Settings.Clever = false; return QString(); }},
        {"--progressive", false,
         [](TCliOptions& o, const QString&) { o.Settings.SaveOptions.JpgPEncoding = true; return QString(); }},
        {"--interlace", false,
         [](TCliOptions& o, const QString&) { o.Settings.SaveOptions.PNGEntrlaced = true; return QString(); }},
        {"--lossless", false,
         [](TCliOptions& o, const QString&) { o.Settings.SaveOptions.WebpLossless = true; return QString(); }},
        {"--no-auto-rotate", false,
         [](TCliOptions& o, const QString&) { o.Settings.AutoRotate = false; return QString(); }},
        {"--keep-profile", false,
         [](TCliOptions& o, const QString&) { o.Settings.SaveOptions.KeepProfile = true; return QString(); }},
        {"--keep-location", false,
         [](TCliOptions& o, const QString&) { o.Settings.SaveOptions.KeepLocation = true; return QString(); }},
    };
    return options;
}

std::optional<TBatchMode> ModeOf(const QString& command)
{
    if (command == QLatin1String("thumbs"))
        return TBatchMode::Thumbnails;
    if (command == QLatin1String("convert"))
        return TBatchMode::Convert;
    if (command == QLatin1String("resize"))
        return TBatchMode::Resize;
    return std::nullopt;
}

// An option with its value attached: "--size=64x48", or "-j4", "-oDIR" for the short ones.
const TOption* MatchAttached(const QString& arg, QString& value)
{
    for (const TOption& option : Options()) {
        const QLatin1String name(option.Name);
        if (!option.TakesValue || !arg.startsWith(name) || arg.size() == name.size())
            continue;
        const bool shortOption = name.size() == 2;
        if (shortOption || arg.at(name.size()) == QLatin1Char('=')) {
            value = arg.mid(name.size() + (shortOption ? 0 : 1));
            return &option;
        }
    }
    return nullptr;
}

const TOption* MatchWhole(const QString& arg)
{
    for (const TOption& option : Options())
        if (arg == QLatin1String(option.Name))
            return &option;
    return nullptr;
}

class TParser {
public:
    explicit TParser(const QStringList& args) : args_(args) {}

    TParsedCommandLine Run()
    {
        TParsedCommandLine result;
        result.Options.Help = HelpAsked();
        if (!result.Options.Help)
            result.Error = ParseAll(result.Options);
        return result;
    }

private:
    // --help wins over anything else on the line.
    bool HelpAsked() const
    {
        for (const QString& arg : args_) {
            if (arg == QLatin1String("--"))
                return false;
            if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
                return true;
        }
        return false;
    }

    QString ParseAll(TCliOptions& options)
    {
        QString error;
        bool optionsEnd = false;
        for (index_ = 0; index_ < args_.size() && error.isEmpty(); ++index_) {
            const QString& arg = args_[index_];
            if (optionsEnd || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
                error = TakeWord(options, arg);
            else if (arg == QLatin1String("--"))
                optionsEnd = true;
            else
                error = TakeOption(options, arg);
        }
        return error.isEmpty() ? Check(options) : error;
    }

    QString TakeWord(TCliOptions& options, const QString& arg)
    {
        if (mode_) {
            options.Files << arg;
            return {};
        }
        mode_ = ModeOf(arg);
        if (!mode_)
            return QStringLiteral("unknown command '%1'").arg(arg);
        options.Settings.Mode = *mode_;
        return {};
    }

    QString TakeOption(TCliOptions& options, const QString& arg)
    {
        QString value;
        const TOption* option = MatchWhole(arg);
        if (option && option->TakesValue) {
            if (index_ + 1 >= args_.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            value = args_[++index_];
        } else if (!option) {
            option = MatchAttached(arg, value);
        }
        if (!option)
            return QStringLiteral("unknown option '%1'").arg(arg);
        prefixGiven_ = prefixGiven_ || QLatin1String(option->Name) == QLatin1String("--prefix");
        folderGiven_ = folderGiven_ || QLatin1String(option->Name) == QLatin1String("-o");
        return option->Set(options, value);
    }

    QString Check(const TCliOptions& options) const
    {
        if (!mode_)
            return QStringLiteral("no command (thumbs, convert or resize)");
        if (options.Files.isEmpty())
            return QStringLiteral("no input file");
        if (!folderGiven_ || options.Settings.Folder.isEmpty())
            return QStringLiteral("no output folder (-o DIR)");
        if (prefixGiven_ && *mode_ != TBatchMode::Thumbnails)
            return QStringLiteral("--prefix applies to thumbs only");
        return {};
    }

    const QStringList& args_;
    qsizetype index_ = 0;
    std::optional<TBatchMode> mode_;
    bool prefixGiven_ = false;
    bool folderGiven_ = false;
};

}  // namespace

TParsedCommandLine ParseCommandLine(const QStringList& args)
{
    return TParser(args).Run();
}

QString UsageText()
{
    return QStringLiteral("usage: vignar-batch thumbs|convert|resize [options] FILE... -o DIR\n"
                          "Try 'vignar-batch --help' for the options.\n");
}

QString HelpText()
{
    return QStringLiteral(
        "usage: vignar-batch thumbs|convert|resize [options] FILE... -o DIR\n"
        "\n"
        "  thumbs    fit each picture into a box, never enlarged, name prefixed\n"
        "  convert   write each picture again in another format, at its own size\n"
        "  resize    bring each picture to a size\n"
        "\n"
        "  -o DIR                      destination folder (created when missing)\n"
        "  --format FORMAT             jpg, gif, png, bmp, webp or avif: format written (jpg)\n"
        "  --size WxH                  thumbnail box, or size of resized pictures (128x96)\n"
        "  --quality NAME              Normal, Box, B-Spline, Bell, Triangle, Hermite,\n"
        "                              Mitchell or Lanczos3, case ignored (Lanczos3)\n"
        "  --clever, --no-clever       thumbs: turn the box to the picture's orientation;\n"
        "                              resize: keep the aspect ratio (on)\n"
        "  --prefix TEXT               put before thumbnail names (TN-)\n"
        "  --replace yes|no|ask        when the output exists: overwrite, keep, or ask on\n"
        "                              the terminal; without a terminal ask keeps it (ask)\n"
        "  --jpeg-quality N            JPEG quality, 0 to 100 (100)\n"
        "  --progressive               progressive JPEG\n"
        "  --interlace                 Adam7-interlaced PNG\n"
        "  --webp-quality N            WebP quality, 0 to 100 (80)\n"
        "  --lossless                  lossless WebP\n"
        "  --avif-quality N            AVIF quality, 0 to 100 (60)\n"
        "  --avif-speed N              AVIF encoder speed, 0 slowest to 9 fastest (6)\n"
        "  --no-auto-rotate            keep the pixels as stored, ignoring the EXIF orientation\n"
        "  --keep-profile              embed the source's colour profile instead of\n"
        "                              converting to sRGB (JPEG, PNG, WebP and AVIF outputs)\n"
        "  --metadata none|copyright|all  what JPEG and PNG outputs keep of the source's\n"
        "                              EXIF, XMP and IPTC: nothing, the author and rights,\n"
        "                              or all of it upright and without thumbnail (none)\n"
        "  --keep-location             with --metadata all: keep the GPS location\n"
        "  -j N                        files handled in parallel (number of cores)\n"
        "  --help                      this text\n"
        "\n"
        "A picture's format is told from its content, never from its name.\n"
        "Exit status: 0 every file written or kept, 1 some file failed, 2 bad usage.\n");
}
