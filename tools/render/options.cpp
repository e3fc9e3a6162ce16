/*
 * Turns the argument list into a renderoptions in one pass from left to right, then settles the
 * input and output names from the arguments that were not options. Helpers made anew for each
 * option fetch its value, set a flag or refuse a repeat; they share the loop index, so fetching a
 * separate value also consumes the next argument. Every refusal here is a rendererror marked as a
 * usage error, which main turns into exit status 2. No file is opened: names are only compared as
 * text and taken apart as paths.
 */
#include "options.h"

#include "rendererror.h"

#include <cctype>
#include <filesystem>

namespace
{
// Compares byte by byte from the point where the ending would start: for "TAKE.WAV" and ".wav"
// that is index 8 - 4 = 4.
bool endswithnocase (const std::string& text, const std::string& ending)
{
    // Both sizes are unsigned, so without this test the subtraction below would wrap round for a
    // short text.
    if (text.size() < ending.size())
        return false;
    // The casts matter for bytes above 127: where char is signed they would be negative, which
    // std::tolower does not accept.
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower (static_cast<unsigned char> (text[text.size() - ending.size() + i]))
            != std::tolower (static_cast<unsigned char> (ending[i])))
            return false;
    return true;
}

// Checks the form itself before converting, because std::stoll skips leading blanks and stops at
// the first character that is not a digit: it would read "12x" as 12.
int64_t parseseed (const std::string& text)
{
    size_t i = (! text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // A sign alone leaves i equal to the size and is refused. 19 digits is the length of the
    // largest int64_t, 9223372036854775807; longer texts stop here, even if they are only padded
    // with zeros.
    if (i == text.size() || text.size() - i > 19)
        throw rendererror ("--seed needs a whole number, not '" + text + "'", true);
    for (size_t j = i; j < text.size(); ++j)
        if (! std::isdigit (static_cast<unsigned char> (text[j])))
            throw rendererror ("--seed needs a whole number, not '" + text + "'", true);
    try
    {
        // 19 digits can still be too many: 9999999999999999999 passes the checks above and makes
        // std::stoll throw.
        return std::stoll (text);
    }
    catch (const std::exception&)
    {
        throw rendererror ("--seed " + text + " is out of range", true);
    }
}

// Takes the option's name only for the message; the case of the ending does not matter, so
// "OUT.WAV" passes for ".wav".
void requireending (const std::string& option, const std::string& file, const char* ending)
{
    if (! endswithnocase (file, ending))
        throw rendererror (option + " " + file + ": the file name must end in " + ending, true);
}
} // namespace

renderoptions parseoptions (const std::vector<std::string>& arguments)
{
    renderoptions o;
    std::vector<std::string> positional;
    // Once "--" has been seen, later arguments are file names even if they start with a dash, a
    // second "--" included.
    bool optionsended = false;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        // An empty argument is kept as a file name so that the check after the loop can refuse it
        // by its role. A lone "-" also counts as a file name.
        if (optionsended || a.empty() || a[0] != '-' || a == "-")
        {
            positional.push_back (a);
            continue;
        }
        if (a == "--")
        {
            optionsended = true;
            continue;
        }
        // "--name=value" is accepted as well as "--name value".
        std::string name = a;
        std::optional<std::string> inlinevalue;
        // Only names starting with "--" are split, and only at the first equals sign:
        // "--set=wet=60%" gives the name "--set" and the value "wet=60%". "-o=x" stays whole and
        // ends as an unknown option.
        if (const auto eq = a.find ('='); a.rfind ("--", 0) == 0 && eq != std::string::npos)
        {
            name = a.substr (0, eq);
            inlinevalue = a.substr (eq + 1);
        }
        // An empty value is refused rather than taken as "not given": in a
        // script it is usually an unset variable, and the default in its place
        // would render a sound nobody asked for.
        auto value = [&]() -> std::string
        {
            // Must run at most once per option, since ++i below moves the outer loop on. The next
            // argument is taken even if it starts with a dash, which lets "--seed -5" work.
            if (! inlinevalue && i + 1 >= arguments.size())
                throw rendererror (name + " needs a value", true);
            std::string v = inlinevalue ? *inlinevalue : arguments[++i];
            if (v.empty())
                throw rendererror (name + " needs a value, but the value given is empty", true);
            return v;
        };
        // Refuses "--quiet=1" rather than dropping the value. Repeating a flag is harmless.
        auto flag = [&] (bool& field)
        {
            if (inlinevalue)
                throw rendererror (name + " takes no value", true);
            field = true;
        };
        // An option that takes one value is given once: with two, one of
        // them is a mistake, and the last one winning would hide it.
        auto once = [&] (std::string& field, const char* option)
        {
            const std::string v = value();
            // An empty field can stand for "not given" because value() never returns an empty
            // string. The value is read first so that the message can quote both.
            if (! field.empty())
                throw rendererror (std::string (option) + " is given twice ('" + field + "' and '" + v + "')", true);
            field = v;
        };

        if (name == "--help" || name == "-h")
            flag (o.help);
        else if (name == "--list-presets")
            flag (o.listpresets);
        else if (name == "--program" || name == "-p")
            once (o.program, "--program");
        else if (name == "--preset")
            once (o.presetfile, "--preset");
        else if (name == "--state")
            once (o.statefile, "--state");
        else if (name == "--set" || name == "-s")
        {
            const std::string assignment = value();
            const auto eq = assignment.find ('=');
            // The id may not be empty, but the text may: "wet=" passes here with an empty text.
            if (eq == std::string::npos || eq == 0)
                throw rendererror ("--set needs id=text, not '" + assignment + "'", true);
            const auto id = assignment.substr (0, eq);
            // Ids are compared exactly as typed. A linear search keeps the pairs in the order
            // given.
            for (const auto& [given, text] : o.sets)
                if (given == id)
                    throw rendererror ("--set " + id + " is given twice ('" + text + "' and '" + assignment.substr (eq + 1) + "')",
                                       true);
            o.sets.emplace_back (id, assignment.substr (eq + 1));
        }
        else if (name == "--seed")
        {
            const std::string text = value();
            // The optional tells "not given" from a seed of 0, which is valid. The message shows
            // the first seed as parsed, so "+7" appears as 7.
            if (o.seed)
                throw rendererror ("--seed is given twice ('" + std::to_string (*o.seed) + "' and '" + text + "')", true);
            o.seed = parseseed (text);
        }
        else if (name == "--float")
            flag (o.floatoutput);
        else if (name == "--no-tail")
        {
            // flag() can only set a field to true, while tail starts true and has to be cleared;
            // the local variable is there just to have an inline value refused.
            bool notail = false;
            flag (notail);
            o.tail = false;
        }
        else if (name == "--quiet" || name == "-q")
            flag (o.quiet);
        else if (name == "--impulse")
        {
            // The ending is checked after once() has stored the value, and the message names the
            // option as typed.
            once (o.impulsefile, "--impulse");
            requireending (name, o.impulsefile, ".wav");
        }
        else if (name == "--picture")
        {
            once (o.picturefile, "--picture");
            requireending (name, o.picturefile, ".png");
        }
        else if (name == "--output" || name == "-o")
            once (o.output, "--output");
        else
            throw rendererror ("unknown option " + name + " (see --help)", true);
    }

    // File names are judged only after the loop, because --output may come before or after them.
    if (positional.size() > 2)
        throw rendererror ("too many file arguments: '" + positional[2] + "' (give at most an input and an output)", true);
    // An empty input must not get through to the fields, where it would select the demo.
    for (size_t k = 0; k < positional.size(); ++k)
        if (positional[k].empty())
            throw rendererror (std::string (k == 0 ? "the input" : "the output") + " file name is empty", true);
    if (! positional.empty())
        o.input = positional[0];
    // A single file name is always the input, so "-o demo.wav" alone renders the demo. Two names
    // together with --output are refused, even if both outputs are the same.
    if (positional.size() == 2)
    {
        if (! o.output.empty())
            throw rendererror ("the output is given twice: '" + positional[1] + "' and --output " + o.output, true);
        o.output = positional[1];
    }
    // Needs o.input to be settled already, as the default name is derived from it.
    if (o.output.empty())
        o.output = defaultoutput (o.input);
    requireending ("output", o.output, ".wav");
    return o;
}

// Keeps the folder and drops only the last extension: "takes/a.b.flac" becomes
// "takes/a.b-velloran.wav".
std::string defaultoutput (const std::string& input)
{
    // Without this case the demo's output would be named "-velloran.wav".
    if (input.empty())
        return "velloran-demo.wav";
    const std::filesystem::path path (input);
    return (path.parent_path() / (path.stem().string() + "-velloran.wav")).string();
}

// The text repeats rules held in code, such as the default output names and the exit statuses, so
// a change to those has to be made here too.
std::string helptext()
{
    // The "help" delimiter is needed: the last example contains a closing parenthesis followed by
    // a quote, which would end a plain raw string.
    return R"help(velloran-render: runs audio through the Velloran reverb, offline.

usage: velloran-render [options] [input] [output]

  input    a WAV, AIFF or FLAC file: 1 to 64 channels, 8000 to 768000 Hz,
           integer samples of 1 to 32 bits or 32- or 64-bit floats; without
           one, a short synthesised demo sound (stereo, 48 kHz) is rendered.
           The frames a file really holds are rendered, whatever its header
           claims (a cut file, one left by a streaming writer), with a warning
  output   a WAV file at the input's sample rate (default: <input>-velloran.wav
           beside the input, or velloran-demo.wav for the demo); written to a
           temporary file in the same folder and renamed when complete

sound (applied in this order)
  --state FILE         a saved plug-in state (the host chunk): all 18 programs
                       and the current one
  --program NAME|N     a program by name or number 1-18 (see --list-presets);
                       default: 1, "hall"
  --preset FILE        a preset text file: the one-line text the editor copies;
                       loaded into the current program
  --set ID=TEXT        set one parameter with its own text form; repeatable.
                       ids: dry wet density length sync depth speed curve1
                       curve2 curve3 curve4 highpass highpassres lowpass
                       lowpassres shimmerpitch. Numeric texts are a number
                       (a decimal comma is a decimal point: length=2,5s),
                       then nothing or the parameter's unit (2.5s, 60%,
                       1.5k); sync and shimmerpitch also take "off"; numbers
                       are limited to the parameter's range (1e400% is 100%);
                       each id once; curve1..curve4 take a
                       curve name: None, High-pass, HP resonance, Low-pass,
                       LP resonance, Pan, Density, Shimmer
  --seed N             the random seed of the impulse (default: the program's
                       or preset's own seed, so runs repeat exactly)

output
  -o, --output FILE    the output file (instead of the second argument)
  --float              32-bit float samples (default: 24-bit integer)
  --no-tail            stop at the input's end (default: render the reverb's
                       tail until it has died away)
  --impulse FILE.wav   also write the synthesised reverb impulse (32-bit
                       float); with the Shimmer curve assigned (and at most 16
                       channels), the shimmer impulse goes to FILE-shimmer.wav
  --picture FILE.png   also draw the preset: the volume curve and the assigned
                       curves over the tail, and the impulse's envelope

other
  --list-presets       print the programs and exit
  -q, --quiet          no progress bar and no summary
  -h, --help           this text

A progress bar appears on a terminal for runs longer than about a second.
Every error is one line on stderr, with a non-zero exit (2 for a mistake on the
command line, 1 otherwise); a failed run, or one ended by a signal, writes
nothing. Names in messages are printed with control characters and bytes that
are not UTF-8 escaped (\n, \xff). Mistakes on the command line: an empty value
(--preset '', an empty file name), never taken as the default; an option that
takes a value given twice; an output (the audio, --impulse and its shimmer
file, --picture) that is the same file as the input, --state, --preset or
another output (links followed), since writing it would destroy what the run
reads. A state or preset file that is damaged or cut short is refused.
Warnings (an input whose header claims another length than it holds, input
samples that are NaN or infinite, which are rendered as silence) are lines on
stderr starting with "velloran-render: warning:"; the run goes on.

examples
  velloran-render                                   demo -> velloran-demo.wav
  velloran-render -o demo.wav --picture demo.png    demo and its picture
  velloran-render vocal.wav                         -> vocal-velloran.wav
  velloran-render --program room drums.flac room.wav
  velloran-render --set length=2s --set wet=60% --set curve4=Shimmer in.wav out.wav
  velloran-render --set lowpass=4k --seed 7 --float in.aiff out.wav
  velloran-render --preset mine.txt --impulse mine-ir.wav --no-tail in.wav out.wav
  velloran-render --state project.chunk --program 3 in.wav out.wav
  for f in takes/*.wav; do velloran-render -q --program hall "$f" "wet/$(basename "$f")"; done
)help";
}
