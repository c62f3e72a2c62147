#include "imaging/metadata/XmpEdit.h"

#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString RdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString DcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString ExifNs = QStringLiteral("http://ns.adobe.com/exif/1.0/");
const QString TiffNs = QStringLiteral("http://ns.adobe.com/tiff/1.0/");

// --- copyright only --------------------------------------------------------------

struct LangText {
    // Empty when the item carried no xml:lang; WriteCopyright then writes x-default.
    QString Lang;
    QString Text;
};

struct Copyright {
    QList<QString> Creators;
    QList<LangText> Rights;
};

// The rdf:li items inside the current element (dc:creator or dc:rights).
QList<LangText> Items(QXmlStreamReader& xml)
{
    // Must be called just after the property's start tag; it leaves the reader on the matching end
    // tag. For dc:rights, the depth goes from 1 to 2 at rdf:Alt, stays 2 across the items, and
    // reaches 0 at the end of dc:rights. A read error also ends the loop, through atEnd, so the
    // caller has to check hasError.
    QList<LangText> items;
    const QString xmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.namespaceUri() == RdfNs && xml.name() == QLatin1String("li")) {
                const QString lang = xml.attributes().value(xmlNs, QStringLiteral("lang")).toString();
                // This reads past the item's own end tag, so depth must not count the item. Child
                // elements give their text instead of raising an error.
                items.push_back({lang, xml.readElementText(QXmlStreamReader::IncludeChildElements)});
            } else {
                ++depth;
            }
        }
    }
    return items;
}

Copyright ReadCopyright(const QByteArray& xmp, bool& ok)
{
    Copyright found;
    QXmlStreamReader xml(xmp);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.namespaceUri() != DcNs)
            continue;
        if (xml.name() == QLatin1String("creator")) {
            for (const LangText& item : Items(xml))
                found.Creators.push_back(item.Text);
        } else if (xml.name() == QLatin1String("rights")) {
            found.Rights += Items(xml);
        }
    }
    // On a failure the result may still hold items read before the error, so the caller must look
    // at ok first.
    ok = !xml.hasError();
    return found;
}

void WriteCopyright(QXmlStreamWriter& out, const Copyright& c)
{
    if (!c.Creators.isEmpty()) {
        out.writeStartElement(DcNs, QStringLiteral("creator"));
        out.writeStartElement(RdfNs, QStringLiteral("Seq"));
        for (const QString& creator : c.Creators)
            out.writeTextElement(RdfNs, QStringLiteral("li"), creator);
        out.writeEndElement();
        out.writeEndElement();
    }
    if (!c.Rights.isEmpty()) {
        out.writeStartElement(DcNs, QStringLiteral("rights"));
        out.writeStartElement(RdfNs, QStringLiteral("Alt"));
        for (const LangText& right : c.Rights) {
            out.writeStartElement(RdfNs, QStringLiteral("li"));
            // The xml prefix is built into XML and needs no declaration, so the name is written as
            // it stands.
            out.writeAttribute(QStringLiteral("xml:lang"), right.Lang.isEmpty() ? QStringLiteral("x-default") : right.Lang);
            out.writeCharacters(right.Text);
            out.writeEndElement();
        }
        out.writeEndElement();
        out.writeEndElement();
    }
}

QByteArray Packet(const Copyright& c)
{
    QByteArray packet;
    QXmlStreamWriter out(&packet);
    out.setAutoFormatting(true);
    out.writeProcessingInstruction(QStringLiteral("xpacket"),
                                   QStringLiteral("begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\""));
    // Declared before the first element, the prefixes are written on x:xmpmeta; undeclared, the
    // writer would make up names of its own for them.
    out.writeNamespace(QStringLiteral("adobe:ns:meta/"), QStringLiteral("x"));
    out.writeNamespace(RdfNs, QStringLiteral("rdf"));
    out.writeNamespace(DcNs, QStringLiteral("dc"));
    out.writeStartElement(QStringLiteral("adobe:ns:meta/"), QStringLiteral("xmpmeta"));
    out.writeStartElement(RdfNs, QStringLiteral("RDF"));
    out.writeStartElement(RdfNs, QStringLiteral("Description"));
    out.writeAttribute(RdfNs, QStringLiteral("about"), QString());
    WriteCopyright(out, c);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
    out.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
    return packet.trimmed();  // readers look for the wrapper at the very start
}

// --- copy with edits ---------------------------------------------------------------

bool IsOrientation(QStringView ns, QStringView name)
{
    return ns == TiffNs && name == QLatin1String("Orientation");
}

class Filter {
public:
    Filter(const QByteArray& xmp, bool keepLocation, QByteArray& out)
        : in_(xmp), out_(&out), keepLocation_(keepLocation)
    {
    }

    bool Run()
    {
        while (!in_.atEnd()) {
            const auto token = in_.readNext();
            if (in_.hasError())
                break;
            Copy(token);
        }
        return !in_.hasError();
    }

private:
    bool Dropped(QStringView ns, QStringView name) const { return !keepLocation_ && IsXmpLocation(ns, name); }

    void Copy(QXmlStreamReader::TokenType token)
    {
        // Skipping starts at depth 1 on the dropped element. A child raises it to 2 and back to 1,
        // and the dropped element's own end tag brings it to 0 without being written, so the
        // writer's start and end tags stay paired.
        if (skipDepth_ > 0) {
            skipDepth_ += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
            return;
        }
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (Dropped(in_.namespaceUri(), in_.name()))
                skipDepth_ = 1;
            else
                StartElement();
            break;
        case QXmlStreamReader::EndElement:
            out_.writeEndElement();
            inOrientation_ = false;
            break;
        case QXmlStreamReader::Characters:
            // Covers the element form, <tiff:Orientation>6</tiff:Orientation>, which comes out
            // with 1; the attribute form is handled in StartElement.
            out_.writeCharacters(inOrientation_ ? QStringLiteral("1") : in_.text().toString());
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            // No XML declaration is written, even if the source had one.
            break;
        default:
            // Comments and processing instructions come through here, among them the xpacket
            // wrapper.
            out_.writeCurrentToken(in_);
        }
    }

    // Prefixes and declarations are written as they were, so that the packet
    // keeps its form.
    void StartElement()
    {
        out_.writeStartElement(in_.qualifiedName().toString());
        // The reader reports xmlns declarations apart from the attributes, so they are written
        // back by hand; otherwise the qualified names copied here would use undeclared prefixes.
        for (const QXmlStreamNamespaceDeclaration& d : in_.namespaceDeclarations()) {
            const QString name = d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString();
            out_.writeAttribute(name, d.namespaceUri().toString());
        }
        for (const QXmlStreamAttribute& a : in_.attributes()) {
            if (Dropped(a.namespaceUri(), a.name()))
                continue;
            const bool upright = IsOrientation(a.namespaceUri(), a.name());
            out_.writeAttribute(a.qualifiedName().toString(), upright ? QStringLiteral("1") : a.value().toString());
        }
        inOrientation_ = IsOrientation(in_.namespaceUri(), in_.name());
    }

    QXmlStreamReader in_;
    QXmlStreamWriter out_;
    bool keepLocation_;
    int skipDepth_ = 0;
    // Set by each start tag that is written and cleared by each end tag, so it holds only for text
    // directly inside the orientation element.
    bool inOrientation_ = false;
};

}  // namespace

bool IsXmpLocation(QStringView ns, QStringView name)
{
    // Drones write their own position beside (or instead of) EXIF's, some
    // firmwares as "GpsLongtitude".
    static const QString DroneNs = QStringLiteral("http://www.dji.com/drone-dji/1.0/");
    // EXIF names must match in case, while the drone names may vary: "GPSLatitude" and
    // "GpsLatitude" both count there.
    return (ns == ExifNs && name.startsWith(QLatin1String("GPS"))) ||
           (ns == DroneNs && (name.startsWith(QLatin1String("Gps"), Qt::CaseInsensitive) ||
                              name == QLatin1String("AbsoluteAltitude")));
}

QByteArray XmpCopyrightOnly(const QByteArray& xmp)
{
    if (xmp.isEmpty())
        return {};
    bool ok = false;
    const Copyright c = ReadCopyright(xmp, ok);
    if (!ok || (c.Creators.isEmpty() && c.Rights.isEmpty()))
        return {};
    return Packet(c);
}

QByteArray XmpForCopy(const QByteArray& xmp, bool keepLocation)
{
    if (xmp.isEmpty())
        return {};
    QByteArray out;
    // Tokens are written as they are read, so after an error out holds a cut-off document and is
    // dropped.
    if (!Filter(xmp, keepLocation, out).Run())
        return {};
    return out;
}

QString XmpDcText(const QByteArray& xmp, const QString& name)
{
    QXmlStreamReader xml(xmp);
    QList<LangText> items;
    // The first element that yields items ends the search; a property without any rdf:li lets it
    // go on.
    while (!xml.atEnd() && items.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The short form: dc:title="..." as an attribute of rdf:Description.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.namespaceUri() == DcNs && attribute.name() == name)
                items.push_back({QString(), attribute.value().toString()});
        // Attributes are looked at first because Items moves the reader off this element.
        if (items.isEmpty() && xml.namespaceUri() == DcNs && xml.name() == name)
            items = Items(xml);
    }
    if (xml.hasError())
        return {};
    // The language outranks the order: "Haus" (de) followed by "House" (x-default) gives "House".
    // A blank x-default is passed over, and the second loop then takes the first item with text,
    // including an attribute's value, whose Lang is empty.
    for (const LangText& item : items)
        if (item.Lang == QLatin1String("x-default") && !item.Text.trimmed().isEmpty())
            return item.Text;
    for (const LangText& item : items)
        if (!item.Text.trimmed().isEmpty())
            return item.Text;
    return {};
}
