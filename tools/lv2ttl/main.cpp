// velloran-lv2-ttl <bundle folder> <preset description>
// Mends dsp.ttl and manifest.ttl of a built LV2 bundle in place (see
// turtlefix.h). Exits 1 with a message when a file cannot be read, written or
// mended.
#include "turtlefix.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{
std::string readfile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writefile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: velloran-lv2-ttl <bundle folder> <preset description>\n";
        return 1;
    }
    try
    {
        const std::string folder = argv[1];
        const auto dsp = folder + "/dsp.ttl";
        const auto manifest = folder + "/manifest.ttl";
        writefile (dsp, turtlefix::scalepoints (readfile (dsp)));
        writefile (manifest, turtlefix::presetcomments (readfile (manifest), argv[2]));
    }
    catch (const std::exception& e)
    {
        std::cerr << "velloran-lv2-ttl: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
