/*
 * Exercises the picture classes against fixture files and files built in memory. TPicture picks a
 * graphic class by file extension or by a class name stored before the data; TGIFImage keeps every
 * frame with its delay, follows an injected clock for animation and composes frames by their
 * disposals; TPngImage keeps its header details and a stretched copy, and can be scaled down or
 * compacted without visible change. Most checks draw a graphic through AssignTo into a bitmap and
 * read one premultiplied pixel back. Failures must raise EInvalidGraphic with the file's name in
 * the message.
 */
#include <gtest/gtest.h>

#include <cairo/cairo.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/gfx/picture.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

std::string Fixture(const std::string& name)
{
    return (test_support::SourceRoot() / "tests/data/gfx" / name).string();
}

// Premultiplied ARGB of the graphic's drawn pixel.
std::uint32_t DrawnPixel(const TGraphic& graphic, int x, int y)
{
    // The graphic fills the bitmap through AssignTo; the pixel's bytes, blue first and alpha last,
    // are packed as 0xAARRGGBB.
    TBitmap target;
    graphic.AssignTo(target);
    const std::uint8_t* p = target.ScanLine(y) + x * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(Pictures, PictureLoadsByExtensionAndRaisesOnChange)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    picture.LoadFromFile(Fixture("photo.jpg"));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 10);
    picture.LoadFromFile(Fixture("anim.gif"));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TGIFImage");
    // At least one change per load is expected; more are allowed.
    EXPECT_GE(changes, 2);
    // An extension that no graphic class claims is refused.
    EXPECT_THROW(picture.LoadFromFile(Fixture("unknown.xyz")), EInvalidGraphic);

    // Copying a picture copies its graphic into a new object of the same class rather than sharing
    // it.
    TPicture copy(picture);
    EXPECT_STREQ(copy.Graphic()->ClassName(), "TGIFImage");
    EXPECT_NE(copy.Graphic(), picture.Graphic());
}

TEST(Pictures, StoredPngObjectLoadsAsPng)
{
    TPngImage png;
    png.SetPixels(1, 1, {1, 2, 3, 255});
    const auto bytes = png.SaveToMemory();
    // Stored data begins with the class name's length, 10, then the name, then the PNG file
    // itself.
    std::vector<std::uint8_t> stored{10};
    for (char c : std::string("TPNGObject"))
        stored.push_back(std::uint8_t(c));
    stored.insert(stored.end(), bytes.begin(), bytes.end());
    TPicture picture;
    picture.LoadFromStoredData(stored);
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 1);
    // The registered class name is found whatever its case.
    EXPECT_TRUE(IsGraphicClassRegistered("tpngobject"));

    // Changing the name's first letter names an unregistered class; {40, 'T'} declares a 40-byte
    // name but holds one byte.
    stored[1] = 'X';
    EXPECT_THROW(picture.LoadFromStoredData(stored), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromStoredData({40, 'T'}), EInvalidGraphic);
}

TEST(Pictures, GifKeepsEveryFrameWithItsDelay)
{
    TGIFImage gif;
    gif.LoadFromFile(Fixture("anim.gif"));
    ASSERT_EQ(gif.Frames().size(), 3u);
    EXPECT_EQ(gif.Frames()[0].delayMs, 100);
    EXPECT_EQ(gif.Frames()[1].delayMs, 200);
    EXPECT_EQ(gif.Frames()[2].delayMs, 300);
    EXPECT_EQ(DrawnPixel(gif, 5, 5), 0xFFFF0000u);
}

TEST(Pictures, GifAnimationFollowsTheClockSpeedAndLooping)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point now{};
    TGIFImage gif;
    // Time comes from the injected clock, so the test moves it by hand through now.
    gif.SetClock([&] { return now; });
    gif.LoadFromFile(Fixture("anim.gif"));
    EXPECT_EQ(gif.TimeToNextFrame(), -1); // not animating
    gif.SetAnimate(true);
    EXPECT_EQ(gif.CurrentFrame(), 0);
    // The three frames last 100, 200 and 300 ms, so frame 0 runs from 0 to 100, frame 1 to 300 and
    // frame 2 to 600; 150 ms falls in frame 1 and 350 ms in frame 2.
    EXPECT_EQ(gif.TimeToNextFrame(), 100);
    now += std::chrono::milliseconds(150);
    EXPECT_EQ(gif.CurrentFrame(), 1);
    EXPECT_EQ(DrawnPixel(gif, 5, 5), 0xFF00FF00u);
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(gif.CurrentFrame(), 2);
    now += std::chrono::milliseconds(300); // 650 of 600: looped
    EXPECT_EQ(gif.CurrentFrame(), 0);

    // At speed 200 each real millisecond counts as two of file time; the position stays 50 ms into
    // frame 0, and 50 more real ms bring it to 150, inside frame 1.
    gif.SetAnimationSpeed(200); // twice as fast, position kept
    EXPECT_EQ(gif.CurrentFrame(), 0);
    now += std::chrono::milliseconds(50); // +100 ms of file time
    EXPECT_EQ(gif.CurrentFrame(), 1);

    gif.SetAnimateLoop(false);
    now += std::chrono::seconds(10);
    // Without looping the animation stops on the last frame and no next frame is due; turning
    // animation off returns to frame 0.
    EXPECT_EQ(gif.CurrentFrame(), 2);
    EXPECT_EQ(gif.TimeToNextFrame(), -1);
    gif.SetAnimate(false);
    EXPECT_EQ(gif.CurrentFrame(), 0);
}

// Frames keep only their rectangles; the canvas they are composed on must still follow each
// disposal, start again when an earlier frame is asked for, and never change a frame someone
// holds.
TEST(Pictures, GifDisposalsComposeEachFrame)
{
    using test_support::GifFrameSpec;
    // Colours: 0 red, 1 green, 2 blue, 3 black.
    const std::vector<std::array<std::uint8_t, 3>> colours = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    // By the expectations below, each spec gives left, top, width, height, disposal, transparent
    // index (-1 for none), delay, a flag left false and the colour indices.
    std::vector<GifFrameSpec> frames(5);
    frames[0] = {0, 0, 4, 1, 1, -1, 10, false, {0, 0, 0, 0}};
    frames[1] = {1, 0, 1, 1, 3, -1, 10, false, {1}};      // restored afterwards
    frames[2] = {2, 0, 1, 1, 2, -1, 10, false, {2}};      // cleared afterwards
    frames[3] = {3, 0, 3, 1, 1, 1, 10, false, {3, 3, 3}}; // reaches off the screen
    frames[4] = {0, 0, 2, 1, 1, 0, 10, false, {0, 1}};    // index 0 transparent
    const auto bytes = test_support::GifFile(4, 1, colours, frames);
    TGIFImage gif;
    gif.LoadFromMemory(bytes.data(), bytes.size(), "disposals.gif");
    ASSERT_EQ(gif.Frames().size(), 5u);
    // One palette per transparent index of the screen's colours: none, 1 and 0.
    EXPECT_EQ(gif.Palettes().size(), 3u);

    constexpr std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, K = 0xFF000000u,
                            None = 0;
    // Frame 1's green is restored away, so frame 2 starts from red and adds blue at x 2; that blue
    // is cleared to transparent for frame 3, whose black lands only at x 3 because the rest lies
    // off the 4-pixel screen; frame 4 leaves x 0 red through its transparent index 0 and paints
    // green at x 1.
    const std::vector<std::array<std::uint32_t, 4>> expected = {
        {R, R, R, R}, {R, G, R, R}, {R, R, B, R}, {R, R, None, K}, {R, G, None, K}};
    const auto row = [&] {
        std::array<std::uint32_t, 4> pixels{};
        for (int x = 0; x < 4; ++x)
            pixels[std::size_t(x)] = DrawnPixel(gif, x, 0);
        return pixels;
    };
    // Asking for 1, 3 and 0 after 4 makes the composition start again from an earlier frame.
    for (int frame : {0, 1, 2, 3, 4, 1, 3, 0}) {
        gif.SetCurrentFrame(frame);
        EXPECT_EQ(row(), expected[std::size_t(frame)]) << "frame " << frame;
    }

    gif.SetCurrentFrame(1);
    // The held surface must keep frame 1 after the current frame moves on: its pixel 1 stays
    // green.
    SurfacePtr held = gif.Render();
    gif.SetCurrentFrame(2);
    EXPECT_EQ(row(), expected[2]);
    const auto* heldPixels =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(held.get()));
    EXPECT_EQ(heldPixels[1], G);
}

// Frames cost a few words each: equal colour tables are kept once, whichever frames hold them.
TEST(Pictures, GifFramesShareEqualColourTables)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        std::size_t palettes;
    } cases[] = {
        {"screen's colours", test_support::OffscreenFramesGif(1000), 1},
        {"a table of its own each", test_support::OffscreenFramesGifWithOwnColours(1000), 1000},
    };
    // Off-screen frames leave Indices empty; equal tables are counted once, so the 1000 own tables
    // are all distinct.
    for (const auto& c : cases) {
        TGIFImage gif;
        gif.LoadFromMemory(c.file.data(), c.file.size(), c.what);
        EXPECT_EQ(gif.Frames().size(), 1000u) << c.what;
        EXPECT_EQ(gif.Palettes().size(), c.palettes) << c.what;
        EXPECT_TRUE(gif.Indices().empty()) << c.what; // off the screen: no pixels
    }
    // Tables of their own that repeat are shared like the screen's.
    auto twice = test_support::OffscreenFramesGifWithOwnColours(2);
    // The file is read as a 19-byte header, two frames of equal length and one final byte; copying
    // the first frame over the second gives both the same colour table, which is then kept once.
    const std::size_t header = 19, frame = (twice.size() - header - 1) / 2;
    std::copy_n(twice.begin() + std::ptrdiff_t(header), frame,
                twice.begin() + std::ptrdiff_t(header + frame));
    TGIFImage gif;
    gif.LoadFromMemory(twice.data(), twice.size(), "twice.gif");
    EXPECT_EQ(gif.Frames().size(), 2u);
    EXPECT_EQ(gif.Palettes().size(), 1u);
}

TEST(Pictures, GifTransparencyAndInterlace)
{
    TGIFImage gif;
    gif.LoadFromFile(Fixture("transparent.gif"));
    EXPECT_TRUE(gif.Transparent());
    // The transparent index draws with alpha 0; rows 3, 5 and 6 check that each row lands on its
    // own line.
    EXPECT_EQ(DrawnPixel(gif, 0, 0) >> 24, 0u);
    EXPECT_EQ(DrawnPixel(gif, 3, 3), 0xFF000000u);
    EXPECT_EQ(DrawnPixel(gif, 3, 5), 0xFF000000u);
    EXPECT_EQ(DrawnPixel(gif, 3, 6) >> 24, 0u);
}

TEST(Pictures, JpegVariantsDecode)
{
    // Baseline, progressive and CMYK files must each decode 20 wide and opaque, red at the top and
    // blue at y 9.
    for (const char* name : {"photo.jpg", "progressive.jpg", "cmyk.jpg"}) {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(Fixture(name));
        EXPECT_EQ(jpeg.Width(), 20) << name;
        const std::uint32_t left = DrawnPixel(jpeg, 0, 0), right = DrawnPixel(jpeg, 0, 9);
        EXPECT_EQ(left >> 24, 0xFFu) << name;
        // Red at the top, blue at the bottom.
        EXPECT_GT((left >> 16) & 0xFF, 200u) << name;
        EXPECT_GT(right & 0xFF, 200u) << name;
    }
}

TEST(Pictures, PngKeepsHeaderPaletteAndDrawsPremultiplied)
{
    TPngImage png;
    png.SetPixels(2, 1, {255, 0, 0, 255, 255, 255, 255, 128});
    const auto bytes = png.SaveToMemory();
    TPngImage loaded;
    loaded.LoadFromMemory(bytes.data(), bytes.size(), "mem.png");
    EXPECT_EQ(loaded.ColorType(), COLOR_RGBALPHA);
    EXPECT_EQ(loaded.BitDepth(), 8);
    EXPECT_EQ(loaded.TransparencyMode(), TPNGTransparencyMode::ptmPartial);
    // The second pixel is white at alpha 128; premultiplied, each channel becomes 255 * 128 / 255
    // = 128, giving 0x80808080.
    EXPECT_EQ(DrawnPixel(loaded, 1, 0), 0x80808080u);

    TBitmap bitmap;
    // Assigning a PNG to a bitmap yields 32-bit premultiplied pixels.
    bitmap.Assign(loaded);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.AlphaFormat(), TAlphaFormat::afPremultiplied);
}

TEST(Pictures, BadFilesNameTheFile)
{
    // Each bad source must raise EInvalidGraphic with the file name in its message: a missing
    // file, text behind a GIF signature, a folder, a FIFO and a link to /dev/zero.
    const std::string missing = (test_support::TempDir() / "none.png").string();
    try {
        TPngImage png;
        png.LoadFromFile(missing);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("none.png"), std::string::npos);
    }
    const std::string text = (test_support::TempDir() / "text.gif").string();
    test_support::WriteFile(text, "GIF89a but not really");
    try {
        TGIFImage gif;
        gif.LoadFromFile(text);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("text.gif"), std::string::npos);
    }
    // A folder where a picture was expected (a textures folder picked one level too high).
    const auto folder = test_support::TempDir() / "folder.png";
    std::filesystem::create_directories(folder);
    try {
        TPngImage png;
        png.LoadFromFile(folder.string());
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("folder.png"), std::string::npos);
    }
    // A FIFO (it would block a reader until someone writes) and a link to an endless device,
    // where a dialog's picture was expected.
    const auto fifo = test_support::TempDir() / "fifo.png";
    // The pipe gets owner read and write, and no writer ever opens it, so the load must refuse it
    // rather than wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto device = test_support::TempDir() / "device.png";
    std::filesystem::create_symlink("/dev/zero", device);
    for (const auto& path : {fifo, device}) {
        TPicture picture;
        EXPECT_THROW(picture.LoadFromFile(path.string()), EInvalidGraphic) << path;
    }
}

// Textures are drawn stretched to one cell size many times; the scaled copy they keep must
// follow every change of their pixels, and a replacement by move keeps the owner's handler.
TEST(Pictures, StretchedPngFollowsItsPixels)
{
    const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 16 * 16; ++i)
            rgba.insert(rgba.end(), {r, g, b, 255});
        return rgba;
    };
    // Draws the PNG stretched to 10 x 10 and returns the centre pixel's RGB, leaving out alpha.
    const auto stretchedCentre = [](const TPngImage& png) {
        TBitmap target(10, 10);
        target.Canvas().StretchDraw(Rect(0, 0, 10, 10), png);
        const std::uint8_t* p = target.ScanLine(5) + 5 * 4;
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    };
    TPngImage png;
    int changes = 0;
    png.OnChange = [&](void*) { ++changes; };
    png.SetPixels(16, 16, solid(255, 0, 0));
    EXPECT_EQ(stretchedCentre(png), 0xFF0000u);
    EXPECT_EQ(stretchedCentre(png), 0xFF0000u); // from the kept copy

    // New pixels must replace the kept stretched copy, or the green picture would still draw red.
    png.SetPixels(16, 16, solid(0, 255, 0));
    EXPECT_EQ(stretchedCentre(png), 0x00FF00u);

    TPngImage blue;
    blue.SetPixels(16, 16, solid(0, 0, 255));
    EXPECT_EQ(stretchedCentre(blue), 0x0000FFu);
    const int before = changes;
    // Move assignment fires png's own OnChange once and brings blue's pixels, so its stretched
    // copy must be dropped too.
    png = std::move(blue);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(stretchedCentre(png), 0x0000FFu);

    // Saved from a copy, then restored by loading after a copy assignment from red: both kinds of
    // replacement must refresh the stretched copy.
    const auto bytes = TPngImage(png).SaveToMemory();
    TPngImage red;
    red.SetPixels(16, 16, solid(255, 0, 0));
    png = red;
    EXPECT_EQ(stretchedCentre(png), 0xFF0000u);
    png.LoadFromMemory(bytes.data(), bytes.size(), "blue.png");
    EXPECT_EQ(stretchedCentre(png), 0x0000FFu);
}

// A picture scaled down to fit keeps its shape, its colours and whether it has alpha; one that
// fits already is left alone.
TEST(Pictures, PngScaledDownToFitKeepsShapeColoursAndAlpha)
{
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha" : "opaque");
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 400 * 100; ++i)
            rgba.insert(rgba.end(), {200, 100, 50, std::uint8_t(alpha ? 128 : 255)});
        const auto file = EncodePngRGBA(400, 100, rgba.data(), alpha);
        TPngImage png;
        png.LoadFromMemory(file.data(), file.size(), "wide.png");
        // 400 x 100 already fits 1000 x 1000 and stays as it is.
        png.ScaleDownToFit(1000, 1000);
        EXPECT_EQ(png.Width(), 400);

        // To fit 100 x 60 the scale is the smaller of 100 / 400 and 60 / 100, a quarter, giving
        // 100 x 25.
        png.ScaleDownToFit(100, 60);
        // The same, reduced while its rows are read.
        TPngImage read;
        read.LoadFittingFromMemory(file.data(), file.size(), "wide.png", 100, 60);
        for (const TPngImage* image : {&png, &read}) {
            EXPECT_EQ(image->Width(), 100);
            EXPECT_EQ(image->Height(), 25);
            EXPECT_EQ(image->TransparencyMode() != TPNGTransparencyMode::ptmNone, alpha);
            // Row 12, column 50 lies inside the reduced picture; colour and alpha must survive
            // within rounding.
            const std::uint8_t* pixel = image->RGBARow(12) + 50 * 4;
            EXPECT_NEAR(pixel[0], 200, 2);
            EXPECT_NEAR(pixel[1], 100, 2);
            EXPECT_NEAR(pixel[2], 50, 2);
            EXPECT_NEAR(pixel[3], alpha ? 128 : 255, 1);
            EXPECT_EQ(DrawnPixel(*image, 50, 12) >> 24, alpha ? 128u : 255u);
        }
    }
    // Reading reduced averages what each pixel covers: a 1-bit grey picture of black and white
    // columns turns mid grey; transparent pixels add no colour.
    std::vector<std::uint8_t> rows;
    // Each 1-bit row is a filter byte 0 and eight bytes of 0x55, alternating black and white
    // pixels; reducing 64 to 8 averages eight columns, half white, to 128.
    for (int y = 0; y < 64; ++y)
        rows.insert(rows.end(), {0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55});
    const auto stripes = test_support::PngFile(64, 64, 1, 0, rows);
    TPngImage grey;
    grey.LoadFittingFromMemory(stripes.data(), stripes.size(), "stripes.png", 8, 8);
    EXPECT_EQ(grey.Width(), 8);
    EXPECT_EQ(DrawnPixel(grey, 3, 3), 0xFF808080u);
    // Opaque red beside fully transparent blue: the reduced pixel keeps red only, with its alpha
    // averaged to about 128.
    const std::vector<std::uint8_t> half = {255, 0, 0, 255, 0, 0, 255, 0};
    const auto file = EncodePngRGBA(2, 1, half.data(), true);
    TPngImage red;
    red.LoadFittingFromMemory(file.data(), file.size(), "half.png", 1, 1);
    EXPECT_EQ(red.RGBARow(0)[0], 255);
    EXPECT_EQ(red.RGBARow(0)[2], 0);
    EXPECT_NEAR(red.RGBARow(0)[3], 128, 1);
}

TEST(Pictures, CompactedPngDrawsCopiesAndSavesAsBefore)
{
    // An opaque picture (decoded straight into its surface) and one with alpha (straight and
    // premultiplied pixels): each must come back whole from its file after Compact.
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha" : "opaque");
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                rgba.insert(rgba.end(), {std::uint8_t(x * 8), std::uint8_t(y * 10), 77,
                                         std::uint8_t(alpha ? 40 + x * 6 : 255)});
        const auto file = EncodePngRGBA(32, 24, rgba.data(), alpha);
        TPngImage png;
        png.LoadFromMemory(file.data(), file.size(), "picture.png");
        const std::uint32_t drawn = DrawnPixel(png, 7, 5);
        const auto saved = png.SaveToMemory();

        // Compact comes before each check, so every use below must rebuild what it gave up:
        // drawing, saving, copying, reading rows and drawing stretched.
        png.Compact();
        EXPECT_EQ(DrawnPixel(png, 7, 5), drawn);
        png.Compact();
        EXPECT_EQ(png.SaveToMemory(), saved);
        png.Compact();
        const TPngImage copy(png);
        EXPECT_EQ(DrawnPixel(copy, 7, 5), drawn);
        EXPECT_EQ(copy.SaveToMemory(), saved);
        png.Compact();
        EXPECT_EQ(std::vector<std::uint8_t>(png.RGBARow(5), png.RGBARow(5) + 32 * 4),
                  std::vector<std::uint8_t>(&rgba[5 * 32 * 4], &rgba[6 * 32 * 4]));
        // Drawn at another size after the full-size pixels were given back.
        TBitmap small(16, 12);
        small.Canvas().StretchDraw(Rect(0, 0, 16, 12), png);
        png.Compact();
        // Drawing at 20 x 15 between the two 16 x 12 draws must not change what 16 x 12 gives.
        TBitmap other(20, 15);
        other.Canvas().StretchDraw(Rect(0, 0, 20, 15), png);
        TBitmap again(16, 12);
        again.Canvas().StretchDraw(Rect(0, 0, 16, 12), png);
        EXPECT_EQ(std::vector<std::uint8_t>(small.ScanLine(6), small.ScanLine(6) + 16 * 4),
                  std::vector<std::uint8_t>(again.ScanLine(6), again.ScanLine(6) + 16 * 4));
    }
}
