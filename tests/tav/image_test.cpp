#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/gfx/picture.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/forms.h"
#include "tav/png_functions.h"
#include "tav/visual/image.h"
#include "tests/support/test_env.h"

using namespace platform;
using tav::CImage;
using tav::TDrawMode;

namespace {

// Picture colours: a picture split into a left and a right half makes placement and mirroring
// visible in single pixels.
constexpr TColor kBack = 0x00FF00;  // form
constexpr TColor kLeft = 0x0000FF;  // left half of the picture (red)
constexpr TColor kRight = 0xFF0000; // right half (blue)

std::unique_ptr<TBitmap> HalvesBitmap(int w, int h)
{
    auto bitmap = std::make_unique<TBitmap>(w, h);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(kLeft);
    c.FillRect(Rect(0, 0, w / 2, h));
    c.Brush().SetColor(kRight);
    c.FillRect(Rect(w / 2, 0, w, h));
    return bitmap;
}

class ImageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(Application().Root());
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(kBack);
        image = new CImage(form);
        image->SetParent(form);
        image->SetBounds(50, 40, 100, 50);
        image->SetSmooth(false);
    }
    void TearDown() override
    {
        delete form;
        Application().ProcessMessages();
    }

    void SetPicture(std::unique_ptr<TGraphic> graphic)
    {
        image->Picture()->SetGraphic(std::move(graphic));
    }
    void Show()
    {
        form->Show();
        Pump();
    }
    void Pump()
    {
        Application().ProcessMessages();
        form->PaintNow();
    }
    // A pixel of the form, in the image's client coordinates.
    TColor At(int x, int y)
    {
        return form->BackBuffer().Canvas().Pixel(image->Left() + x, image->Top() + y);
    }

    TForm* form = nullptr;
    CImage* image = nullptr;
};

} // namespace

TEST_F(ImageFixture, DefaultsAfterCreation)
{
    EXPECT_EQ(image->DrawMode(), TDrawMode::CenterFit);
    EXPECT_EQ(image->Opacity(), 255);
    EXPECT_TRUE(image->Transparent());
    EXPECT_FALSE(image->TransparentGraphic());
    EXPECT_FALSE(image->DrawCache());
    EXPECT_EQ(image->Cached(), nullptr);
    EXPECT_FALSE(image->GifSettings()->Enable());
    EXPECT_EQ(image->GifSettings()->AnimationSpeed(), 100);
    CImage fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 150);
    EXPECT_EQ(fresh.Height(), 100);
    EXPECT_TRUE(fresh.Smooth());
}

// The placement the draw mode gives, read back from the painted pixels: inside the drawn
// rectangle the picture's colours, outside the form's.
TEST_F(ImageFixture, DrawModesPlaceThePicture)
{
    // A 40 x 10 picture in the 100 x 50 control.
    SetPicture(HalvesBitmap(40, 10));
    struct Case {
        TDrawMode mode;
        TRect drawn; // in the control
    };
    const Case cases[] = {
        {TDrawMode::Stretch, {0, 0, 100, 50}},
        // Fill: height 50 needs width 200, centred: (-50, 0, 150, 50).
        {TDrawMode::CenterFill, {-50, 0, 150, 50}},
        // Fit: width 100 gives height 25, anchored top left.
        {TDrawMode::Fit, {0, 0, 100, 25}},
        {TDrawMode::CenterFit, {0, 12, 100, 37}},
        {TDrawMode::Normal, {0, 0, 40, 10}},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        image->SetDrawMode(c.mode);
        Pump();
        const TRect d = c.drawn;
        const int midY = (std::max(d.Top, 0) + std::min(d.Bottom, 50)) / 2;
        const int quarter = d.Width() / 4;
        // Left half red, right half blue, where they fall inside the control.
        if (d.Left + quarter >= 0) {
            EXPECT_EQ(At(d.Left + quarter, midY), kLeft);
        }
        if (d.Right - quarter - 1 < 100) {
            EXPECT_EQ(At(d.Right - quarter - 1, midY), kRight);
        }
        // CenterFill: the centre of the control is the picture's centre seam (scaled five
        // times, so filtering blends a few pixels on either side).
        if (c.mode == TDrawMode::CenterFill) {
            EXPECT_EQ(At(46, 25), kLeft);
            EXPECT_EQ(At(53, 25), kRight);
            EXPECT_EQ(At(0, 0), kLeft);
            EXPECT_EQ(At(99, 49), kRight);
        }
        // Beside a smaller picture the form shows through.
        if (d.Bottom < 50) {
            EXPECT_EQ(At(10, d.Bottom + 1), kBack);
        }
        if (d.Top > 0) {
            EXPECT_EQ(At(10, d.Top - 1), kBack);
        }
        if (d.Right < 100) {
            EXPECT_EQ(At(d.Right + 1, 5), kBack);
        }
    }
}

TEST_F(ImageFixture, TileRepeatsThePictureFromTheTopLeft)
{
    // 30 x 20 tiles in 100 x 50: columns at 0, 30, 60, 90, rows at 0, 20, 40.
    SetPicture(HalvesBitmap(30, 20));
    image->SetDrawMode(TDrawMode::Tile);
    Show();
    for (int x0 : {0, 30, 60, 90})
        for (int y0 : {0, 20, 40}) {
            SCOPED_TRACE(testing::Message() << "tile at " << x0 << ", " << y0);
            EXPECT_EQ(At(x0 + 2, y0 + 2), kLeft);
            if (x0 + 20 < 100) {
                EXPECT_EQ(At(x0 + 20, y0 + 2), kRight);
            }
        }
    // The last column is cut by the control's edge: it shows only its left half.
    EXPECT_EQ(At(99, 10), kLeft);
    // Nothing of the image reaches past the control.
    EXPECT_EQ(form->BackBuffer().Canvas().Pixel(image->Left() + 100, image->Top() + 10), kBack);
}

TEST_F(ImageFixture, InflationValueGrowsTheDrawnRectangle)
{
    // Stretch over (-10, -10, 110, 60): the seam moves with the inflated rectangle, and the
    // picture is clipped to the control.
    SetPicture(HalvesBitmap(40, 10));
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetInflationValue(10);
    Show();
    EXPECT_EQ(At(0, 0), kLeft);
    EXPECT_EQ(At(99, 49), kRight);
    EXPECT_EQ(form->BackBuffer().Canvas().Pixel(image->Left() - 1, image->Top() + 5), kBack);

    // A picture with an uneven split shows the shift: 10 of 40 columns red, so the seam lies a
    // quarter into (-10 .. 110) = x 20, against x 25 without inflation. Scaling blends a pixel
    // or two at the seam.
    auto uneven = std::make_unique<TBitmap>(40, 10);
    uneven->Canvas().Brush().SetColor(kRight);
    uneven->Canvas().FillRect(Rect(0, 0, 40, 10));
    uneven->Canvas().Brush().SetColor(kLeft);
    uneven->Canvas().FillRect(Rect(0, 0, 10, 10));
    SetPicture(std::move(uneven));
    Pump();
    EXPECT_EQ(At(17, 25), kLeft);
    EXPECT_EQ(At(22, 25), kRight);
    image->SetInflationValue(0);
    Pump();
    EXPECT_EQ(At(22, 25), kLeft);
    EXPECT_EQ(At(27, 25), kRight);
    // A negative value shrinks: (10, 10, 90, 40), seam at 30.
    image->SetInflationValue(-10);
    Pump();
    EXPECT_EQ(At(5, 25), kBack);
    EXPECT_EQ(At(10, 5), kBack);
    EXPECT_EQ(At(27, 25), kLeft);
    EXPECT_EQ(At(32, 25), kRight);
    EXPECT_EQ(At(95, 25), kBack);
}

TEST_F(ImageFixture, FlipsMirrorThePicture)
{
    auto picture = HalvesBitmap(40, 10);
    // The bottom row of the right half is white, to see the vertical flip.
    picture->Canvas().Brush().SetColor(0xFFFFFF);
    picture->Canvas().FillRect(Rect(20, 5, 40, 10));
    SetPicture(std::move(picture));
    image->SetDrawMode(TDrawMode::Stretch);
    Show();
    EXPECT_EQ(At(10, 10), kLeft);
    EXPECT_EQ(At(90, 10), kRight);
    EXPECT_EQ(At(90, 40), 0xFFFFFF);

    image->SetFlipX(true);
    Pump();
    EXPECT_EQ(At(10, 10), kRight);
    EXPECT_EQ(At(90, 10), kLeft);
    EXPECT_EQ(At(10, 40), 0xFFFFFF);
    EXPECT_EQ(At(0, 0), kRight);
    EXPECT_EQ(At(99, 49), kLeft);

    image->SetFlipY(true);
    Pump();
    EXPECT_EQ(At(10, 10), 0xFFFFFF);
    EXPECT_EQ(At(10, 40), kRight);
    EXPECT_EQ(At(90, 40), kLeft);
}

TEST_F(ImageFixture, OpacityBlendsOverTheParent)
{
    SetPicture(HalvesBitmap(40, 10));
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetOpacity(128);
    Show();
    const TColor c = At(10, 10); // red at 128 over green
    EXPECT_NEAR(GetRValue(c), 128, 2);
    EXPECT_NEAR(GetGValue(c), 127, 2);
    EXPECT_EQ(GetBValue(c), 0);
}

TEST_F(ImageFixture, DrawCacheOnOffOn)
{
    SetPicture(HalvesBitmap(40, 10));
    image->SetDrawMode(TDrawMode::Stretch);
    Show();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        image->SetDrawCache(true);
        ASSERT_NE(image->Cached(), nullptr);
        EXPECT_EQ(image->Cached()->Width(), 100);
        EXPECT_EQ(image->Cached()->Height(), 50);
        EXPECT_EQ(&image->CachedCanvas(), &image->Cached()->Canvas());
        // A paint leaves a copy of the drawing in the cache.
        image->InvalidateControl();
        EXPECT_EQ(image->CachedCanvas().Pixel(10, 10), kLeft);
        EXPECT_EQ(image->CachedCanvas().Pixel(90, 10), kRight);

        image->SetDrawCache(false);
        EXPECT_EQ(image->Cached(), nullptr);
        // Without the cache, CachedCanvas is the picture's own canvas.
        EXPECT_EQ(&image->CachedCanvas(), &image->Picture()->Bitmap().Canvas());
    }
    // The cache follows the control's size.
    image->SetDrawCache(true);
    image->SetBounds(0, 0, 120, 70);
    EXPECT_EQ(image->Cached()->Width(), 120);
    EXPECT_EQ(image->Cached()->Height(), 70);
}

namespace {

class ScaledImageFixture : public ImageFixture {
protected:
    void SetUp() override
    {
        SetDisplayScaleForTesting(2);
        ImageFixture::SetUp();
    }
    void TearDown() override
    {
        ImageFixture::TearDown();
        SetDisplayScaleForTesting(0);
    }
};

} // namespace

TEST_F(ScaledImageFixture, OnAScaledScreenTheCacheHoldsDevicePixelsAndIsCopiedOneToOne)
{
    // Columns one device pixel wide: a cache of logical pixels would merge each pair.
    auto bitmap = std::make_unique<TBitmap>(200, 100);
    for (int x = 0; x < 200; ++x) {
        bitmap->Canvas().Brush().SetColor(x % 2 ? kLeft : kRight);
        bitmap->Canvas().FillRect(Rect(x, 0, x + 1, 100));
    }
    SetPicture(std::move(bitmap));
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetDrawCache(true);
    Show();
    ASSERT_NE(image->Cached(), nullptr);
    EXPECT_EQ(image->Cached()->Width(), 200);
    EXPECT_EQ(image->Cached()->Height(), 100);
    // Every paint of an opaque cached picture copies the cache.
    Pump();
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(form->BackBuffer().ScanLine((40 + 25) * 2));
    int steps = 0;
    for (int x = 50 * 2 + 1; x < 150 * 2; ++x)
        steps += (row[x] & 0xFFFFFF) != (row[x - 1] & 0xFFFFFF);
    EXPECT_EQ(steps, 199);
}

TEST_F(ImageFixture, CanvasIsThePictureBitmap)
{
    // An empty picture becomes a bitmap of the control's size.
    TCanvas& canvas = image->Canvas();
    ASSERT_NE(dynamic_cast<TBitmap*>(image->Picture()->Graphic()), nullptr);
    EXPECT_EQ(image->Picture()->Width(), 100);
    EXPECT_EQ(image->Picture()->Height(), 50);
    EXPECT_EQ(&canvas, &image->Picture()->Bitmap().Canvas());

    // Any other graphic cannot be drawn on.
    SetPicture(std::make_unique<TPngImage>());
    try {
        image->Canvas();
        FAIL() << "expected EInvalidOperation";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
    }
}

TEST_F(ImageFixture, InflateMovesEachEdge)
{
    image->Inflate(1, 2, 3, 4);
    EXPECT_EQ(image->BoundsRect(), Rect(46, 39, 152, 93));
}

TEST_F(ImageFixture, AutoSizeTakesThePictureSize)
{
    image->SetAutoSize(true);
    SetPicture(HalvesBitmap(40, 10));
    EXPECT_EQ(image->BoundsRect(), Rect(50, 40, 90, 50));
    // Aligned to the top, only the height follows the picture.
    image->SetAutoSize(false);
    image->SetAlign(alTop);
    image->SetAutoSize(true);
    EXPECT_EQ(image->Height(), 10);
    EXPECT_EQ(image->Width(), form->ClientWidth());
}

TEST_F(ImageFixture, OpaqueOnlyWhenAnOpaquePictureCoversTheControl)
{
    EXPECT_FALSE(image->IsOpaque());
    SetPicture(HalvesBitmap(40, 10));
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetTransparentGraphic(false);
    EXPECT_TRUE(image->IsOpaque());
    image->SetDrawMode(TDrawMode::Fit);
    image->SetTransparentGraphic(false); // re-evaluates
    EXPECT_FALSE(image->IsOpaque());
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetTransparentGraphic(true);
    EXPECT_TRUE(image->Picture()->Graphic()->Transparent());
    EXPECT_FALSE(image->IsOpaque());
    image->Picture()->SetGraphic(static_cast<const TGraphic*>(nullptr));
    EXPECT_FALSE(image->IsOpaque());
}

TEST_F(ImageFixture, GifSettingsReachTheGif)
{
    auto gif = std::make_unique<TGIFImage>();
    gif->LoadFromFile((test_support::SourceRoot() / "tests/data/gfx/anim.gif").string());
    SetPicture(std::move(gif));
    auto* held = dynamic_cast<TGIFImage*>(image->Picture()->Graphic());
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->Animate());
    image->GifSettings()->SetEnable(true);
    EXPECT_TRUE(held->Animate());
    EXPECT_TRUE(held->AnimateLoop());
    image->GifSettings()->SetAnimationSpeed(250);
    EXPECT_EQ(held->AnimationSpeed(), 250);
    EXPECT_TRUE(held->Animate());
    image->GifSettings()->SetEnable(false);
    EXPECT_FALSE(held->Animate());
}

TEST(CImageStreaming, FormFileReachesEveryProperty)
{
    TForm form(nullptr);
    LoadForm(&form,
             "object F: TForm\n"
             "  object Background: CImage\n"
             "    Left = 0\n"
             "    Top = 0\n"
             "    Width = 64\n"
             "    Height = 32\n"
             "    Align = alClient\n"
             "    DrawMode = CenterFill\n"
             "    Opacity = 200\n"
             "    Smooth = False\n"
             "    FlipX = True\n"
             "    FlipY = True\n"
             "    InflationValue = -2\n"
             "    RotationAngle = 90\n"
             "    Transparent = False\n"
             "    TransparentGraphic = True\n"
             "    DrawCache = True\n"
             "    GifSettings.Enable = True\n"
             "    GifSettings.AnimationSpeed = 150\n"
             "    IncrementalDisplay = True\n"
             "  end\n"
             "end\n",
             "image.dfm");
    auto* image = dynamic_cast<CImage*>(form.FindComponent("Background"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->DrawMode(), TDrawMode::CenterFill);
    EXPECT_EQ(image->Opacity(), 200);
    EXPECT_FALSE(image->Smooth());
    EXPECT_TRUE(image->FlipX());
    EXPECT_TRUE(image->FlipY());
    EXPECT_EQ(image->InflationValue(), -2);
    EXPECT_EQ(image->RotationAngle(), 90);
    EXPECT_FALSE(image->Transparent());
    EXPECT_TRUE(image->TransparentGraphic());
    EXPECT_TRUE(image->DrawCache());
    EXPECT_NE(image->Cached(), nullptr);
    EXPECT_TRUE(image->GifSettings()->Enable());
    EXPECT_EQ(image->GifSettings()->AnimationSpeed(), 150);
    EXPECT_TRUE(image->IncrementalDisplay());
    // The GIF settings count as stored while their owner is an image.
    const TPropInfo* speed = FindPropInfo(image->GifSettings(), "AnimationSpeed");
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(speed->IsStored(image->GifSettings()));
    tav::CImageGif loose(nullptr);
    loose.SetAnimationSpeed(150);
    EXPECT_FALSE(speed->IsStored(&loose));
}

TEST(PngObject, StoredPicturesOfTheOldClassNameLoadAsPng)
{
    tav::RegisterPngObject();
    ASSERT_TRUE(IsGraphicClassRegistered("TPNGObject"));
    std::unique_ptr<TGraphic> graphic = CreateGraphic("TPNGObject");
    ASSERT_NE(graphic, nullptr);
    EXPECT_STREQ(graphic->ClassName(), "TPNGObject");
    EXPECT_NE(dynamic_cast<TPngImage*>(graphic.get()), nullptr);

    // A stored picture: length byte, class name, PNG data.
    TPngImage png;
    png.SetPixels(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 255));
    const std::vector<std::uint8_t> bytes = png.SaveToMemory();
    std::vector<std::uint8_t> stored{10};
    for (char c : std::string("TPNGObject"))
        stored.push_back(static_cast<std::uint8_t>(c));
    stored.insert(stored.end(), bytes.begin(), bytes.end());
    TPicture picture;
    picture.LoadFromStoredData(stored);
    ASSERT_NE(dynamic_cast<tav::TPNGObject*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
}

namespace {

class AnimatedImageFixture : public ImageFixture {
protected:
    FakeClockScope clock;
};

} // namespace

// The control repaints when the GIF's frame changes, on a timer set for that moment (nothing
// polls): frame 0 of the fixture is red, frame 1 (after 100 ms) green.
TEST_F(AnimatedImageFixture, AnimatedGifRepaintsAtTheNextFrame)
{
    form->SetColor(0x808080);
    auto gif = std::make_unique<TGIFImage>();
    gif->SetClock(
        [this] { return std::chrono::steady_clock::time_point(clock->Now().time_since_epoch()); });
    gif->LoadFromFile((test_support::SourceRoot() / "tests/data/gfx/anim.gif").string());
    SetPicture(std::move(gif));
    image->SetDrawMode(TDrawMode::Stretch);
    image->GifSettings()->SetEnable(true);
    Show();
    EXPECT_EQ(At(50, 25), 0x0000FF);
    clock->AdvanceMs(150);
    Pump();
    EXPECT_EQ(At(50, 25), 0x00FF00);

    // Switched off, the picture stays on its frame.
    image->GifSettings()->SetEnable(false);
    Pump();
    const TColor still = At(50, 25);
    clock->AdvanceMs(1000);
    Pump();
    EXPECT_EQ(At(50, 25), still);
}
