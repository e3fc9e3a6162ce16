/*
 * Gives each program its name, factory presets first and numbered spares after, and turns load
 * keys back into program numbers.
 */
#include "source/binding/clapprograms.h"

#include "source/presets/factorypresets.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cstring>

namespace velloranclap
{
int programcount() { return VelloranAudioProcessor::programcount; }

std::string programname (int index)
{
    const auto& factory = factorypresets();
    if (index >= 0 && static_cast<size_t> (index) < factory.size())
        return factory[static_cast<size_t> (index)].name;
    // The spare programs are named as the processor names them.
    return "program " + std::to_string (index - static_cast<int> (factory.size()) + 1);
}

int programforkey (const char* key)
{
    if (key == nullptr)
        return -1;
    const size_t length = std::strlen (key);
    // Each program has exactly one key: "0" passes, "07" does not. The two-digit limit also keeps
    // the value at 99 or below, so the sum cannot overflow.
    if (length == 0 || length > 2 || (length > 1 && key[0] == '0'))
        return -1;
    int program = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (key[i] < '0' || key[i] > '9')
            return -1;
        program = program * 10 + (key[i] - '0');
    }
    return program < programcount() ? program : -1;
}
} // namespace velloranclap
