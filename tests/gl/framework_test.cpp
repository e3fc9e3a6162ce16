// The GUI framework's registries, frame buffers and fonts on a real context.
#include "source/editor/handmedown.h"
#include "source/editor/smallfont.h"
#include "tests/gl/glwindow.h"

#include <BinaryData.h>

using namespace juce::gl;

// Both textures and a shader are registered, then released in two ways: one by remove_texture, the
// rest by draw_close. The GL names are copied out first because a released juce::OpenGLTexture
// reports ID 0, after which only the saved number can still be put to glIsTexture. Those queries
// need the current context, so they run inside window.run.
TEST (GuiFramework, RegistriesReleaseEverythingAtClose)
{
    GL_TEST_OR_SKIP();
    glwindow window (32, 32);
    ASSERT_TRUE (window.live());
    juce::OpenGLTexture a, b;
    GLuint programid = 0, atexture = 0;
    window.run ([&]
    {
        window.add_texture (a, BinaryData::none_png, BinaryData::none_pngSize, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        window.add_texture (a, BinaryData::none_png, BinaryData::none_pngSize, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        window.add_texture (b, BinaryData::hands_png, BinaryData::hands_pngSize, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        atexture = a.getTextureID();
        // Only the program's number is kept. The pointer that add_shader returns is dropped here,
        // so no reference held by the test can keep the program alive past draw_close.
        programid = window.add_shader (cool_font::defaultvertexshader, cool_font::defaultfragmentshader)->getProgramID();
    });
    // Duplicates are stored, not merged: two entries for a and one for b.
    ASSERT_EQ (window.textures.size(), 3u);
    EXPECT_EQ (b.getWidth(), 2048);

    // Registered twice, removed once: both entries go, the texture is deleted.
    bool deleted = false;
    window.run ([&]
    {
        window.remove_texture (a);
        deleted = ! glIsTexture (atexture);
    });
    EXPECT_EQ (window.textures.size(), 1u);
    EXPECT_TRUE (deleted);
    EXPECT_EQ (a.getTextureID(), 0u);

    bool programgone = false;
    window.run ([&]
    {
        // draw_close runs here by hand and again from openGLContextClosing when the window is
        // destroyed, so a second call must find nothing left to release.
        window.draw_close();
        programgone = ! glIsProgram (programid);
    });
    EXPECT_EQ (b.getTextureID(), 0u);
    EXPECT_EQ (b.getWidth(), 0);
    EXPECT_TRUE (programgone);
    EXPECT_EQ (window.arraybuffer, 0u);
}

// Sets up a logical panel of 368 x 334 and steps it through three frames: the first picks a scale,
// the second keeps it, the third changes it. Frame buffer IDs are compared between frames to tell
// a buffer that was kept from one that was rebuilt.
TEST (GuiFramework, OnlyScaledBuffersFollowDpi)
{
    GL_TEST_OR_SKIP();
    glwindow window (32, 32);
    ASSERT_TRUE (window.live());
    juce::OpenGLFrameBuffer scaled, fixed;
    window.width = 368;
    window.height = 334;
    window.add_frame_buffer (scaled, 368, 334, true, true, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    window.add_frame_buffer (fixed, 64, 32, false, false, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    // A fixed area makes the list of scales independent of the display the test runs on. The
    // largest scale, 3, needs 1104 x 1002, which fits.
    window.userarea = [] { return juce::Rectangle<int> (1920, 1080); };
    struct ids
    {
        GLuint scaled, fixed;
    };
    auto framebegin = [&]
    {
        ids result {};
        window.run ([&]
        {
            // The scale takes effect in draw_begin, so the IDs are read after it, in the same job.
            window.draw_begin();
            result = { scaled.getFrameBufferID(), fixed.getFrameBufferID() };
        });
        return result;
    };
    const auto first = framebegin();
    // A 1920 x 1080 display at rendering scale 1: 1 .. 3, the stored default 1.5 chosen.
    EXPECT_EQ (window.scalelist, (std::vector<float> { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f }));
    EXPECT_EQ (window.scaleindex, 2);
    EXPECT_FLOAT_EQ (window.dpi, 1.5f);
    // 368 * 1.5 = 552 and 334 * 1.5 = 501, while the fixed buffer stays at 64.
    EXPECT_EQ (scaled.getWidth(), 552);
    EXPECT_EQ (scaled.getHeight(), 501);
    EXPECT_EQ (fixed.getWidth(), 64);

    const auto same = framebegin();
    EXPECT_EQ (same.scaled, first.scaled);
    EXPECT_EQ (same.fixed, first.fixed);

    // Index 4 of the list is 2.0, so the next draw_begin should give 736 x 668.
    window.scaleindex = 4;
    const auto rescaled = framebegin();
    EXPECT_FLOAT_EQ (window.dpi, 2.0f);
    EXPECT_EQ (scaled.getWidth(), 736);
    EXPECT_EQ (scaled.getHeight(), 668);
    EXPECT_EQ (rescaled.fixed, first.fixed) << "the fixed-size buffer is kept";
    EXPECT_EQ (fixed.getWidth(), 64);
    // The frame buffers are declared after the window and so are destroyed before it; draw_close
    // runs while both still exist.
    window.run ([&] { window.draw_close(); });
}

TEST (GuiFramework, FontsDrawNothingForAnEmptyStringAndRevealTheReadout)
{
    GL_TEST_OR_SKIP();
    // The fonts outlive the window, whose closing context releases them.
    smallfont small;
    handmedown readout;
    glwindow window (368, 334);
    ASSERT_TRUE (window.live());
    const float white[4] { 1, 1, 1, 1 }, clear[4] { 1, 1, 1, 0 };
    // The readout "1.58s" at the panel's length label, scale 1, revealed up to letter `last`.
    auto reveal = [&] (float last, float first, const juce::String& text)
    {
        juce::Image image;
        window.run ([&]
        {
            window.add_font (readout);
            readout.dpi = 1.0f;
            readout.time[0] = last;
            readout.time[1] = first;
            image = drawoffscreen (window, 368, 334, [&]
            {
                glBindBuffer (GL_ARRAY_BUFFER, window.arraybuffer);
                glBufferData (GL_ARRAY_BUFFER, sizeof (window.square), window.square, GL_DYNAMIC_DRAW);
                readout.draw_string (white, clear, text, 0, 0.1f, 0.5f, 0.0f, 0.5f);
            });
        });
        return image;
    };
    // Returns the leftmost and rightmost columns holding a pixel with alpha above 0.1, or (-1, -1)
    // for a blank image. The break leaves only the inner loop: one such pixel settles a column.
    auto inkcolumns = [] (const juce::Image& image)
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (pixel (image, x, y).a > 0.1f)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair (first, last);
    };
    const auto hidden = reveal (-1.0f, -1.0f, "1.58s");
    EXPECT_EQ (inkcolumns (hidden).first, -1) << saveimage (hidden, testname()).getFullPathName();
    // The text has five letters, numbered from 0, so a last letter of 4 reveals all of them and 2
    // reveals "1.5".
    const auto all = reveal (4.0f, 0.0f, "1.58s");
    const auto three = reveal (2.0f, 0.0f, "1.58s");
    const auto fullink = inkcolumns (all), threeink = inkcolumns (three);
    ASSERT_GE (fullink.first, 0) << saveimage (all, testname() + "-all").getFullPathName();
    ASSERT_GE (threeink.first, 0);
    EXPECT_LT (threeink.second, fullink.second) << "the last two letters are not revealed";
    EXPECT_LE (std::abs (threeink.first - fullink.first), 2) << "the first letter is";

    // An empty string draws nothing and leaves the quad attribute disabled.
    GLint enabled = 1;
    // The flag starts at 1, so the 0 expected below can only have come from the GL query.
    const auto empty = [&]
    {
        juce::Image image;
        window.run ([&]
        {
            window.add_font (small);
            small.dpi = 1.0f;
            image = drawoffscreen (window, 64, 64, [&]
            {
                glBindBuffer (GL_ARRAY_BUFFER, window.arraybuffer);
                small.draw_string (white, clear, "", 0, 0.5f, 0.5f, 0.0f, 0.0f);
                // The attribute is queried straight after draw_string, in the same job, before
                // other drawing can change its state.
                const GLint location = glGetAttribLocation (small.program->getProgramID(), "aPos");
                glGetVertexAttribiv (static_cast<GLuint> (location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            });
        });
        return image;
    }();
    EXPECT_EQ (inkcolumns (empty).first, -1);
    EXPECT_EQ (enabled, 0);
    window.run ([&] { window.draw_close(); });
}
