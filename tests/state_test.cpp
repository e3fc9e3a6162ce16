#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
juce::MemoryBlock save (VelloranAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

juce::String lastline (VelloranAudioProcessor& p) { return p.getdebugtext().fromLastOccurrenceOf ("\n", false, false); }
} // namespace

TEST (State, FreshChunkLayoutAndExactRoundTrip)
{
    VelloranAudioProcessor p;
    p.changeProgramName (4, juce::String::fromUTF8 ("\xe6\x98\xa5\xe3\x81\xae\xe9\x9f\xbf"));
    p.changeProgramName (5, "two\nlines");
    const auto chunk = save (p);
    const juce::String text (static_cast<const char*> (chunk.getData()), chunk.getSize() - 1);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[chunk.getSize() - 1], 0);
    EXPECT_TRUE (text.startsWith ("0\n0\n0\nhall\n" + juce::String (p.program (0).seed.load())
                                  + "\n1\n0.57\n0.5\n0.53\n0\n0.55\n0.65\n1\n3\n5\n7\n0\n0.3\n1\n0.14\n12\n3\n0\n0\n0.2\n0.07\n1\n0.7\n1\n0\n0.5\n2\n"));

    VelloranAudioProcessor q;
    q.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (save (q), chunk);
    EXPECT_EQ (q.getProgramName (4), p.getProgramName (4));
    EXPECT_EQ (q.getProgramName (5), "two lines");
    EXPECT_TRUE (q.getdebugtext().isEmpty());

    // Without the trailing zero it loads the same.
    VelloranAudioProcessor r;
    r.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()) - 1);
    EXPECT_EQ (save (r), chunk);
}

TEST (State, CurrentSlotAndSelectionAreRestoredAndApplied)
{
    VelloranAudioProcessor p;
    p.setCurrentProgram (7);
    p.selectcurveslot (3);
    const auto chunk = save (p);
    VelloranAudioProcessor q;
    const int requestsbefore = q.impulses().requests.load();
    q.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (q.getCurrentProgram(), 7);
    EXPECT_EQ (q.selectedcurveslot(), 3);
    EXPECT_NEAR (testsupport::plainvalue (q, "dry"), 0.84f, 1e-6);
    EXPECT_NEAR (q.livestate().values[paramindex::dry], 0.84f, 1e-6); // smoothed value jumps
    EXPECT_EQ (q.livestate().seed.load(), 1707575061535);
    EXPECT_GT (q.impulses().requests.load(), requestsbefore);
    EXPECT_TRUE (q.curvereloadpending());
}

// A program chunk (a host's preset) holds the current program alone and,
// loaded by either entry, replaces the receiving instance's current program:
// its number, the other programs and the editor's selection stay.
TEST (State, AProgramChunkReplacesTheCurrentProgramOnly)
{
    VelloranAudioProcessor p;
    p.setCurrentProgram (2);
    testsupport::setplain (p, "wet", 0.25f);
    const auto& gated = p.program (2);
    juce::MemoryBlock program;
    p.getprogramstate (program);
    const juce::String text (static_cast<const char*> (program.getData()), program.getSize() - 1);
    EXPECT_TRUE (text.startsWith ("program\ngated\n" + juce::String (gated.seed.load()) + "\n1\n0.25\n"));
    EXPECT_FALSE (text.contains ("hall"));

    VelloranAudioProcessor q;
    q.setCurrentProgram (7);
    q.selectcurveslot (2);
    const auto others = q.get_preset (0, ',');
    q.setStateInformation (program.getData(), static_cast<int> (program.getSize()));
    EXPECT_EQ (q.getCurrentProgram(), 7);
    EXPECT_EQ (q.selectedcurveslot(), 2);
    EXPECT_EQ (q.getProgramName (7), "gated");
    EXPECT_EQ (q.get_preset (7, ','), p.get_preset (2, ','));
    EXPECT_EQ (q.get_preset (0, ','), others);
    EXPECT_NEAR (testsupport::plainvalue (q, "wet"), 0.25f, 1e-6);
    EXPECT_EQ (q.livestate().seed.load(), gated.seed.load());

    // A full chunk loaded for its current program gives the same.
    juce::MemoryBlock full;
    p.getStateInformation (full);
    VelloranAudioProcessor r;
    r.setCurrentProgram (7);
    ASSERT_TRUE (r.loadstate (full.getData(), static_cast<int> (full.getSize()), true));
    EXPECT_EQ (r.getCurrentProgram(), 7);
    EXPECT_EQ (r.get_preset (7, ','), p.get_preset (2, ','));

    // A program chunk without its program is refused.
    const juce::String bare ("program\n");
    EXPECT_FALSE (r.loadstate (bare.toRawUTF8(), bare.length()));
    EXPECT_EQ (r.get_preset (7, ','), p.get_preset (2, ','));
}

TEST (State, CutChunkIsRefusedAndChangesNothing)
{
    VelloranAudioProcessor p;
    for (int k = 0; k < 18; ++k)
        p.changeProgramName (k, "saved " + juce::String (k));
    p.setCurrentProgram (3);
    const auto chunk = save (p);
    const juce::String text (static_cast<const char*> (chunk.getData()), chunk.getSize() - 1);
    const int slot5 = text.indexOf ("saved 5\n");
    const auto cut = text.substring (0, slot5 + 30); // inside slot 5's values

    VelloranAudioProcessor q;
    q.setCurrentProgram (7);
    const auto before = save (q);
    const int requestsbefore = q.impulses().requests.load();
    EXPECT_FALSE (q.loadstate (cut.toRawUTF8(), static_cast<int> (cut.getNumBytesAsUTF8())));
    EXPECT_TRUE (lastline (q).contains ("Error loading saved data: stof (line ")) << q.getdebugtext();
    EXPECT_TRUE (lastline (q).endsWith ("); the state was refused and nothing changed")) << q.getdebugtext();
    // No program of the chunk was taken over, not even those read before the cut.
    EXPECT_EQ (save (q), before);
    EXPECT_EQ (q.getCurrentProgram(), 7);
    EXPECT_EQ (q.impulses().requests.load(), requestsbefore);
}

TEST (State, DamagedFieldsAreRefusedOrMended)
{
    VelloranAudioProcessor p;
    const auto chunk = save (p);
    juce::StringArray lines;
    lines.addTokens (juce::String (static_cast<const char*> (chunk.getData()), chunk.getSize() - 1), "\n", {});
    auto load = [] (juce::StringArray l)
    {
        auto q = std::make_unique<VelloranAudioProcessor>();
        const auto t = l.joinIntoString ("\n");
        q->setStateInformation (t.toRawUTF8(), static_cast<int> (t.getNumBytesAsUTF8()));
        return q;
    };
    {
        auto l = lines;
        l.set (1, "99");
        l.set (2, "-4");
        auto q = load (l);
        EXPECT_EQ (q->getCurrentProgram(), 17);
        EXPECT_EQ (q->selectedcurveslot(), 0);
    }
    {
        auto l = lines;
        l.set (5, "0.5#"); // slot 0, dry
        auto q = load (l);
        EXPECT_TRUE (lastline (*q).endsWith ("Error loading saved data: stof (line 6); the state was refused and nothing changed"))
            << q->getdebugtext();
    }
    {
        auto l = lines;
        l.set (22, "0.5"); // slot 0, volume curve, first x
        auto q = load (l);
        EXPECT_EQ (q->program (0).curves[0].tostring (','), "3,0,0,0.2,0.07,1,0.7,1,0,0.5,");
        EXPECT_TRUE (lastline (*q).endsWith ("Error loading saved data: Invalid point data in the Volume curve of program 1 (\"hall\"); "
                                             "that curve was reset to its default"))
            << q->getdebugtext();
    }
    {
        auto l = lines;
        l.set (21, "2147483648"); // a huge point count
        auto q = load (l);
        EXPECT_TRUE (lastline (*q).contains ("Error loading saved data: stof (line ")) << q->getdebugtext();
    }
    for (const char* count : { "1e30", "-1e30" })
    {
        auto l = lines;
        l.set (21, count); // beyond the int range: no undefined conversion
        auto q = load (l);
        EXPECT_TRUE (lastline (*q).contains ("Error loading saved data")) << count;
    }
    auto q = load ({});
    EXPECT_TRUE (lastline (*q).endsWith ("Error loading saved data: stoi (line 1); the state was refused and nothing changed"));
}

// Programs are named as hosts and the renderer number them (1 to 18), curves
// as the panel names them (the volume curve is not "None"), and each line says
// what happened.
TEST (State, MessagesNameProgramsAndCurvesAsTheUserSeesThem)
{
    VelloranAudioProcessor p;
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    juce::StringArray lines;
    lines.addTokens (juce::String (static_cast<const char*> (chunk.getData()), chunk.getSize() - 1), "\n", {});
    // The first line of each program's curve `c`: its point count.
    auto curveline = [&lines] (int program, int c)
    {
        int at = 3;
        for (int k = 0; k <= program; ++k)
        {
            at += 2 + 16;
            for (int j = 0; j < 8; ++j)
            {
                if (k == program && j == c)
                    return at;
                at += 1 + 3 * lines[at].getIntValue();
            }
        }
        return -1;
    };
    struct damage
    {
        int program, curve;
        const char* line;
    };
    const damage cases[] = {
        { 0, 0, "Error loading saved data: Invalid point data in the Volume curve of program 1 (\"hall\"); that curve was reset to its default" },
        { 4, 3, "Error loading saved data: Invalid point data in the Low-pass curve of program 5 (\"two sevenths\"); that curve was reset to its default" },
        { 17, 7, "Error loading saved data: Invalid point data in the Shimmer curve of program 18 (\"program 8\"); that curve was reset to its default" },
    };
    for (const auto& c : cases)
    {
        auto l = lines;
        l.set (curveline (c.program, c.curve) + 2, "1.5"); // the first point's y
        const auto text = l.joinIntoString ("\n");
        VelloranAudioProcessor q;
        VelloranAudioProcessor::stateproblems problems;
        EXPECT_TRUE (q.loadstate (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()), false, &problems));
        EXPECT_EQ (lastline (q).fromFirstOccurrenceOf (" ", false, false), c.line);
        ASSERT_EQ (problems.resetcurves.size(), 1);
        EXPECT_TRUE (problems.error.isEmpty());
    }
}

// Every line is written with its line feed: a chunk that lost bytes of its
// last line is told from a whole one and refused. Without only its zero byte
// it is whole; no proper prefix of it loads.
TEST (State, ACutChunkIsToldFromAWholeOne)
{
    VelloranAudioProcessor p;
    p.setCurrentProgram (3);
    const auto chunk = save (p);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const int size = static_cast<int> (chunk.getSize());

    VelloranAudioProcessor q;
    q.setCurrentProgram (7);
    const auto before = save (q);
    for (int length = size - 1; length >= 0; length -= (length > size - 300 ? 1 : 97))
    {
        VelloranAudioProcessor::stateproblems problems;
        const bool loaded = q.loadstate (bytes, length, false, &problems);
        if (length == size - 1)
        {
            EXPECT_TRUE (loaded);
            EXPECT_EQ (save (q), chunk);
            q.setStateInformation (before.getData(), static_cast<int> (before.getSize()));
            continue;
        }
        ASSERT_FALSE (loaded) << "cut to " << length << " of " << size << " bytes";
        ASSERT_EQ (save (q), before) << length;
        if (length >= size - 4) // "0.5\n" lost its line feed, then its digits
        {
            EXPECT_EQ (problems.error, "the state is cut short") << length;
            EXPECT_TRUE (lastline (q).endsWith ("Error loading saved data: the state is cut short (line " + juce::String (problems.line)
                                               + "); the state was refused and nothing changed"));
        }
    }
}

// A current slot outside 0..17 is taken as the nearest program (and saved
// back so); a selection outside 0..4 likewise.
TEST (State, ACurrentSlotOutsideTheProgramsIsClamped)
{
    VelloranAudioProcessor p;
    const auto chunk = save (p);
    const juce::String text (static_cast<const char*> (chunk.getData()), chunk.getSize() - 1);
    const auto rest = text.fromFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("\n", false, false)
                          .fromFirstOccurrenceOf ("\n", false, false);
    struct row
    {
        const char* current;
        const char* selected;
        int program, slot;
    };
    const row rows[] = { { "18", "5", 17, 4 }, { "-1", "-1", 0, 0 }, { "2147483647", "99", 17, 4 }, { "17", "4", 17, 4 } };
    for (const auto& r : rows)
    {
        const auto changed = "0\n" + juce::String (r.current) + "\n" + r.selected + "\n" + rest;
        VelloranAudioProcessor q;
        ASSERT_TRUE (q.loadstate (changed.toRawUTF8(), static_cast<int> (changed.getNumBytesAsUTF8()))) << r.current;
        EXPECT_EQ (q.getCurrentProgram(), r.program) << r.current;
        EXPECT_EQ (q.selectedcurveslot(), r.slot) << r.selected;
        EXPECT_TRUE (juce::String (static_cast<const char*> (save (q).getData()))
                         .startsWith ("0\n" + juce::String (r.program) + "\n" + juce::String (r.slot) + "\n"));
    }
}

// Program names are cut to 256 characters (whole characters, valid UTF-8),
// from a state as from the host; the rest of the state loads.
TEST (State, LongProgramNamesAreCut)
{
    VelloranAudioProcessor p;
    const auto chunk = save (p);
    const std::string text (static_cast<const char*> (chunk.getData()), chunk.getSize());
    const std::string huge (16 << 20, 'n');
    std::string japanese;
    for (int k = 0; k < 300; ++k)
        japanese += "\xe9\x9f\xbf"; // one three-byte character
    for (const auto& name : { huge, japanese })
    {
        auto changed = text;
        const auto at = changed.find ("hall\n");
        changed.replace (at, 4, name);
        VelloranAudioProcessor q;
        ASSERT_TRUE (q.loadstate (changed.data(), static_cast<int> (changed.size())));
        EXPECT_EQ (q.getProgramName (0).length(), 256);
        EXPECT_TRUE (q.getProgramName (0).toStdString() == name.substr (0, name[0] == 'n' ? 256 : 768));
        const auto saved = save (q);
        EXPECT_LT (saved.getSize(), chunk.getSize() + 800);
        EXPECT_TRUE (q.getdebugtext().isEmpty());
    }
    p.changeProgramName (3, juce::String::repeatedString ("x", 1000));
    EXPECT_EQ (p.getProgramName (3).length(), 256);
}

TEST (State, FuzzedChunksNeverBreakInvariants)
{
    VelloranAudioProcessor p;
    const auto chunk = save (p);
    juce::Random random (17);
    for (int n = 0; n < 400; ++n)
    {
        juce::MemoryBlock m (chunk);
        auto* bytes = static_cast<char*> (m.getData());
        size_t size = m.getSize();
        if (n % 4 == 0)
            size = static_cast<size_t> (random.nextInt (static_cast<int> (size)));
        else if (n % 4 == 1)
            for (int k = 0; k < 8; ++k)
                bytes[random.nextInt (static_cast<int> (size))] = static_cast<char> (random.nextInt (256));
        else if (n % 4 == 2)
            for (size_t k = 0; k < size; ++k)
                bytes[k] = static_cast<char> (random.nextInt (256));
        else
            for (int k = 0; k < 8; ++k)
                bytes[random.nextInt (static_cast<int> (size))] = "0123456789\n.-e"[random.nextInt (15)];
        p.setStateInformation (bytes, static_cast<int> (size));
        ASSERT_GE (p.getCurrentProgram(), 0);
        ASSERT_LT (p.getCurrentProgram(), 18);
        ASSERT_GE (p.selectedcurveslot(), 0);
        ASSERT_LE (p.selectedcurveslot(), 4);
        for (int k = 0; k < VelloranAudioProcessor::programcount; ++k)
        {
            const auto& slot = p.program (k);
            ASSERT_EQ (slot.curves.size(), 8u);
            for (const auto& c : slot.curves)
                ASSERT_TRUE (curve::isvalid (c.points));
            for (float v : { slot.values[0].load(), slot.values[15].load() })
                ASSERT_TRUE (std::isfinite (v));
        }
    }
}

TEST (DiagnosticLog, RingOfTwenty)
{
    EXPECT_EQ (debuglog::stamp ("Error loading saved data: stoi", 9, 5, 3), "9:05:03 Error loading saved data: stoi");
    EXPECT_EQ (debuglog::stamp ("x", 23, 10, 59), "23:10:59 x");
    debuglog log;
    EXPECT_TRUE (log.text().isEmpty());
    log.debug ("first");
    EXPECT_EQ (log.text().length() - log.text().removeCharacters ("\n").length(), 19);
    EXPECT_TRUE (log.text().startsWith (juce::String::repeatedString ("\n", 19)));
    EXPECT_TRUE (log.text().endsWith (" first"));
    for (int i = 2; i <= 21; ++i)
        log.debug ("message " + juce::String (i));
    EXPECT_FALSE (log.text().contains ("first"));
    EXPECT_TRUE (log.text().upToFirstOccurrenceOf ("\n", false, false).endsWith (" message 2"));
    EXPECT_TRUE (log.text().endsWith (" message 21"));
}

TEST (CurveEdits, OperateOnTheSelectedCurve)
{
    VelloranAudioProcessor p; // "hall": curve2 = 3 (Low-pass), curve3 = 5
    p.selectcurveslot (2);
    const int requestsbefore = p.impulses().requests.load();
    p.movetension (1, 0.8f);
    EXPECT_FLOAT_EQ (p.program (0).curves[3].points[1].tension, 0.8f);
    EXPECT_GT (p.impulses().requests.load(), requestsbefore);

    testsupport::setplain (p, "curve3", 0.0f);
    p.selectcurveslot (3); // empty slot: the main curve
    EXPECT_EQ (p.selectedcurve(), 0);
    p.deletepoint (1);
    EXPECT_EQ (p.program (0).curves[0].tostring (','), "2,0,0,0.2,1,0,0.5,");

    testsupport::setplain (p, "curve1", 1.0f);
    p.selectcurveslot (1);
    EXPECT_EQ (p.insertpoint (0.5f, 0.25f), 1);
    EXPECT_EQ (p.copycurve(), "3,0,0,0.5,0.5,0.25,0.5,1,0,0.5,");
    EXPECT_EQ (p.insertpoint (1.0f, 0.75f), 3); // after the old last point
    p.movepoint (1, 0.6f, 0.3f);
    EXPECT_EQ (p.copycurve(), "4,0,0,0.5,0.6,0.3,0.5,1,0,0.5,1,0.75,0.5,");

    const int requestsbeforepaste = p.impulses().requests.load();
    p.takecurvereload();
    const auto before = p.copycurve();
    p.pastecurve ("1,0,0,0.5,");
    EXPECT_EQ (p.copycurve(), before);
    EXPECT_GT (p.impulses().requests.load(), requestsbeforepaste);
    EXPECT_TRUE (p.curvereloadpending());
    p.pastecurve ("2,0,1,0.5,1,1,0.5,");
    EXPECT_EQ (p.copycurve(), "2,0,1,0.5,1,1,0.5,");
    p.resetcurve();
    EXPECT_EQ (p.copycurve(), "2,0,0,0.5,1,0,0.5,");

    // An index or value from a stale view cannot break the curve.
    p.movetension (7, 0.3f);
    p.movetension (-1, 0.3f);
    p.deletepoint (0);
    p.deletepoint (1);
    p.deletepoint (9);
    p.movepoint (5, 0.5f, 0.5f);
    p.movepoint (0, 0.5f, 2.0f);
    EXPECT_EQ (p.copycurve(), "2,0,1,0.5,1,0,0.5,") << "only the first point's y moved, held at 1";
    p.insertpoint (0.5f, 0.5f);
    p.movepoint (1, 3.0f, -1.0f);
    EXPECT_EQ (p.copycurve(), "3,0,1,0.5,1,0,0.5,1,0,0.5,");
}

namespace
{
std::string statetext (VelloranAudioProcessor& p)
{
    const auto chunk = save (p);
    return std::string (static_cast<const char*> (chunk.getData()), chunk.getSize());
}

// A fresh instance's state with a few programs edited, so that the values
// and curves are not all the factory's.
std::string realstate()
{
    VelloranAudioProcessor p;
    p.setCurrentProgram (6);
    testsupport::setplain (p, "wet", 0.0994f);
    testsupport::setplain (p, "lowpass", 0.785f);
    p.changeProgramName (0, juce::String::fromUTF8 ("hall \xe6\x98\xa5"));
    p.selectcurveslot (2);
    return statetext (p);
}

std::vector<std::string> splitlines (const std::string& text) { return testsupport::split (text, '\n'); }
using testsupport::isonenumber;
} // namespace

// A value line that a host's NaN reached (an earlier version wrote it as
// "nan"): the state loads, that value alone takes its default, the log says
// which one, and the state saved afterwards holds a number again.
TEST (State, NonFiniteValuesLoadAtTheirDefaultsAndAreLogged)
{
    const auto whole = realstate();
    auto lines = splitlines (whole);
    // Program 1 starts at line 4: name, seed, then the values; program 7 (the
    // current one) after six programs of the same length as program 1 or not,
    // so its lines are found from the saved text of the instance.
    for (const char* bad : { "nan", "-nan", "inf", "-inf", "NAN", "Infinity" })
    {
        SCOPED_TRACE (bad);
        auto l = lines;
        l[5] = bad;  // program 1, Dry (line 6)
        l[11] = bad; // program 1, Vibrato speed (line 12)
        std::string text;
        for (size_t k = 0; k + 1 < l.size(); ++k)
            text += l[k] + "\n";
        text += l.back();
        VelloranAudioProcessor q;
        VelloranAudioProcessor::stateproblems problems;
        ASSERT_TRUE (q.loadstate (text.data(), static_cast<int> (text.size()), false, &problems)) << problems.error;
        ASSERT_EQ (problems.resetvalues.size(), 2);
        EXPECT_EQ (problems.resetvalues[0], juce::String::fromUTF8 ("The Dry value of program 1 (\"hall \xe6\x98\xa5\") was not a number (line 6)"));
        EXPECT_TRUE (q.getdebugtext().contains (juce::String::fromUTF8 ("Error loading saved data: The Vibrato speed value of program 1 (\"hall \xe6\x98\xa5\") was not "
                                                "a number (line 12); that value was set to its default")))
            << q.getdebugtext();
        EXPECT_EQ (q.program (0).values[paramindex::dry].load(), 1.0f);
        EXPECT_EQ (q.program (0).values[paramindex::speed].load(), 0.65f);
        // Everything else of the state is kept.
        auto expected = lines;
        expected[5] = "1";
        expected[11] = "0.65";
        EXPECT_EQ (splitlines (statetext (q)), expected);
    }
}

// A number that is damaged but still starts with digits is refused like a cut
// state, wherever it stands: nothing changes.
TEST (State, NumbersThatAreNotOneWholeNumberAreRefused)
{
    const auto whole = realstate();
    const auto lines = splitlines (whole);
    struct row
    {
        size_t line; // 0-based
        const char* text;
    };
    const row rows[] = {
        { 0, "0x" },        { 1, "6 " },     { 2, "2#" },       { 4, "1707551331622x" }, { 6, "0.5#" },
        { 6, "0.0994x" },   { 6, " 0.57" },  { 6, "0.57\r" },   { 6, "0,57" },           { 6, "0.5.7" },
        { 6, "5e" },        { 6, "0x1p-1" }, { 6, "+-0.57" },   { 21, "3a" },            { 22, "0 " },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::to_string (r.line + 1) + ": " + r.text);
        auto l = lines;
        l[r.line] = r.text;
        std::string text;
        for (size_t k = 0; k + 1 < l.size(); ++k)
            text += l[k] + "\n";
        text += l.back();
        VelloranAudioProcessor q;
        const auto before = statetext (q);
        VelloranAudioProcessor::stateproblems problems;
        EXPECT_FALSE (q.loadstate (text.data(), static_cast<int> (text.size()), false, &problems));
        EXPECT_EQ (problems.line, static_cast<int> (r.line + 1));
        EXPECT_EQ (statetext (q), before);
    }
}

// Every bit of the first programs of a real state flipped in turn: a flip is
// refused with nothing changed, or it loads a state that saves back the same
// lines, but for the flipped one, which then reads as one number before and
// after (a value outside its range is limited to it, another spelling of a
// number is written in the plug-in's own).
TEST (State, ByteFlipsAreRefusedOrLoadExactly)
{
    const auto whole = realstate();
    const auto lines = splitlines (whole);
    VelloranAudioProcessor q;
    ASSERT_TRUE (q.loadstate (whole.data(), static_cast<int> (whole.size())));
    const size_t span = std::min<size_t> (whole.size(), 900);
    int refused = 0, loaded = 0;
    for (size_t at = 0; at < span; ++at)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            auto flipped = whole;
            flipped[at] = static_cast<char> (flipped[at] ^ (1 << bit));
            SCOPED_TRACE ("byte " + std::to_string (at) + " bit " + std::to_string (bit));
            const auto before = statetext (q);
            VelloranAudioProcessor::stateproblems problems;
            if (! q.loadstate (flipped.data(), static_cast<int> (flipped.size()), false, &problems))
            {
                ++refused;
                ASSERT_EQ (statetext (q), before);
                continue;
            }
            ++loaded;
            const auto after = statetext (q);
            // Back to the whole state for the next flip.
            ASSERT_TRUE (q.loadstate (whole.data(), static_cast<int> (whole.size())));
            if (! problems.resetcurves.isEmpty() || ! problems.resetvalues.isEmpty())
                continue; // said what it changed
            const auto in = splitlines (flipped.substr (0, flipped.find ('\0')));
            const auto out = splitlines (after.substr (0, after.size() - 1));
            ASSERT_LE (out.size(), in.size());
            for (size_t k = 0; k < out.size(); ++k)
            {
                if (in[k] == out[k])
                    continue;
                ASSERT_TRUE (isonenumber (in[k]) && isonenumber (out[k])) << "line " << k + 1 << ": \"" << in[k] << "\" saved as \"" << out[k] << "\"";
            }
        }
    }
    EXPECT_GT (refused, 0);
    EXPECT_GT (loaded, 0);
}
