// The panel programs compute what they should, on a real GL 3.2 core context.
#include "framework/glwarning.h"
#include "source/editor/panelshaders.h"
#include "tests/gl/glwindow.h"

#include <BinaryData.h>

using namespace juce::gl;

namespace
{
// One and a half steps of an 8-bit channel: a result may be off by one level through rounding, but
// not by two.
constexpr float tolerance = 1.5f / 255.0f;

std::shared_ptr<juce::OpenGLShaderProgram> compile (glwindow& window, const shadersource& source)
{
    return window.add_shader (source.vertex, source.fragment);
}

// A texture holding one solid colour.
void solidtexture (juce::OpenGLTexture& texture, juce::Colour colour)
{
    // The false leaves the new pixels unset; clear then writes all of them.
    juce::Image image (juce::Image::ARGB, 4, 4, false);
    image.clear (image.getBounds(), colour);
    texture.loadImage (image);
}

// A texture of the artwork for one draw, bound to texture unit `unit`.
struct artworktexture
{
    const char* data;
    int size;
    int unit;
};

// Compiles `source` and draws one quad with it into a `width` x `height`
// image off screen: `textures` loaded (linear, clamped to the edge) and bound
// to their units, and `uniforms` set, first.
juce::Image drawquad (glwindow& window, const shadersource& source, int width, int height,
                      const std::vector<artworktexture>& textures,
                      const std::function<void (juce::OpenGLShaderProgram&)>& uniforms)
{
    // Everything happens in one job on the render thread, and the image is carried out by
    // reference. Each call compiles the program and loads the textures afresh, so no uniform or
    // binding is left over from an earlier draw of the same test.
    juce::Image image;
    window.run ([&]
    {
        auto program = compile (window, source);
        // Held by pointer so that a texture's address stays the same while the vector grows:
        // add_texture is given a reference to it, and remove_texture must be given the same
        // object.
        std::vector<std::unique_ptr<juce::OpenGLTexture>> loaded;
        for (const auto& t : textures)
        {
            loaded.push_back (std::make_unique<juce::OpenGLTexture>());
            window.add_texture (*loaded.back(), t.data, t.size, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        }
        image = drawoffscreen (window, width, height, [&]
        {
            // A uniform is written to the program in use, so use() has to come before the uniforms
            // callback.
            program->use();
            for (size_t i = 0; i < textures.size(); ++i)
            {
                // bind acts on the active unit, so the unit is chosen first. loaded[i] belongs to
                // textures[i], because both are filled in the same order.
                glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + textures[i].unit));
                loaded[i]->bind();
            }
            uniforms (*program);
            window.drawquad (*program);
        });
        // The textures are taken out of the window's registry before the vector destroys them, and
        // while the context is current.
        for (auto& t : loaded)
            window.remove_texture (*t);
    });
    return image;
}

// Compares channel by channel, so one channel out of range fails the pixel. The streamed text, and
// with it saveimage, is evaluated only on failure; passing pixels write no file.
void expectnear (rgba got, rgba want, const juce::Image& image, const char* what)
{
    const bool ok = std::abs (got.r - want.r) <= tolerance && std::abs (got.g - want.g) <= tolerance
                    && std::abs (got.b - want.b) <= tolerance && std::abs (got.a - want.a) <= tolerance;
    EXPECT_TRUE (ok) << what << ": got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want ("
                     << want.r << ", " << want.g << ", " << want.b << ", " << want.a << "); image "
                     << saveimage (image, testname()).getFullPathName();
}
} // namespace

// Draws one disc that fills the whole 64 x 64 image, with its centre at (32, 32) and a radius of
// 32, at three fill values. Single pixels at known distances from the centre then show the colour
// split and the width of both edges.
TEST (PanelShaders, CircleFillsAndOnePixelEdges)
{
    GL_TEST_OR_SKIP();
    glwindow window (64, 64);
    ASSERT_TRUE (window.live());
    auto draw = [&] (float fill)
    {
        return drawquad (window, panelshaders::circle, 64, 64, {},
                         [&] (juce::OpenGLShaderProgram& program)
                         {
                             // The unit quad, scaled by 2 and moved by -1, covers clip space from
                             // -1 to 1. With size equal to the image width, one unit of the
                             // shader's pixel distance is one image pixel.
                             program.setUniform ("knobpos", -1.0f, -1.0f);
                             program.setUniform ("knobscale", 2.0f, 2.0f);
                             program.setUniform ("size", 64.0f); // diameter in device pixels
                             program.setUniform ("fill", fill);
                             program.setUniform ("colin", 1.0f, 0.0f, 0.0f);
                             program.setUniform ("colout", 0.0f, 0.0f, 1.0f);
                         });
    };
    const auto empty = draw (0.0f), full = draw (1.0f), ring = draw (0.5f);
    expectnear (pixel (empty, 44, 32), { 0, 0, 1, 1 }, empty, "fill 0 is all colout (beyond the centre pixel)");
    expectnear (pixel (full, 40, 40), { 1, 0, 0, 1 }, full, "fill 1 is all colin");
    // Radius r in pixels: alpha = clamp (32 - r), inner blend = clamp (r - 16).
    expectnear (pixel (ring, 32 + 10, 31), { 1, 0, 0, 1 }, ring, "inside the fill");
    // Distances are taken from pixel centres: column 52 lies at 52.5, so r is about 20.5. Then
    // alpha = clamp (32 - 20.5) = 1 and the blend is clamp (20.5 - 16) = 1, fully colout. Column
    // 42 gives r = 10.5 and a blend of 0, fully colin.
    expectnear (pixel (ring, 32 + 20, 31), { 0, 0, 1, 1 }, ring, "the ring");
    expectnear (pixel (ring, 62, 31), { 0, 0, 1, 1 }, ring, "the last opaque pixel (r = 30.5)");
    // Column 63 has its centre at 63.5, so alpha = 32 - 31.5 = 0.5.
    EXPECT_NEAR (pixel (ring, 63, 31).a, 0.5f, 0.02f) << "the rim pixel (r = 31.5) is half covered";
    EXPECT_EQ (pixel (ring, 0, 0).a, 0.0f) << "the corner is outside the disc";
    // The inner edge is one pixel wide too: r = 15.5 and 16.5 straddle it.
    const auto inner = pixel (ring, 32 + 16, 31);
    // Here r = 16.5, so the blend is 16.5 - 16 = 0.5 and red and blue each get half.
    EXPECT_NEAR (inner.r, 0.5f, 0.02f);
    EXPECT_NEAR (inner.b, 0.5f, 0.02f);
}

// Each colour code is drawn twice. With a black overlay the palette colour must come out within
// the tolerance; with the real overlay artwork each channel only has to lie between that colour
// and the brightest result the blend allows.
TEST (PanelShaders, PostTurnsTheChannelCodeIntoThePalette)
{
    GL_TEST_OR_SKIP();
    glwindow window (32, 32);
    ASSERT_TRUE (window.live());
    struct row
    {
        juce::Colour code;
        rgba palette;
        const char* what;
    };
    const row rows[] = {
        { juce::Colour (0, 0, 0), { 252 / 255.f, 252 / 255.f, 249 / 255.f, 1 }, "all 0 is paper white" },
        { juce::Colour (255, 0, 0), { 40 / 255.f, 37 / 255.f, 35 / 255.f, 1 }, "red is dark ink" },
        { juce::Colour (0, 0, 255), { 195 / 255.f, 198 / 255.f, 198 / 255.f, 1 }, "blue is gray" },
        { juce::Colour (0, 255, 0), { 252 / 255.f, 252 / 255.f, 249 / 255.f, 1 }, "green is paper white" },
        { juce::Colour (255, 255, 0), { 252 / 255.f, 252 / 255.f, 249 / 255.f, 1 }, "red and green is paper white" },
    };
    for (const auto& r : rows)
    {
        for (const bool withoverlay : { false, true })
        {
            juce::Image image;
            window.run ([&]
            {
                auto program = compile (window, panelshaders::post);
                juce::OpenGLTexture buffer, overlay;
                // One colour everywhere makes the buffer's contribution the same wherever the
                // shader samples it, so the offsets set below cannot change the expected colour.
                solidtexture (buffer, r.code);
                if (withoverlay)
                    overlay.loadImage (juce::ImageCache::getFromMemory (BinaryData::overlay_png, BinaryData::overlay_pngSize));
                else
                    solidtexture (overlay, juce::Colours::black);
                image = drawoffscreen (window, 32, 32, [&]
                {
                    program->use();
                    glActiveTexture (GL_TEXTURE0);
                    buffer.bind();
                    glActiveTexture (GL_TEXTURE1);
                    overlay.bind();
                    program->setUniform ("buffertex", 0);
                    program->setUniform ("overlaytex", 1);
                    program->setUniform ("overlaypos", 368.0f / 600.0f, 334.0f / 600.0f, 0.2f, 0.3f);
                    program->setUniform ("overlayorientation", 1.0f);
                    program->setUniform ("unalignedoffset", 0.3f, 0.6f);
                    program->setUniform ("unalignedspeed", 0.5f, 0.5f);
                    program->setUniform ("unalignedamount", 0.5f, 0.5f);
                    program->setUniform ("chromatic", 0.001f);
                    window.drawquad (*program);
                });
                // These two textures were loaded directly and not through add_texture, so the
                // window's registry does not know them; they are released here while the context
                // is current.
                buffer.release();
                overlay.release();
            });
            // A step of 7 samples 0, 7, 14, 21 and 28 on each axis, 25 pixels spread over the
            // image.
            for (int y = 0; y < 32; y += 7)
                for (int x = 0; x < 32; x += 7)
                {
                    const auto p = pixel (image, x, y);
                    // A screen blend with black leaves the base unchanged, so this case is an
                    // equality check.
                    if (! withoverlay)
                    {
                        expectnear (p, r.palette, image, r.what);
                        continue;
                    }
                    // The overlay lightens by a screen blend of at most 18 %.
                    for (auto [got, base] : { std::pair (p.r, r.palette.r), std::pair (p.g, r.palette.g), std::pair (p.b, r.palette.b) })
                    {
                        // A screen blend gives 1 - (1 - base) * (1 - s), which is never below
                        // base. With s at most 0.18 the upper bound is 1 - (1 - base) * 0.82: for
                        // the dark ink's red, 40 / 255 = 0.157, that is about 0.309.
                        EXPECT_GE (got, base - tolerance) << r.what;
                        EXPECT_LE (got, 1.0f - (1.0f - base) * 0.82f + tolerance) << r.what;
                    }
                }
        }
    }
}

// Renders the artwork once with nothing hidden or moved and compares each further draw with it by
// area. The arguments of draw are the only inputs that vary; all other uniforms stay fixed, so a
// difference comes from the hidden squares, the chosen pieces or their offset.
TEST (PanelShaders, BaseHidesSeedSquaresAndMovesOnlyChosenPieces)
{
    GL_TEST_OR_SKIP();
    glwindow window (64, 64);
    ASSERT_TRUE (window.live());
    // The base pass over the whole artwork at its own size (two texels per unit).
    auto draw = [&] (juce::Point<float> hidden, std::array<float, 4> ids, float offsetx)
    {
        return drawquad (window, panelshaders::base, 736, 668,
                         { { BinaryData::base_en_png, BinaryData::base_en_pngSize, 0 },
                           { BinaryData::disp_png, BinaryData::disp_pngSize, 2 } },
                         [&] (juce::OpenGLShaderProgram& program)
                         {
                             program.setUniform ("basetex", 0);
                             // Both face samplers read unit 0, where the English artwork is bound,
                             // so each sampler has a valid texture.
                             program.setUniform ("basetexjp", 0);
                             program.setUniform ("disptex", 2);
                             program.setUniform ("isjp", 0.0f);
                             program.setUniform ("shineprog", -1.0f);
                             program.setUniform ("dpi", 1.0f);
                             program.setUniform ("hidecube", hidden.x, hidden.y);
                             program.setUniform ("randomid", ids[0], ids[1], ids[2], ids[3]);
                             // All four slots get the same offset; the ids decide which of them
                             // act on a piece.
                             program.setUniform ("randomx", offsetx, offsetx, offsetx, offsetx);
                             program.setUniform ("randomy", 0.0f, 0.0f, 0.0f, 0.0f);
                             program.setUniform ("randomblend", 0.0f, 0.0f, 0.0f, 0.0f);
                         });
    };
    auto ink = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Sums the red channel, which is the one the post pass turns into dark ink.
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += pixel (image, x, y).r;
        return sum;
    };
    auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // Counts pixels that differ at all, with no tolerance. That works because the compared
        // draws run the same program over the same artwork, so an untouched piece gives identical
        // values.
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };
    // The areas are in image pixels. letters spans columns 14 to 337 and seedgrid starts at column
    // 338, so the two do not overlap and a change in one is not counted in the other.
    const juce::Rectangle<int> all (0, 0, 736, 668), seedgrid (338, 14, 96, 96), letters (14, 12, 324, 98);
    const auto plain = draw ({ -1.0f, -1.0f }, { -1, -1, -1, -1 }, 0.0f);
    // The editor's initial glitch state (ids 0, offsets 0) leaves every piece in place.
    const auto initial = draw ({ -1.0f, -1.0f }, { 0, 0, 0, 0 }, 0.0f);
    EXPECT_EQ (differing (initial, plain, all), 0) << saveimage (initial, testname()).getFullPathName();
    // Makes sure that the seed grid has ink to lose before the comparison that follows.
    ASSERT_GT (ink (plain, seedgrid), 100.0);
    // Hiding two seed squares takes their ink away and nothing else.
    const auto hidden = draw ({ 11.0f, 19.0f }, { -1, -1, -1, -1 }, 0.0f);
    // The two hidden squares must take away more than 5 % of the grid's ink, while the sum over
    // the letters has to stay exactly the same.
    EXPECT_LT (ink (hidden, seedgrid), ink (plain, seedgrid) * 0.95);
    EXPECT_EQ (ink (hidden, letters), ink (plain, letters));
    // A chosen letter piece moves, and only it.
    const auto moved = draw ({ -1.0f, -1.0f }, { 5, -1, -1, -1 }, 3.0f);
    EXPECT_GT (differing (moved, plain, letters), 100);
    // The whole image includes the letters area, so equal counts mean that no pixel outside it
    // changed.
    EXPECT_EQ (differing (moved, plain, all), differing (moved, plain, letters));
}

// Draws the same label with a real index and with -1 and compares how much of the image is
// covered. The target starts out transparent, so whatever alpha is found was drawn by the program.
TEST (PanelShaders, LabelWithIndexMinusOneShowsNoText)
{
    GL_TEST_OR_SKIP();
    glwindow window (64, 64);
    ASSERT_TRUE (window.live());
    auto draw = [&] (float index)
    {
        return drawquad (window, panelshaders::label, 40, 200, { { BinaryData::curvelabels_png, BinaryData::curvelabels_pngSize, 0 } },
                         [&] (juce::OpenGLShaderProgram& program)
                         {
                             program.setUniform ("tex", 0);
                             program.setUniform ("pos", 0.0f, 0.0f, 1.0f, 1.0f);
                             // The height of the image over its width, 200 / 40.
                             program.setUniform ("ratio", 5.0f);
                             program.setUniform ("uvoffset", 0.0f, 0.0f, 0.0f);
                             program.setUniform ("isjp", 0.0f);
                             program.setUniform ("dpi", 1.0f);
                             program.setUniform ("select", 0.0f);
                             program.setUniform ("index", index);
                         });
    };
    // Adds up alpha, so the result is an area in pixels: an opaque pixel counts 1 and a half
    // covered one 0.5.
    auto coverage = [] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += pixel (image, x, y).a;
        return sum;
    };
    EXPECT_GT (coverage (draw (3.0f)), 50.0) << "the Low Pass label has text";
    // Compared with exactly 0: even one faintly covered pixel would fail.
    EXPECT_EQ (coverage (draw (-1.0f)), 0.0);
}

// Collects warning titles through a replaceable sink. The panel's own programs must add none; then
// two deliberately broken programs must add three in a fixed order.
TEST (PanelShaders, EveryProgramCompilesAndABrokenOneWarnsOncePerStage)
{
    GL_TEST_OR_SKIP();
    glwindow window (32, 32);
    ASSERT_TRUE (window.live());
    std::vector<juce::String> titles;
    std::mutex guard;
    // The sink refers to locals of this test, so it has to be removed before they go out of scope.
    // The lock covers titles because the sink is called from wherever the warning is raised, while
    // the shaders compile on the render thread.
    setshaderwarningsink ([&] (const juce::String& title, const juce::String& message)
    {
        const std::lock_guard<std::mutex> lock (guard);
        titles.push_back (title);
        EXPECT_TRUE (message.contains ("Please mail me this info")) << message;
    });
    window.run ([&]
    {
        for (const auto* s : { &panelshaders::base, &panelshaders::none, &panelshaders::label, &panelshaders::line,
                               &panelshaders::circle, &panelshaders::panel, &panelshaders::sprite, &panelshaders::post })
            compile (window, *s);
    });
    // titles.front() is evaluated only when the expectation fails, that is, when there is an
    // element to show.
    EXPECT_TRUE (titles.empty()) << titles.front();

    std::shared_ptr<juce::OpenGLShaderProgram> brokenfragment, brokenboth;
    window.run ([&]
    {
        // The first program has a valid vertex stage and adds one warning. The second is broken in
        // both stages and adds two, the vertex stage first: 1 + 2 = 3 titles.
        brokenfragment = window.add_shader (panelshaders::circle.vertex, "#version 150 core\nvoid main() { oops }");
        brokenboth = window.add_shader ("#version 150 core\nnope", "#version 150 core\nvoid main() { oops }");
    });
    setshaderwarningsink (nullptr);
    // A program that fails to compile still comes back as an object, not as a null pointer.
    EXPECT_NE (brokenfragment, nullptr);
    EXPECT_NE (brokenboth, nullptr);
    // Stops the test on a wrong count, so the three indexed reads below stay within the vector.
    ASSERT_EQ (titles.size(), 3u);
    EXPECT_EQ (titles[0], "Fragment shader error");
    EXPECT_EQ (titles[1], "Vertex shader error");
    EXPECT_EQ (titles[2], "Fragment shader error");
}
