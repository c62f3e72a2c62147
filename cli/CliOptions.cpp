/*
 * Turns the arguments into settings through one table of options, whose rows hold the names, the
 * help text and, --help and --version aside, a setter that checks and stores the value. TParser
 * walks the arguments once, lets the matching rows' setters fill TCliOptions and notes the options
 * met; the rules that join several options are checked only after the last argument. The same
 * table feeds the help text and the option docs, so a new row shows up in both. Errors travel as
 * text, with an empty string for success, and the first one ends the parse.
 */
#include "cli/CliOptions.h"

#include "base/BuildVersion.h"
#include "base/Errors.h"
#include "base/UsableCores.h"
#include "batch/TargetFormats.h"
#include "gallery/GalleryRenditions.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/ops/PictureOps.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

// The position in this array is what Settings.Format receives, so the order matters as much as the
// names.
constexpr std::array<const char*, 6> FormatNames{"jpg", "gif", "png", "bmp", "webp", "avif"};

// NameOf draws the C string out of an element, so plain name arrays and tables of structs share
// one search. Callers use the returned position as an index or cast it to an enum; case is
// ignored, so "WebP" finds "webp" at 4.
std::optional<int> IndexOfName(const QString& value, auto names, auto nameOf)
{
    for (int i = 0; i < int(names.size()); ++i)
        if (value.compare(QLatin1String(nameOf(names[std::size_t(i)])), Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

// Text that is no integer or overflows an int makes toInt clear ok, so "99999999999" is refused
// like "abc" instead of wrapping into the range. Both bounds are accepted values.
std::optional<int> IntegerIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Text broken into lines of at most Width characters, at spaces.
QString Wrapped(const QString& text, int width)
{
    QString result;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 counts the joining space: at Width 79, a line of 74 characters takes a 4-letter
        // word (79) but not a 5-letter one (80). A word longer than Width is not cut; the
        // empty-line test keeps it from leaving a blank line before it.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            result += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return result + line + QLatin1Char('\n');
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

// The pattern keeps signs and spaces out, and IntegerIn refuses 0, numbers above 65535 and ones
// too long for an int. Nothing is stored until both sides are good, so "800x0" leaves the earlier
// size whole.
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

QString SetFilter(TCliOptions& o, const QString& v)
{
    const auto row = IndexOfName(v, ResizeQualities, [](const TResizeQuality& q) { return q.Name; });
    // The message is built from the table, so a kernel added there is offered here without further
    // change, while the help text in Options() spells the names out and needs its own edit.
    if (!row) {
        QStringList names;
        for (const TResizeQuality& q : ResizeQualities)
            names << QLatin1String(q.Name);
        return QStringLiteral("--filter takes one of ") + names.join(QStringLiteral(", "));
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
    // The cast needs the names above in the order of TReplace's values.
    o.Settings.Replace = TReplace(*index);
    return {};
}

// A number from Low to High into Field, or the option's complaint.
auto SetInteger(const char* option, int low, int high, int TSaveOptions::*field)
{
    // Captures by copy, because the closure lives in the table long after this call returns;
    // Option is kept as a pointer and so has to be a string literal or equally lasting. Field is a
    // pointer to member, which lets one function serve the three qualities and the speed.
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
    // The lookup writes the choice straight into the options; its result only tells whether the
    // name was known.
    if (!MetadataChoiceFromName(v, o.Settings.SaveOptions.Metadata))
        return QStringLiteral("--metadata takes none, copyright or all");
    return {};
}

QString SetJobs(TCliOptions& o, const QString& v)
{
    // Starts at 1, so that 0 is left to mean that no -j was given.
    const auto jobs = IntegerIn(v, 1, 1024);
    if (!jobs)
        return QStringLiteral("-j takes a number from 1 to 1024");
    o.Jobs = *jobs;
    return {};
}

QString SetShard(TCliOptions& o, const QString& v)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)/(\\d+)$"));
    const auto match = pattern.match(v);
    // The count is read first because it bounds the index: "3/4" passes with 0 to 3 allowed, "4/4"
    // fails. A bad count leaves index empty as well, so testing index alone covers both.
    const auto count = match.hasMatch() ? IntegerIn(match.captured(2), 1, 1 << 30) : std::nullopt;
    const auto index = count ? IntegerIn(match.captured(1), 0, *count - 1) : std::nullopt;
    if (!index)
        return QStringLiteral("--shard takes K/N, with N from 1 and K from 0 to N-1");
    o.ShardIndex = *index;
    o.ShardCount = *count;
    return {};
}

QString SetWidths(TCliOptions& o, const QString& v)
{
    // The parser reports a bad list by throwing EImageError, while setters answer with a text, so
    // it is translated here. Widths is assigned only after the parse succeeds and keeps its old
    // value otherwise.
    try {
        o.Gallery.Renditions.Widths = ParseGalleryWidths(v);
    } catch (const EImageError&) {
        return QStringLiteral("--widths takes widths from 1 to 16384, e.g. 480,960,1600");
    }
    return {};
}

QString SetFormats(TCliOptions& o, const QString& v)
{
    try {
        o.Gallery.Renditions.Formats = ParseGalleryFormats(v);
    } catch (const EImageError&) {
        return QStringLiteral("--formats takes avif, webp, jpg or png, each once, the last jpg or png");
    }
    return {};
}

QString SetSort(TCliOptions& o, const QString& v)
{
    constexpr std::array<const char*, 2> names{"name", "date"};
    const auto index = IndexOfName(v, names, [](const char* n) { return n; });
    if (!index)
        return QStringLiteral("--sort takes name or date");
    o.Gallery.SortByDate = *index == 1;
    return {};
}

QString SetLang(TCliOptions& o, const QString& v)
{
    const std::optional<TPageTexts> texts = PageTextsFor(v);
    if (!texts)
        return QStringLiteral("--lang takes ") + PageLanguages().join(QStringLiteral(" or "));
    o.Gallery.Texts = *texts;
    return {};
}

// A switch's setter: it cannot fail.
TSetter Switch(std::function<void(TCliOptions&)> set)
{
    return [set](TCliOptions& o, const QString&) {
        set(o);
        return QString();
    };
}

// One row of the table. Value decides the parsing: when it is null the option consumes no
// argument, and "--name=value" is not recognised for it. Name also serves as the option's identity
// in given_, BatchOnly and GalleryOnly.
struct TOption {
    const char* Name;
    const char* Alias;  // a second name, or null
    const char* Value;  // the value's name in the texts; null for a switch
    const char* Help;   // lines separated by '\n'
    TSetter Set;
    const char* OldName = nullptr;  // still understood, never shown

    bool TakesValue() const { return Value != nullptr; }
    // Alias and OldName may be null, so the users of this array have to test each entry.
    std::array<const char*, 3> AllNames() const { return {Name, Alias, OldName}; }
    bool Named(const QString& arg) const
    {
        const auto names = AllNames();
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return n && arg == QLatin1String(n); });
    }
};

// --help and --version are looked for before the rest: they have no setter.
const std::vector<TOption>& Options()
{
    // Built on the first call and never changed after, which lets MatchWhole and MatchAttached
    // hand out pointers to its rows. When an option is repeated, its setter runs again, so the
    // last value stays; --clever and --no-clever write the same field and settle likewise.
    static const std::vector<TOption> options{
        {"-o", nullptr, "DIR", "destination folder (created when missing)", [](TCliOptions& o, const QString& v) {
             o.Settings.Folder = v;
             return QString();
         }},
        {"--format", nullptr, "jpg|gif|png|bmp|webp|avif", "format written (jpg)", SetFormat},
        {"--size", nullptr, "WxH", "thumbnail box, or size of resized pictures (128x96)", SetSize},
        {"--filter", nullptr, "NAME",
         "resampling kernel: Normal, Box, B-Spline, Bell,\nTriangle, Hermite, Mitchell or Lanczos3, case\nignored (Lanczos3)",
         SetFilter, "--quality"},
        {"--clever", nullptr, nullptr,
         "thumbs: turn the box to the picture's orientation;\nresize: keep the aspect ratio (on)",
         Switch([](TCliOptions& o) { o.Settings.Clever = true; })},
        {"--no-clever", nullptr, nullptr, "the opposite of --clever",
         Switch([](TCliOptions& o) { o.Settings.Clever = false; })},
        {"--no-enlarge", nullptr, nullptr, "resize: never enlarge; a smaller picture keeps\nits size",
         Switch([](TCliOptions& o) { o.Settings.NeverEnlarge = true; })},
        {"--prefix", nullptr, "TEXT", "put before thumbnail names (TN-)", [](TCliOptions& o, const QString& v) {
             o.Settings.Prefix = v;
             return QString();
         }},
        {"--replace", nullptr, "yes|no|ask",
         "when the output exists: overwrite, keep, or ask on\nthe terminal; without a terminal ask keeps it\nand says so (ask)",
         SetReplace},
        {"--jpeg-quality", nullptr, "N", "JPEG quality, 0 to 100 (100; gallery: 82)",
         SetInteger("--jpeg-quality", 0, 100, &TSaveOptions::JpgQuality)},
        {"--progressive", nullptr, nullptr, "progressive JPEG",
         Switch([](TCliOptions& o) { o.Settings.SaveOptions.JpgPEncoding = true; })},
        {"--interlace", nullptr, nullptr, "Adam7-interlaced PNG",
         Switch([](TCliOptions& o) { o.Settings.SaveOptions.PNGEntrlaced = true; })},
        {"--webp-quality", nullptr, "N", "WebP quality, 0 to 100 (80; gallery: 81)",
         SetInteger("--webp-quality", 0, 100, &TSaveOptions::WebpQuality)},
        {"--lossless", nullptr, nullptr, "lossless WebP",
         Switch([](TCliOptions& o) { o.Settings.SaveOptions.WebpLossless = true; })},
        {"--avif-quality", nullptr, "N", "AVIF quality, 0 to 100 (60)",
         SetInteger("--avif-quality", 0, 100, &TSaveOptions::AvifQuality)},
        {"--avif-speed", nullptr, "N", "AVIF encoder speed, 0 slowest to 9 fastest (6;\ngallery: 6 with a quick partition search; there\n6 to 8 go one slower under 0.6 megapixels, and\n7 and 8 to 9 from 3 megapixels)",
         SetInteger("--avif-speed", 0, 9, &TSaveOptions::AvifSpeed)},
        {"--no-auto-rotate", nullptr, nullptr, "keep the pixels as stored, ignoring the EXIF\norientation",
         Switch([](TCliOptions& o) { o.Settings.AutoRotate = false; })},
        {"--keep-profile", nullptr, nullptr,
         "embed the source's colour profile instead of\nconverting to sRGB (JPEG, PNG, WebP and AVIF\noutputs)",
         Switch([](TCliOptions& o) { o.Settings.SaveOptions.KeepProfile = true; })},
        {"--metadata", nullptr, "none|copyright|all",
         "what JPEG, PNG, WebP and AVIF outputs keep of\nthe source's EXIF, XMP and IPTC: nothing, the\nauthor and rights, or all of it upright and\nwithout thumbnail (none)",
         SetMetadata},
        {"--keep-location", nullptr, nullptr, "with --metadata all: keep the GPS location;\nwith --zip: offer the originals with theirs",
         Switch([](TCliOptions& o) { o.Settings.SaveOptions.KeepLocation = true; })},
        {"--title", nullptr, "TEXT", "gallery: the title of its first page (the\nfolder's name)",
         [](TCliOptions& o, const QString& v) {
             o.Gallery.Title = v;
             return QString();
         }},
        {"--widths", nullptr, "LIST", "gallery: the widths made of each picture, never\nabove its own nor taller than the largest\n(320,400,640,1024,1600,2400)",
         SetWidths},
        {"--formats", nullptr, "LIST",
         "gallery: formats in order of preference, the last\njpg or png for browsers without the others\n(avif,webp,jpg)",
         SetFormats},
        {"--sort", nullptr, "name|date", "gallery: photos by name, or by the date taken\n(else the file's time) (date)",
         SetSort},
        {"--lang", nullptr, "en|fr", "gallery: the language of the pages' own words\nand dates (en)", SetLang},
        {"--zip", nullptr, nullptr, "gallery: offer each album's pictures as one ZIP\nfile, the originals with their location blanked",
         Switch([](TCliOptions& o) { o.Gallery.Zip = true; })},
        {"--pages-only", nullptr, nullptr,
         "gallery: write the pages from what -o holds,\ntaking in the records of --shard runs; no\npicture is read",
         Switch([](TCliOptions& o) { o.Gallery.PagesOnly = true; })},
        {"-r", "--recursive", nullptr,
         "take the pictures of sub-folders too, mirroring\nthem below -o; a file named by a relative path\nkeeps its folder below -o",
         Switch([](TCliOptions& o) { o.Recursive = true; })},
        {"--files-from", nullptr, "FILE", "more paths, one per line, from FILE (- for\nstandard input)",
         [](TCliOptions& o, const QString& v) {
             o.FilesFrom = v;
             return QString();
         }},
        {"-0", "--null", nullptr, "--files-from separates paths with NUL bytes\n(find -print0)",
         Switch([](TCliOptions& o) { o.NulSeparated = true; })},
        {"--shard", nullptr, "K/N", "take only the files K, K+N, K+2N... of the\nsorted input, K from 0 to N-1", SetShard},
        {"--dry-run", nullptr, nullptr, "print what would be written, kept or replaced;\ntouch nothing",
         Switch([](TCliOptions& o) { o.DryRun = true; })},
        {"-j", nullptr, "N", "files handled in parallel (the cores it may run on, or its CPU limit)", SetJobs},
        {"-q", "--quiet", nullptr, "no progress bar or summary, errors only",
         Switch([](TCliOptions& o) { o.Verbosity = TVerbosity::Quiet; })},
        {"-v", "--verbose", nullptr, "one line per file written or kept, on standard\noutput",
         Switch([](TCliOptions& o) { o.Verbosity = TVerbosity::Verbose; })},
        {"-h", "--help", nullptr, "this text", nullptr},
        {"--version", nullptr, nullptr, "the version, then exit", nullptr},
    };
    return options;
}

std::optional<TCliCommand> CommandOf(const QString& word)
{
    // The order has to follow TCliCommand, since the position is cast to it. Unlike the named
    // option values, commands are matched with case: "Resize" is unknown.
    constexpr std::array<const char*, 4> names{"thumbs", "convert", "resize", "gallery"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (word == QLatin1String(names[i]))
            return TCliCommand(i);
    return std::nullopt;
}

// The options that mean something to one kind of command only.
constexpr std::array<const char*, 8> BatchOnly{"--format", "--size", "--filter", "--clever",
                                               "--no-clever", "--no-enlarge", "--prefix", "--replace"};
// Both lists hold first names, the spelling that given_ records; an alias or old name here would
// never match in Misplaced. Options in neither list are accepted by every command as far as
// Misplaced goes.
constexpr std::array<const char*, 7> GalleryOnly{"--title", "--widths", "--formats", "--sort", "--lang", "--zip",
                                                  "--pages-only"};

// An option with its value attached: "--size=64x48", or "-j4", "-oDIR" for the short ones.
const TOption* MatchAttached(const QString& arg, QString& value)
{
    // Switches are passed over, so "--clever=1" and bundled "-qv" end as unknown options.
    for (const TOption& option : Options()) {
        if (!option.TakesValue())
            continue;
        for (const char* n : option.AllNames()) {
            const QLatin1String name(n);
            // The null test comes before any use of name. An argument equal to the name has
            // nothing attached and belongs to MatchWhole.
            if (!n || !arg.startsWith(name) || arg.size() == name.size())
                continue;
            const bool shortOption = name.size() == 2;
            // Short names take the rest as it is: "-j4" gives "4", and "-j=4" gives "=4", which
            // SetJobs refuses. Long names need the '=': "--size=64x48" gives "64x48", while
            // "--formats=webp" has an 's' after "--format" and goes on to the right row.
            if (shortOption || arg.at(name.size()) == QLatin1Char('=')) {
                value = arg.mid(name.size() + (shortOption ? 0 : 1));
                return &option;
            }
        }
    }
    return nullptr;
}

const TOption* MatchWhole(const QString& arg)
{
    for (const TOption& option : Options())
        if (option.Named(arg))
            return &option;
    return nullptr;
}

// For names written in this code, which must be in the table; the assertion catches a misspelt one
// in debug builds.
const TOption& OptionNamed(const char* name)
{
    const TOption* option = MatchWhole(QLatin1String(name));
    Q_ASSERT(option);
    return *option;
}

// --help and --version win over anything else on the line, --help first.
bool Asked(const QStringList& args, const char* name)
{
    // Looks at the words without knowing which are option values, so "--title -h" asks for help as
    // well. The search ends at "--", after which words are file names.
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (OptionNamed(name).Named(arg))
            return true;
    }
    return false;
}

// Parses one command line. The fields carry what the walk has met over to the checks, and Run does
// not reset them, so a parser serves for one run.
class TParser {
public:
    explicit TParser(const QStringList& args) : args_(args) {}

    TParsedCommandLine Run()
    {
        TParsedCommandLine result;
        result.Options.Help = Asked(args_, "--help");
        result.Options.Version = !result.Options.Help && Asked(args_, "--version");
        // A request for help or the version skips the parse, so "--help" alone is no error for
        // want of a command or an input.
        if (!result.Options.Help && !result.Options.Version)
            result.Error = ParseAll(result.Options);
        if (result.Error.isEmpty())
            result.Warnings = Warnings(result.Options);
        return result;
    }

private:

    QString ParseAll(TCliOptions& options)
    {
        QString error;
        bool optionsEnd = false;
        // index_ is a member because TakeOption moves it past a value it consumes.
        for (index_ = 0; index_ < args_.size() && error.isEmpty(); ++index_) {
            const QString& arg = args_[index_];
            // A lone "-" is a word, not an option. After "--" every argument is one, which lets a
            // file named "-x.jpg" through.
            if (optionsEnd || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
                error = TakeWord(options, arg);
            else if (arg == QLatin1String("--"))
                optionsEnd = true;
            else
                error = TakeOption(options, arg);
        }
        // Waits for the end of the walk, since the command may follow the options: "--jpeg-quality
        // 90 gallery" has to keep 90.
        if (error.isEmpty() && command_ == TCliCommand::Gallery)
            TakeGalleryDefaults(options.Settings.SaveOptions);
        return error.isEmpty() ? Check(options) : error;
    }

    // The gallery's web defaults, where the command line gives none.
    void TakeGalleryDefaults(TSaveOptions& save) const
    {
        // Asks whether the option was given rather than compare with the default, so an explicit
        // "--jpeg-quality 100" is kept although it equals the other commands' default.
        if (!Given("--jpeg-quality"))
            save.JpgQuality = GalleryJpegQuality;
        if (!Given("--webp-quality"))
            save.WebpQuality = GalleryWebpQuality;
        if (!Given("--avif-speed"))
            save.AvifSpeed = GalleryAvifSpeed;
    }

    QString TakeWord(TCliOptions& options, const QString& arg)
    {
        // The first word names the command and the later ones are inputs, wherever options stand
        // between them.
        if (command_) {
            options.Files << arg;
            return {};
        }
        command_ = CommandOf(arg);
        if (!command_)
            return QStringLiteral("unknown command '%1'").arg(arg);
        options.Command = *command_;
        // The cast needs thumbs, convert and resize to have the same values in TBatchMode as in
        // TCliCommand. Gallery is not cast, so Mode keeps its default.
        if (*command_ != TCliCommand::Gallery)
            options.Settings.Mode = TBatchMode(*command_);
        return {};
    }

    QString TakeOption(TCliOptions& options, const QString& arg)
    {
        QString value;
        const TOption* option = MatchWhole(arg);
        if (option && option->TakesValue()) {
            if (index_ + 1 >= args_.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            // The next argument is the value whatever it looks like, so "--files-from -" works and
            // "--prefix -v" sets the prefix to "-v". This leaves index_ on the value, and the
            // loop's increment steps past it.
            value = args_[++index_];
        } else if (!option) {
            option = MatchAttached(arg, value);
        }
        if (!option)
            return QStringLiteral("unknown option '%1'").arg(arg);
        // The first name is recorded whichever was typed: "--quality" is noted as "--filter", and
        // "--null" as "-0", so the checks test one spelling.
        given_ << QLatin1String(option->Name);
        // --help and --version have no setter, and calling an empty std::function would throw.
        return option->Set ? option->Set(options, value) : QString();
    }

    // These rules need the whole line, as an option may come before the command or the option it
    // depends on. The first that fails gives the message, so the order of the tests decides which
    // error is shown.
    QString Check(const TCliOptions& options) const
    {
        if (!command_)
            return QStringLiteral("no command (thumbs, convert, resize or gallery)");
        const bool gallery = *command_ == TCliCommand::Gallery;
        if (const QString misplaced = Misplaced(gallery); !misplaced.isEmpty())
            return gallery ? QStringLiteral("%1 does not apply to gallery").arg(misplaced)
                           : QStringLiteral("%1 applies to gallery only").arg(misplaced);
        if (options.Files.isEmpty() && options.FilesFrom.isEmpty())
            return QStringLiteral("no input file");
        if (!Given("-o") || options.Settings.Folder.isEmpty())
            return QStringLiteral("no output folder (-o DIR)");
        if (Given("--prefix") && *command_ != TCliCommand::Thumbs)
            return QStringLiteral("--prefix applies to thumbs only");
        if (Given("--no-enlarge") && *command_ != TCliCommand::Resize)
            return QStringLiteral("--no-enlarge applies to resize only");
        // Both write Verbosity, so without this the later one would silently win.
        if (Given("-q") && Given("-v"))
            return QStringLiteral("-q and -v exclude each other");
        if (Given("-0") && options.FilesFrom.isEmpty())
            return QStringLiteral("-0 applies to --files-from");
        return {};
    }

    // Scripts that give the location with less than all metadata, or a
    // slice to the pages' run, still run, and are told what is not done.
    QStringList Warnings(const TCliOptions& options) const
    {
        QStringList warnings;
        // A gallery's download offers the originals with their location.
        const bool gallery = command_ && *command_ == TCliCommand::Gallery;
        // With --zip the option has an effect of its own, so no warning is due whatever the
        // metadata choice. Only gallery can have Zip set here, as Check refuses --zip elsewhere.
        if (Given("--keep-location") && options.Settings.SaveOptions.Metadata != TMetadataChoice::All &&
            !options.Gallery.Zip)
            warnings << QStringLiteral("--keep-location is ignored without --metadata all%1").arg(gallery ? " or --zip" : "");
        if (Given("--shard") && options.Gallery.PagesOnly)
            warnings << QStringLiteral("--shard is ignored with --pages-only, which writes the pages of every picture");
        return warnings;
    }

    // The first option given that the command does not take.
    QString Misplaced(bool gallery) const
    {
        // Returns the first match in the list's order, not the command line's: "gallery --replace
        // yes --format png" names --format. An empty result means nothing is misplaced.
        const auto first = [&](const auto& names) {
            for (const char* name : names)
                if (Given(name))
                    return QString::fromLatin1(name);
            return QString();
        };
        return gallery ? first(BatchOnly) : first(GalleryOnly);
    }

    // A reference, not a copy: the list has to outlive the parser.
    const QStringList& args_;
    qsizetype index_ = 0;
    // Name must be the option's first name; asking for "--quiet" would give false even when it was
    // typed.
    bool Given(const char* name) const { return given_.contains(QLatin1String(name)); }

    std::optional<TCliCommand> command_;
    QStringList given_;  // the options met, by their first name
};

// "*.jpg, *.jpeg, ... or *.tiff"
QString PatternListText()
{
    QStringList patterns = PictureNamePatterns();
    const QString last = patterns.takeLast();
    return patterns.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace

TParsedCommandLine ParseCommandLine(const QStringList& args)
{
    return TParser(args).Run();
}

std::vector<TOptionDoc> OptionDocs()
{
    std::vector<TOptionDoc> docs;
    for (const TOption& option : Options()) {
        QString names = QLatin1String(option.Name);
        if (option.Alias)
            names += QStringLiteral(", ") + QLatin1String(option.Alias);
        // A null Value becomes an empty string, the mark of a switch for HelpText.
        docs.push_back({names, QLatin1String(option.Value), QLatin1String(option.Help)});
    }
    return docs;
}

// CommandOf and SynopsisText spell the commands out themselves, so a new command has to be added
// in all three.
std::vector<std::pair<QString, QString>> CommandDocs()
{
    return {
        {QStringLiteral("thumbs"), QStringLiteral("fit each picture into a box, never enlarged, name prefixed")},
        {QStringLiteral("convert"), QStringLiteral("write each picture again in another format, at its own size")},
        {QStringLiteral("resize"), QStringLiteral("bring each picture to a size")},
        {QStringLiteral("gallery"), QStringLiteral("make a web gallery: each picture in several widths and formats, a page per album")},
    };
}

QString SynopsisText()
{
    return QStringLiteral("thumbs|convert|resize|gallery [options] FILE|FOLDER... -o DIR");
}

QStringList NotesText()
{
    return {
        QStringLiteral("A folder given as input brings its pictures: the files named %1 (case ignored, names "
                       "beginning with \".\" left out), as the grid shows them. A picture's format is told from its "
                       "content, never from its name.")
            .arg(PatternListText()),
        QStringLiteral("Sources that give the same output name (a.jpg and a.png give TN-a.jpg) are an error for "
                       "the later one once the earlier one is written or kept, unless --replace yes makes the last "
                       "one win; -j never changes the outcome."),
        QStringLiteral("gallery writes below -o an index.html per album (a folder given, and with -r each of its "
                       "sub-folders), each picture's files in the album's vg_pics folder and a manifest, "
                       "vg_manifest.json, that lets a second run skip what has not changed, reuse the files of "
                       "a renamed picture and delete those of a removed one; it deletes no file its manifests "
                       "do not list. With --shard, each slice records its pictures apart; a --pages-only run "
                       "then takes them in and writes the pages."),
        QStringLiteral("Ctrl-C (SIGINT), SIGTERM or SIGHUP stops a run once the files in hand are done, keeping "
                       "what was made (a gallery records those pictures, so the next run makes only the rest); a "
                       "second one ends it at once."),
        QStringLiteral("Exit status: 0 every file written or kept, 1 some file failed, 2 bad usage, 130 a run "
                       "stopped by Ctrl-C (128 and the signal's number: 143 for SIGTERM, 129 for SIGHUP)."),
    };
}

QString UsageText()
{
    return QStringLiteral("usage: vignar-batch %1\nTry 'vignar-batch --help' for the options.\n").arg(SynopsisText());
}

namespace {
// Whether the option means nothing to the command Word names (none: every
// option means something).
bool LeftOutFor(const TOptionDoc& doc, const QString& word)
{
    const std::optional<TCliCommand> command = CommandOf(word);
    if (!command)
        return false;
    // Splits at the separator OptionDocs joins with, to compare whole names; a substring search
    // would find "--format" in "--formats".
    const auto names = doc.Names.split(QStringLiteral(", "));
    const auto in = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const char* name) { return names.contains(QLatin1String(name)); });
    };
    return *command == TCliCommand::Gallery ? in(BatchOnly) : in(GalleryOnly);
}
}  // namespace

QString HelpText(const QString& command)
{
    constexpr int column = 30;
    QString text = QStringLiteral("usage: vignar-batch %1\n\n").arg(SynopsisText());
    for (const auto& [command, meaning] : CommandDocs())
        text += QStringLiteral("  %1%2\n").arg(command.leftJustified(10), meaning);
    text += QLatin1Char('\n');
    for (const TOptionDoc& doc : OptionDocs()) {
        if (LeftOutFor(doc, command))
            continue;
        const QString head = QStringLiteral("  ") + doc.Names + (doc.Value.isEmpty() ? QString() : QLatin1Char(' ') + doc.Value);
        const QStringList lines = doc.Help.split(QLatin1Char('\n'));
        // A head of 30 characters or more would touch the help text, so the text starts on the
        // next line: "  -o DIR" (8) is padded, the 36 characters of --format with its values are
        // not.
        text += head.size() < column ? head.leftJustified(column) : head + QLatin1Char('\n') + QString(column, QLatin1Char(' '));
        text += lines.join(QLatin1Char('\n') + QString(column, QLatin1Char(' '))) + QLatin1Char('\n');
    }
    for (const QString& note : NotesText())
        text += QLatin1Char('\n') + Wrapped(note, 79);
    return text;
}

// The literals are joined at compile time, so VIGNAR_VERSION has to be a string literal.
QString ToolVersionText()
{
    return QStringLiteral("vignar-batch " VIGNAR_VERSION "\n");
}

int TCliOptions::JobCount() const
{
    // Not every core of the machine: 15 workers on 2 cores only cost memory.
    return Jobs > 0 ? Jobs : UsableCores();
}
