#include "app/i18n/XmlTree.h"

#include <QXmlStreamReader>

namespace {

// Far deeper than any language file; a bound keeps a hostile file from
// exhausting the stack.
constexpr int MaxDepth = 64;

// Reads the element the reader stands on, up to its end tag.
TXmlElement ReadElement(QXmlStreamReader& reader, int depth)
{
    TXmlElement element;
    if (depth > MaxDepth) {
        reader.raiseError(QStringLiteral("Elements nested too deeply"));
        return element;
    }
    element.Name = reader.name().toString();
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.Attributes.emplace_back(attribute.name().toString(), attribute.value().toString());
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isStartElement())
            element.Children.push_back(ReadElement(reader, depth + 1));
        else if (reader.isCharacters())
            element.Text += reader.text();
        else if (reader.isEndElement())
            break;
    }
    return element;
}

} // namespace

std::optional<QString> TXmlElement::Attribute(const QString& name) const
{
    for (const auto& [key, value] : Attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<TXmlElement> ParseXml(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    std::optional<TXmlElement> root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            root = ReadElement(reader, 0);
    }
    if (reader.hasError() || !root)
        return std::nullopt;
    return root;
}
