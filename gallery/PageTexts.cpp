/*
 * Supplies the page texts by language code: English comes from the struct's defaults, French from
 * a copy with overrides.
 */
#include "gallery/PageTexts.h"

namespace {

TPageTexts French()
{
    // Fields not set below keep their English defaults, such as Photos and Zoom, which read the
    // same in French.
    TPageTexts t;
    t.Lang = QStringLiteral("fr");
    t.Download = QStringLiteral("Tout télécharger (%1, %2)");
    t.DownloadPage = QStringLiteral("Télécharger les photos de cette page (%1, %2)");
    t.Description = QStringLiteral("%1 : %2");
    t.Breadcrumb = QStringLiteral("Fil d'Ariane");
    t.Close = QStringLiteral("Fermer");
    t.Previous = QStringLiteral("Précédente");
    t.Next = QStringLiteral("Suivante");
    t.NotLoaded = QStringLiteral("L'image ne peut pas être chargée");
    return t;
}

}  // namespace

QStringList PageLanguages() { return {QStringLiteral("en"), QStringLiteral("fr")}; }

std::optional<TPageTexts> PageTextsFor(const QString& lang)
{
    // Cuts at the first underscore, then hyphen: "FR-ca" gives "fr".
    const QString language = lang.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (language == QLatin1String("en"))
        return TPageTexts{};
    if (language == QLatin1String("fr"))
        return French();
    return std::nullopt;
}
