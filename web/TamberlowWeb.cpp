// SPDX-License-Identifier: MIT
// The page's way into the engine: a handful of C functions with plain integer
// arguments and pointers into the module's memory, where the page reads and
// writes pixels as the canvas holds them, four bytes a pixel: red, green, blue,
// alpha. Every pixel the page shows comes from here.
//
// Every function answers any call: one that cannot do what it is asked, before
// a scene exists or for a bad argument, returns false, null or 0 and keeps the
// reason, one clause, for tamberlow_error.

#include "default_background.h"
#include "engine/Error.h"
#include "engine/MemoryScene.h"
#include "engine/PictureLimits.h"
#include "engine/PictureLoader.h"
#include "engine/RasterOperations.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace tamberlow;

namespace {

// The time of day the page last gave, or, once the clock is fixed, the renderer's
// repeatable clock.
class PageClock final : public Clock {
public:
    [[nodiscard]] float SecondsSinceMidnight() override
    {
        return fixed ? fixed->SecondsSinceMidnight() : reading;
    }
    float reading = 0;
    std::optional<TickClock> fixed;
};

// The patch of the step-by-step stamp: the sprite with this many pixels of the scene around it.
constexpr int PatchMargin = 4;
constexpr int PatchSize = SpriteSize + 2 * PatchMargin;

// What the step-by-step stamp shows, in this order.
enum class Step { Before, Mask, AfterFirst, Sprite, AfterSecond, Count };

struct Page {
    MemoryScene scene;
    PageClock clock;
    SplitMixRandom random;
    std::optional<StampingAnimation> animation;
    StampOperations operations;
    std::vector<std::uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    Rect view;
    std::vector<std::uint32_t> presented;
    std::vector<Rect> damaged;
    std::vector<std::int32_t> damagedForThePage;
    std::array<std::vector<std::uint32_t>, std::size_t(Step::Count)> steps;
    std::array<std::int32_t, 2> stampPlace {};
    std::array<std::uint32_t, 2> parsedOperations {};
    std::string error;
};

Page& ThePage()
{
    static Page page;
    return page;
}

// Runs work, keeping the reason of a failure for tamberlow_error. False when it failed.
// A call that could not finish leaves the page as it was.
template<typename Work> bool Reporting(Work work)
{
    try {
        work();
        return true;
    } catch (const Error& error) {
        ThePage().error = error.what();
    } catch (const std::bad_alloc&) {
        ThePage().error = "there is not enough memory for the page";
    }
    return false;
}

StampingAnimation& TheAnimation(Page& page)
{
    if (!page.animation)
        throw Error("there is no scene yet");
    return *page.animation;
}

// The operation of this code, or the reason it is not one that BitBlt draws.
void CheckOperation(std::uint32_t code)
{
    // As the renderer's option writes it, 0x and eight digits.
    std::string hexadecimal = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        hexadecimal += "0123456789ABCDEF"[code >> shift & 0xF];
    ParsedRasterOperation parsed = ParseRasterOperation(hexadecimal);
    if (!parsed.reason.empty())
        throw Error(parsed.reason);
}

// A pixel as the canvas holds it, the bytes red, green, blue and alpha in memory:
// WebAssembly is little-endian, so the word is 0xAABBGGRR.
constexpr std::uint32_t CanvasPixel(Pixel pixel)
{
    return 0xFF000000u | std::uint32_t(Blue(pixel)) << 16 | std::uint32_t(Green(pixel)) << 8 | Red(pixel);
}

// Copies the rectangle of surface into canvas pixels rows pitch pixels apart.
void WriteCanvasPixels(const Surface& surface, Rect rect, std::uint32_t* canvas, std::size_t pitch)
{
    for (int y = rect.y; y < rect.bottom(); ++y) {
        const Pixel* row = surface.scanline(y);
        std::uint32_t* out = canvas + std::size_t(y) * pitch;
        for (int x = rect.x; x < rect.right(); ++x)
            out[x] = CanvasPixel(row[x]);
    }
}

std::vector<std::uint32_t> CanvasPixels(const Surface& surface)
{
    std::vector<std::uint32_t> pixels(std::size_t(surface.width()) * std::size_t(surface.height()));
    WriteCanvasPixels(surface, surface.rect(), pixels.data(), std::size_t(surface.width()));
    return pixels;
}

// Beyond this many rectangles a frame uploads the one that holds them all.
constexpr std::size_t MostDamagedRects = 256;

// Notes the part of the rectangle drawn into the scene since the last call that
// is in view, for the next frame.
void KeepDamage(Page& page)
{
    if (!page.animation)
        return;
    Rect damage = page.scene.picBack.hDC()->takeDamage().intersected(page.view);
    if (damage.empty())
        return;
    if (damage == page.view || page.damaged.size() == MostDamagedRects) {
        for (Rect rect : page.damaged)
            damage = damage.united(rect);
        page.damaged.clear();
    }
    page.damaged.push_back(damage);
}

Surface Patch(Surface& scene, int x, int y)
{
    Surface patch = Surface::Filled(PatchSize, PatchSize, White);
    BitBlt(&patch, 0, 0, PatchSize, PatchSize, &scene, x - PatchMargin, y - PatchMargin, SRCCOPY);
    return patch;
}

} // namespace

extern "C" {

// The reason the last call that failed gave, one clause.
EMSCRIPTEN_KEEPALIVE const char* tamberlow_error()
{
    return ThePage().error.c_str();
}

// The program's own background picture, back.jpg, for the browser to decode.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tamberlow_default_picture()
{
    return web::back().data();
}
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_default_picture_size()
{
    return std::int32_t(web::back().size());
}

// Room for a decoded width x height picture, for the page to fill; null, with the
// reason, when the picture is too large for the scene to hold.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tamberlow_picture_buffer(std::int32_t width, std::int32_t height)
{
    Page& page = ThePage();
    bool made = Reporting([&] {
        CheckPictureSize("picture", width, height, 0, std::numeric_limits<std::int64_t>::max());
        // This buffer, the scene and its untouched copy: the module's memory can grow
        // only as far as the browser lets it.
        if (std::int64_t(width) * height * 3 * std::int64_t(sizeof(Pixel))
            > std::int64_t(emscripten_get_heap_max()))
            throw Error(NotEnoughMemoryFor(width, height));
        page.picture.clear();
        page.picture.shrink_to_fit();
        try {
            page.picture.resize(std::size_t(width) * std::size_t(height) * 4);
        } catch (const std::bad_alloc&) {
            throw Error(NotEnoughMemoryFor(width, height));
        }
        page.pictureWidth = width;
        page.pictureHeight = height;
    });
    return made ? page.picture.data() : nullptr;
}

// The codes of the two raster operations that text, FIRST,SECOND, names, the
// mask's first; null, with the reason worded to follow the option's name, when it
// names no such pair.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tamberlow_parse_operations(const char* text)
{
    Page& page = ThePage();
    if (text == nullptr) {
        page.error = "there is no text to read operations from";
        return nullptr;
    }
    const ParsedStampOperations operations = ParseStampOperations(text);
    if (!operations.reason.empty()) {
        page.error = operations.reason;
        return nullptr;
    }
    page.parsedOperations = { operations.first, operations.second };
    return page.parsedOperations.data();
}

// The stamps' two raster operations, the mask's first, for the scenes made from now
// on. False, with the reason, for one that needs a brush or is no operation.
EMSCRIPTEN_KEEPALIVE bool tamberlow_set_operations(std::uint32_t mask, std::uint32_t image)
{
    return Reporting([&] {
        CheckOperation(mask);
        CheckOperation(image);
        ThePage().operations = { mask, image };
    });
}

// Makes the scene and its untouched copy from the picture the page put into the
// buffer, and starts the animation afresh. The canvas shows the part of the scene
// in a viewWidth x viewHeight frame at its top-left corner, as the program's
// picture box shows what fits in its frame. False, with the reason, when there is
// no picture in the buffer, the frame is empty, or memory cannot hold the scene;
// the scene shown before then stays.
EMSCRIPTEN_KEEPALIVE bool tamberlow_make_scene(std::int32_t viewWidth, std::int32_t viewHeight)
{
    Page& page = ThePage();
    return Reporting([&] {
        if (page.picture.empty())
            throw Error("there is no picture to make the scene of");
        if (viewWidth <= 0 || viewHeight <= 0)
            throw Error("a frame of " + std::to_string(viewWidth) + " x " + std::to_string(viewHeight)
                + " pixels shows nothing");
        Surface picture = Surface::Create(page.pictureWidth, page.pictureHeight);
        const std::uint8_t* bytes = page.picture.data();
        for (int y = 0; y < picture.height(); ++y) {
            Pixel* row = picture.scanline(y);
            for (int x = 0; x < picture.width(); ++x, bytes += 4)
                row[x] = Rgb(bytes[0], bytes[1], bytes[2]);
        }
        Surface untouched = picture.clone();
        Rect view = picture.rect().intersected({ 0, 0, viewWidth, viewHeight });
        std::vector<std::uint32_t> presented(std::size_t(view.width) * std::size_t(view.height));

        page.animation.reset();
        page.picture = {};
        page.view = view;
        page.presented = std::move(presented);
        picture.addDamage(picture.rect());
        page.scene.picBack.SetPicture(std::move(picture));
        page.scene.picBuff.SetPicture(std::move(untouched));
        page.damaged.clear();
        page.stampPlace = {};
        page.animation.emplace(page.scene.surfaces(), page.clock, page.random, "", page.operations);
        KeepDamage(page);
    });
}

// The size of the part of the scene in view, the canvas's.
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_view_width()
{
    return ThePage().view.width;
}
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_view_height()
{
    return ThePage().view.height;
}

// From now on each stamp sees the time of day start, then 0.01 s more at each
// stamp, as the renderer's stamps do, whatever time the page gives. False, with
// the reason, for a start that is no finite number of seconds.
EMSCRIPTEN_KEEPALIVE bool tamberlow_fix_clock(double start)
{
    return Reporting([&] {
        if (!std::isfinite(start))
            throw Error("the clock takes a finite number of seconds");
        ThePage().clock.fixed.emplace(start);
    });
}

// Stamps the next sprite as the running animation does, at secondsSinceMidnight
// by the page's clock unless the clock is fixed. The sprite's number, 1 to 3, or 0 with the reason.
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_stamp_next(double secondsSinceMidnight)
{
    Page& page = ThePage();
    bool stamped = Reporting([&] {
        StampingAnimation& animation = TheAnimation(page);
        if (!std::isfinite(secondsSinceMidnight))
            throw Error("the clock reads no finite number of seconds");
        page.clock.reading = float(secondsSinceMidnight);
        animation.StampNext();
        page.stampPlace = { animation.stampX(), animation.stampY() };
    });
    KeepDamage(page);
    return stamped ? page.animation->spriteNo() : 0;
}

// The top-left corner of the latest stamp in the scene, x then y; 0, 0 before the
// first. Null, with the reason, before a scene exists.
EMSCRIPTEN_KEEPALIVE const std::int32_t* tamberlow_stamp_place()
{
    Page& page = ThePage();
    return Reporting([&] { TheAnimation(page); }) ? page.stampPlace.data() : nullptr;
}

// Copies the untouched background back over the scene. False, with the reason,
// before a scene exists.
EMSCRIPTEN_KEEPALIVE bool tamberlow_clear()
{
    Page& page = ThePage();
    bool cleared = Reporting([&] { TheAnimation(page).ClearPicture(); });
    KeepDamage(page);
    return cleared;
}

// The rectangles of the scene drawn since the last call, for the canvas to take
// from tamberlow_presented_pixels: left, top, width and height of each, in
// tamberlow_damaged_rects(). Returns how many there are; none before a scene exists.
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_present()
{
    Page& page = ThePage();
    const Surface& scene = page.scene.picBack.surface();
    page.damagedForThePage.clear();
    for (Rect rect : page.damaged) {
        WriteCanvasPixels(scene, rect, page.presented.data(), std::size_t(page.view.width));
        page.damagedForThePage.insert(
            page.damagedForThePage.end(), { rect.x, rect.y, rect.width, rect.height });
    }
    page.damaged.clear();
    return std::int32_t(page.damagedForThePage.size() / 4);
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* tamberlow_damaged_rects()
{
    return ThePage().damagedForThePage.data();
}

// The part of the scene in view as the canvas is to show it.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tamberlow_presented_pixels()
{
    return ThePage().presented.data();
}

// One stamp of sprite 1 to 3 at (x, y) with the two operations, kept step by
// step: the patch around it before, after the first blit and after the second,
// and the two sources. The stamp stays in the scene. False, with the reason,
// before a scene exists, for another sprite, for a place where the stamp would
// miss the scene, and for an operation that needs a brush.
EMSCRIPTEN_KEEPALIVE bool tamberlow_step_stamp(
    std::int32_t x, std::int32_t y, std::int32_t spriteNo, std::uint32_t first, std::uint32_t second)
{
    Page& page = ThePage();
    return Reporting([&] {
        TheAnimation(page);
        MemoryScene& scene = page.scene;
        Surface& picture = *scene.picBack.hDC();
        if (spriteNo < 1 || spriteNo > 3)
            throw Error("there is no sprite " + std::to_string(spriteNo) + ", only 1, 2 and 3");
        if (x <= -SpriteSize || y <= -SpriteSize || x >= picture.width() || y >= picture.height())
            throw Error("a stamp at " + std::to_string(x) + ", " + std::to_string(y) + " misses the "
                + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + " scene");
        CheckOperation(first);
        CheckOperation(second);
        MemoryPictureBox& sprite = spriteNo == 1 ? scene.Sprite1
            : spriteNo == 2                      ? scene.Sprite2
                                                 : scene.Sprite3;
        decltype(page.steps) steps;
        auto keep
            = [&](Step step, const Surface& surface) { steps[std::size_t(step)] = CanvasPixels(surface); };
        keep(Step::Before, Patch(picture, x, y));
        keep(Step::Mask, scene.Mask.surface());
        keep(Step::Sprite, sprite.surface());
        BitBlt(&picture, x, y, SpriteSize, SpriteSize, scene.Mask.hDC(), 0, 0, first);
        keep(Step::AfterFirst, Patch(picture, x, y));
        BitBlt(&picture, x, y, SpriteSize, SpriteSize, sprite.hDC(), 0, 0, second);
        keep(Step::AfterSecond, Patch(picture, x, y));
        page.steps = std::move(steps);
        KeepDamage(page);
    });
}

// The pictures of the last step-by-step stamp, by Step: the patches are
// tamberlow_patch_size() pixels square, the sprite's margin inside them
// tamberlow_patch_margin(), the sources the sprite's size. Null, with the reason,
// before the first step-by-step stamp and for a step there is not.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tamberlow_step_pixels(std::int32_t step)
{
    Page& page = ThePage();
    bool kept = Reporting([&] {
        if (step < 0 || step >= std::int32_t(Step::Count))
            throw Error("there is no step " + std::to_string(step) + ", only 0 to "
                + std::to_string(int(Step::Count) - 1));
        if (page.steps[std::size_t(step)].empty())
            throw Error("no stamp has been made step by step yet");
    });
    return kept ? page.steps[std::size_t(step)].data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_patch_size()
{
    return PatchSize;
}
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_patch_margin()
{
    return PatchMargin;
}
EMSCRIPTEN_KEEPALIVE std::int32_t tamberlow_sprite_size()
{
    return SpriteSize;
}

} // extern "C"
