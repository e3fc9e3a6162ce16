/*
 * Checks a curve's text form in both directions: a point count, then x, y and tension for each
 * point, split by a delimiter. The curve constructor parses and throws on bad input, tostring
 * writes, and isvalidcurvestring judges characters without building a curve. Tables pin exact
 * results, then the default curves and seeded random texts go through the same constructor.
 */
#include "source/curves/curve.h"
#include "source/curves/curveparams.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Folds success and failure into one string, so a table row can also pin which check refused the
// text.
std::string parseerror (const char* text)
{
    try
    {
        curve c (text, ',');
        return "ok";
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
}
} // namespace

TEST (CurveText, ParserAcceptsAndRejects)
{
    struct row
    {
        const char* text;
        const char* expected;
    };
    // The count rules the rest. 2.9 is cut to 2, fields past the last counted point are ignored,
    // and too few fields end as a failed number. Two points may share an x, but 0.6 followed by
    // 0.4 is refused. 2147483648 is one more than a 32-bit int holds.
    const row rows[] = {
        { "2,0,0,0.5,1,0,0.5,", "ok" },
        { "2,0,0,0.5,1,0,0.5", "ok" },
        { "  2,0,0,0.5,1,0,0.5,  ", "ok" },
        { "1,0,0,0.5,", "Invalid point data" },
        { "2,0,0,0.5,", "stof" },
        { "2,0.1,0,0.5,1,0,0.5,", "Invalid point data" },
        { "2,0,0,0.5,0.9,0,0.5,", "Invalid point data" },
        { "4,0,0,0.5,0.6,0,0.5,0.4,0,0.5,1,0,0.5,", "Invalid point data" },
        { "3,0,0,0.5,0,1,0.5,1,0,0.5,", "ok" },
        { "2.9,0,0,0.5,1,0,0.5,", "ok" },
        // A field is one whole number or it is damaged: nothing after or
        // inside it is dropped.
        { "3abc,0,0,0.5,0.5,1,0.5,1,0,0.5,", "stof" },
        { "2,0,0.5#,0.5,1,0,0.5,", "stof" },
        { "2,0,0,0.5,1,0.0994x,0.5,", "stof" },
        { "2,0, 0,0.5,1,0,0.5,", "stof" },
        { "2,0,0 ,0.5,1,0,0.5,", "stof" },
        { "2,0,0.5.1,0.5,1,0,0.5,", "stof" },
        { "2,0,0,0.5,1,0,5e,", "stof" },
        { "2,0,0x0,0.5,1,0,0.5,", "stof" },
        { "2,0,0,.5,1,0,0.5e0,", "ok" },
        { "2,0,0,0.5,1,0,0.5,7,7,7,", "ok" },
        { "2,0,1.5,0.5,1,0,0.5,", "Invalid point data" },
        { "2,0,0,-0.1,1,0,0.5,", "Invalid point data" },
        { "2,0,x,0.5,1,0,0.5,", "stof" },
        { "2,0,1e50,0.5,1,0,0.5,", "stof" },
        { "2,0,nan,0.5,1,0,0.5,", "stof" },
        { "2,0,inf,0.5,1,0,0.5,", "stof" },
        { "2,0,0,infinity,1,0,0.5,", "stof" },
        { "nan,0,0,0.5,1,0,0.5,", "stof" },
        { "", "stof" },
        { "2147483648,0,0,0.5,1,0,0.5,", "stof" },
        { "1e30,0,0,0.5,1,0,0.5,", "stof" },
        { "-1e30,0,0,0.5,1,0,0.5,", "Invalid point data" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (parseerror (r.text), r.expected) << r.text;
}

TEST (CurveText, WriterPrintsSixSignificantDigits)
{
    curve c ("3,0,0,0.2,0.1404931,0.00003,0.7,1,1,0.5,", ',');
    EXPECT_EQ (c.tostring (','), "3,0,0,0.2,0.140493,3e-05,0.7,1,1,0.5,");
    EXPECT_EQ (c.tostring ('\n'), "3\n0\n0\n0.2\n0.140493\n3e-05\n0.7\n1\n1\n0.5\n");
    // The exponent in 3e-05 fails the character check although the parser reads it, so written
    // text need not pass this check.
    EXPECT_FALSE (curve::isvalidcurvestring (c.tostring (','), ','));

    // The enabled flag is not part of the text: a point switched off comes back switched on.
    c.points[1].enabled = false;
    const curve again (c.tostring (','), ',');
    EXPECT_TRUE (again.points[1].enabled);
    EXPECT_EQ (again.tostring (','), c.tostring (','));
}

TEST (CurveText, CharacterCheck)
{
    // Only characters and delimiters count here: " -,-, " passes without holding a number, while a
    // missing final delimiter, which the parser tolerates, fails.
    EXPECT_TRUE (curve::isvalidcurvestring ("2,0,0,0.5,1,0,0.5,", ','));
    EXPECT_TRUE (curve::isvalidcurvestring (" -,-, ", ','));
    EXPECT_FALSE (curve::isvalidcurvestring (",2,0,0,0.5,1,0,0.5,", ','));
    EXPECT_FALSE (curve::isvalidcurvestring ("2,0,0,0.5,1,0,0.5", ','));
    EXPECT_FALSE (curve::isvalidcurvestring ("   ", ','));
}

TEST (CurveText, DefaultCurvesParseAndRoundTrip)
{
    const auto& list = defaultcurvelist();
    ASSERT_EQ (list.size(), 8u);
    EXPECT_EQ (list[0].name, "None");
    EXPECT_EQ (list[7].name, "Shimmer");
    for (const auto& entry : list)
    {
        const curve c (entry.defaultcurve, ',');
        // Equality is exact, so a default must be spelled as the writer prints it: 0.50 would come
        // back as 0.5.
        EXPECT_EQ (juce::String (c.tostring (',')), entry.defaultcurve);
        EXPECT_TRUE (curve::isvalid (c.points));
    }
}

// Random and mutated texts: the parser either throws or yields a curve that
// keeps every invariant.
TEST (CurveText, FuzzedTextsKeepInvariants)
{
    juce::Random random (1234);
    // The letters can spell nan, inf and exponents, which number parsers may treat specially.
    const juce::String alphabet = "0123456789.,-+eE naif\n";
    int accepted = 0;
    for (int n = 0; n < 20000; ++n)
    {
        juce::String text;
        if (n % 2 == 0)
        {
            // Even n gives n / 2 = 0, 1, 2 and so on, so the eight defaults take turns.
            text = defaultcurvelist()[static_cast<size_t> (n / 2 % 8)].defaultcurve;
            for (int m = random.nextInt (4); m >= 0; --m)
            {
                // One past the last character is allowed: there the new character is appended
                // instead of replacing one.
                const int at = random.nextInt (text.length() + 1);
                text = text.substring (0, at) + alphabet[random.nextInt (alphabet.length())] + text.substring (at + 1);
            }
        }
        else
        {
            for (int m = random.nextInt (40); m > 0; --m)
                text += alphabet[random.nextInt (alphabet.length())];
        }
        try
        {
            const curve c (text, ',');
            EXPECT_TRUE (curve::isvalid (c.points)) << text;
            ++accepted;
        }
        catch (const std::exception&)
        {
        }
    }
    // Without this, a parser that threw on every text would pass.
    EXPECT_GT (accepted, 0);
}
