// A small XML document held in memory, so that a file is known to be
// well-formed before anything is done with it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct TXmlElement {
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;
    // The character data directly inside the element (text and CDATA sections).
    QString Text;
    std::vector<TXmlElement> Children;

    // The value of the attribute Name (case ignored), or nothing.
    std::optional<QString> Attribute(const QString& name) const;
};

// The root element of a document; nothing when the bytes are not well-formed
// XML. The encoding is the one the XML declaration names (UTF-8 without one).
std::optional<TXmlElement> ParseXml(const QByteArray& bytes);
