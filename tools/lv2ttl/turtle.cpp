/*
 * Turns a plug-in description into the two Turtle texts of an LV2 bundle, returned as strings for
 * the caller to write. The manifest names the plug-in, its X11 interface and one preset per
 * program, and points to dsp.ttl, where the ports are described in full. Parameter order ties the
 * two together: position k sets the port index in one text and pairs a symbol with its preset
 * value in the other. The port helpers write only what goes between the square brackets, so the
 * brackets have to be balanced across several functions.
 */
#include "turtle.h"

#include "source/lv2/lv2ports.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace lv2turtle
{
namespace
{
// Both texts begin with this list. A prefix used in either must be declared here, or a Turtle
// parser rejects the file; declaring one that a text does not use does no harm.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Adds the brackets without escaping anything, so the text must already be valid between them,
// with no spaces or angle brackets. The binary's file name goes in as a relative reference.
std::string uri (const std::string& text) { return "<" + text + ">"; }

// Inputs are the indexes below audioout1, which also index the symbol and name tables. Left and
// right follow even and odd indexes, so a stereo pair has to start on an even one.
void audioport (std::ostream& out, uint32_t index)
{
    const bool input = index < velloranlv2::audioout1;
    out << "\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol " << quoted (velloranlv2::audiosymbols[index]) << " ;\n"
        << "\t\tlv2:name " << quoted (velloranlv2::audionames[index]) << " ;\n"
        << "\t\tlv2:designation pg:" << (index % 2 == 0 ? "left" : "right") << " ;\n";
}

// Writes five ports with the separators between them, but neither the first opening bracket nor
// the last closing one; dsp supplies both. Each is marked connectionOptional, so a host may leave
// it unconnected.
void systemports (std::ostream& out)
{
    out << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
           "\t\tatom:bufferType atom:Sequence ;\n"
           "\t\tatom:supports time:Position ;\n"
           "\t\tlv2:designation lv2:control ;\n"
           "\t\tlv2:portProperty lv2:connectionOptional ;\n"
           "\t\tlv2:index "
        << velloranlv2::events
        << " ;\n"
           "\t\tlv2:symbol \"in\" ;\n"
           "\t\tlv2:name \"In\" ;\n"
           "\t] , [\n"
           "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
           "\t\tatom:bufferType atom:Sequence ;\n"
           "\t\tlv2:portProperty lv2:connectionOptional ;\n"
           "\t\tlv2:index "
        << velloranlv2::notifications
        << " ;\n"
           "\t\tlv2:symbol \"out\" ;\n"
           "\t\tlv2:name \"Out\" ;\n"
           "\t] , [\n"
           "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
           "\t\tlv2:designation lv2:latency ;\n"
           "\t\tlv2:index "
        << velloranlv2::latency
        << " ;\n"
           "\t\tlv2:symbol \"latency\" ;\n"
           "\t\tlv2:name \"Latency\" ;\n"
           "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
           "\t\tunits:unit units:frame ;\n"
           "\t] , [\n"
           "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
           "\t\tlv2:designation lv2:freeWheeling ;\n"
           "\t\tlv2:index "
        << velloranlv2::freewheel
        << " ;\n"
           "\t\tlv2:symbol \"freeWheeling\" ;\n"
           "\t\tlv2:name \"Free Wheeling\" ;\n"
           "\t\tlv2:default 0 ;\n"
           "\t\tlv2:minimum 0 ;\n"
           "\t\tlv2:maximum 1 ;\n"
           "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
           "\t] , [\n"
           "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
           "\t\tlv2:designation lv2:enabled ;\n"
           "\t\tlv2:index "
        << velloranlv2::enabled
        << " ;\n"
           "\t\tlv2:symbol \"enabled\" ;\n"
           "\t\tlv2:name \"Enabled\" ;\n"
           "\t\tlv2:default 1 ;\n"
           "\t\tlv2:minimum 0 ;\n"
           "\t\tlv2:maximum 1 ;\n"
           "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
}

void parameterport (std::ostream& out, const parameter& p, uint32_t index)
{
    out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol " << quoted (p.symbol) << " ;\n"
        << "\t\tlv2:name " << quoted (p.name) << " ;\n"
        << "\t\tlv2:default " << number (p.defaultvalue) << " ;\n"
        << "\t\tlv2:minimum " << number (p.minimum) << " ;\n"
        << "\t\tlv2:maximum " << number (p.maximum) << " ;\n";
    // The unit is written as a bare term after the prefix, without quotes, so it has to be a name
    // from the LV2 units vocabulary, such as hz.
    if (! p.unit.empty())
        out << "\t\tunits:unit units:" << p.unit << " ;\n";
    // The enumeration property is only added when there are scale points to choose from; an
    // integer parameter without labels stays a plain integer range.
    if (p.integer)
        out << "\t\tlv2:portProperty lv2:integer" << (p.points.empty() ? "" : " , lv2:enumeration") << " ;\n";
    if (! p.points.empty())
    {
        out << "\t\tlv2:scalePoint ";
        // The separator goes before each point except the first, so the list cannot end with a
        // stray comma, which Turtle does not accept.
        for (size_t i = 0; i < p.points.size(); ++i)
            out << (i == 0 ? "" : " , ") << "[ rdfs:label " << quoted (p.points[i].label) << " ; rdf:value " << number (p.points[i].value) << " ]";
        out << " ;\n";
    }
}
} // namespace

// Makes a Turtle string literal. UTF-8 text passes through byte by byte, since none of the
// characters tested here can occur inside a multi-byte sequence.
std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        // Only the backslash is added here. The character itself follows through the last branch
        // below, so a quote comes out as a backslash and a quote.
        if (c == '"' || c == '\\')
            out += '\\';
        // A literal in single double quotes may not span lines, so real line breaks have to become
        // escapes.
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

// Whole numbers come out as Turtle integers, 12.0 as 12, and others as the shortest decimal that
// fits. The limit of 1.0e9 keeps the cast well within range.
std::string number (double value)
{
    if (value == std::round (value) && std::abs (value) < 1.0e9)
        return std::to_string (static_cast<long long> (value));
    // The shortest text that reads back as the same single-precision value
    // (0.57, not 0.569999993).
    const auto f = static_cast<float> (value);
    char text[64];
    // Nine significant digits are enough to restore any finite float, so the loop ends with a
    // usable text even if the shorter tries fail. For 0.57 the first try already reads back the
    // same.
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, static_cast<double> (f));
        if (std::strtof (text, nullptr) == f)
            break;
    }
    std::string s = text;
    // Rounding to float can remove the fraction: 2.0000000001 prints as 2. The added .0 keeps it a
    // decimal, where Turtle would otherwise read an integer.
    if (s.find_first_of (".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string manifest (const plugin& p)
{
    std::ostringstream out;
    out << prefixes;
    out << uri (p.uri) << "\n\ta lv2:Plugin ;\n\tlv2:binary " << uri (p.binary) << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    // The interface lives in the same binary as the plug-in. Its address is built the same way in
    // dsp, and the two must match for a host to connect them.
    out << uri (p.uri + velloranlv2::uisuffix) << "\n\ta ui:X11UI ;\n\tlv2:binary " << uri (p.binary) << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    for (size_t i = 0; i < p.programs.size(); ++i)
    {
        const auto& program = p.programs[i];
        // Preset addresses count from 1 while the state entry below keeps the index from 0, so
        // preset1 selects program 0.
        out << uri (p.uri + ":preset" + std::to_string (i + 1)) << "\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo " << uri (p.uri) << " ;\n"
            << "\trdfs:comment " << quoted (p.presetcomment) << " ;\n"
            << "\trdfs:label " << quoted (program.name) << " ;\n"
            << "\tlv2:port ";
        // Values are matched to symbols by position alone, so a program must list them in
        // parameter order. If one list is shorter, the extra entries of the other are left out.
        for (size_t k = 0; k < p.parameters.size() && k < program.values.size(); ++k)
            out << (k == 0 ? "" : " , ") << "[ lv2:symbol " << quoted (p.parameters[k].symbol) << " ; pset:value " << number (program.values[k]) << " ]";
        out << " ;\n"
            << "\tstate:state [ " << uri (p.uri + velloranlv2::juceprogramsuffix) << " \"" << i << "\"^^xsd:int ] .\n\n";
    }
    return out.str();
}

// Describes the plug-in with all its ports, then the interface as a second subject. The port list
// is a single statement that stays open through the loops below.
std::string dsp (const plugin& p)
{
    std::ostringstream out;
    out << prefixes;
    out << uri (p.uri) << "\n"
        << "\ta lv2:Plugin , lv2:ReverbPlugin ;\n"
        << "\tdoap:name " << quoted (p.name) << " ;\n"
        << "\tdoap:description " << quoted (p.description) << " ;\n"
        << "\tdoap:license " << uri (p.license) << " ;\n"
        << "\tdoap:maintainer [ a foaf:Person ; foaf:name " << quoted (p.vendor) << " ; foaf:homepage " << uri (p.homepage) << " ] ;\n"
        << "\tlv2:minorVersion 0 ;\n"
        << "\tlv2:microVersion 0 ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , opts:options ;\n"
        << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui " << uri (p.uri + velloranlv2::uisuffix) << " ;\n"
        << "\tlv2:port [\n";
    // Each audio port is followed by a separator that opens the next bracket, which systemports
    // then fills. This relies on the four audio indexes running without a gap from audioin1 to
    // audioout2.
    for (uint32_t index = velloranlv2::audioin1; index <= velloranlv2::audioout2; ++index)
    {
        audioport (out, index);
        out << "\t] , [\n";
    }
    systemports (out);
    for (size_t k = 0; k < p.parameters.size(); ++k)
    {
        // Here the separator comes first, because systemports leaves its last bracket open. The
        // closing line after the loop therefore fits even when there are no parameters.
        out << "\t] , [\n";
        // The port index follows the position in the list, so the third parameter gets
        // firstparameter + 2. Reordering parameters renumbers their ports.
        parameterport (out, p.parameters[k], velloranlv2::firstparameter + static_cast<uint32_t> (k));
    }
    out << "\t] .\n\n";

    // Instance access hands the interface a direct pointer to the plug-in, so it is listed as
    // required: a host has to run both in the same process.
    out << uri (p.uri + velloranlv2::uisuffix) << "\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
        << "\tlv2:extensionData ui:idleInterface .\n";
    return out.str();
}
} // namespace lv2turtle
