// SPDX-License-Identifier: MIT
// Prints what the page builds its window, its dialog and its choice of operations
// from, as one JSON object: the windows' definitions, with places and sizes of font
// in pixels at 96 dots per inch, and the raster operations. Run at build time, its
// output goes into the page.

#include "engine/RasterOperations.h"
#include "engine/Stamping.h"
#include "forms/Forms.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <emscripten/emscripten.h>
#include <span>
#include <string>
#include <string_view>

using namespace tamberlow;

namespace {

// A JSON string holding text.
std::string Quoted(std::string_view text)
{
    // Bytes other than the quote, the backslash, CR and LF are copied as they are, so UTF-8 text
    // stays UTF-8. The text must hold no other control character, which JSON forbids inside a
    // string.
    std::string quoted = "\"";
    for (char c : text) {
        // The backslash goes in front and the last branch below then adds the character itself, so
        // a\b becomes a\\b. Line breaks are replaced outright instead.
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + '"';
}

// Builds one JSON object, member by member.
class Object {
public:
    // json must be finished JSON, since it goes in unquoted: nested objects and arrays come this
    // way, and plain text in a std::string would too. The returned reference lets calls chain on a
    // temporary, which lives until the closing Json() has made its copy.
    Object& Add(std::string_view name, const std::string& json)
    {
        // text is just the opening brace until the first member, so a length above 1 means a comma
        // is due.
        text += (text.size() > 1 ? "," : "") + Quoted(name) + ":" + json;
        return *this;
    }
    Object& Add(std::string_view name, std::string_view value) { return Add(name, Quoted(value)); }
    // A char pointer converts equally well to std::string and std::string_view, so without this
    // overload such a call would be ambiguous.
    Object& Add(std::string_view name, const char* value) { return Add(name, Quoted(value)); }
    Object& Add(std::string_view name, int value) { return Add(name, std::to_string(value)); }
    // Keeps the full unsigned range: through the int overload 0x80000000 would come out as
    // -2147483648.
    Object& Add(std::string_view name, std::uint32_t value) { return Add(name, std::to_string(value)); }
    // Closes a copy and leaves text open; with no member added the result is {}.
    [[nodiscard]] std::string Json() const { return text + "}"; }

private:
    std::string text = "{";
};

template<typename Items, typename Write> std::string Array(const Items& items, Write write)
{
    // The comma rule is the one in Object::Add. write returns an item's finished JSON, and no
    // items give [].
    std::string json = "[";
    for (const auto& item : items)
        json += (json.size() > 1 ? "," : "") + write(item);
    return json + "]";
}

// Each control with its place rounded to pixels as the desktop windows round it.
std::string Controls(std::span<const forms::Control> controls)
{
    // left and top stay relative to the parent named beside them; they are not added up as
    // PlaceInWindow does for the desktop windows.
    return Array(controls, [](const forms::Control& control) {
        using forms::Twips;
        return Object()
            .Add("name", control.name)
            .Add("parent", control.parent)
            .Add("caption", control.caption)
            .Add("left", Twips(control.place.left))
            .Add("top", Twips(control.place.top))
            .Add("width", Twips(control.place.width))
            .Add("height", Twips(control.place.height))
            .Json();
    });
}

std::string Names(std::span<const std::string_view> names)
{
    return Array(names, [](std::string_view name) { return Quoted(name); });
}

// A size of font in points, 72 to the inch, as whole pixels at 96 dots per inch.
int FontPixels(double points)
{
    // 72.0 keeps the division from being an integer one. With 1440 twips to the inch a point is 20
    // twips, and a pixel at 96 dots per inch is 15: 8.25 points make 165 twips, so 11 pixels.
    constexpr double TwipsPerPoint = forms::TwipsPerInch / 72.0;
    return int(std::lround(points * TwipsPerPoint / forms::TwipsPerPixel));
}

std::string Definitions()
{
    namespace main = forms::frmMain;
    namespace author = forms::frmAuthor;
    using forms::Twips;
    // The windows and the operations are built as std::string first, so that the last object takes
    // them as JSON and not as quoted text.
    const std::string frmMain = Object()
                                    .Add("caption", main::Caption)
                                    .Add("clientWidth", Twips(main::ClientWidth))
                                    .Add("clientHeight", Twips(main::ClientHeight))
                                    .Add("timerIntervalMilliseconds", main::TimerIntervalMilliseconds)
                                    .Add("controls", Controls(main::Controls))
                                    .Add("mnuAuthor", main::mnuAuthor)
                                    .Add("pictureName", main::PictureName)
                                    .Add("pictureDescription", main::PictureDescription)
                                    .Add("tabOrder", Names(main::TabOrder))
                                    .Json();
    const std::string frmAuthor = Object()
                                      .Add("caption", author::Caption)
                                      .Add("clientWidth", Twips(author::ClientWidth))
                                      .Add("clientHeight", Twips(author::ClientHeight))
                                      .Add("frameCaptionFontPixels", FontPixels(author::FrameCaptionFontSize))
                                      .Add("controls", Controls(author::Controls))
                                      .Add("authorNote", author::AuthorNote)
                                      .Add("contactLines", author::ContactLines)
                                      .Add("cmdOkAccessibleName", author::cmdOkAccessibleName)
                                      .Add("tabOrder", Names(author::TabOrder))
                                      .Json();
    const std::string operations = Array(RasterOperations, [](const RasterOperation& operation) {
        return Object()
            .Add("code", operation.code)
            .Add("name", operation.name)
            .Add("formula", operation.formula)
            .Json();
    });
    // A default StampOperations supplies the two codes. They go out as bare numbers without names,
    // so their order counts: the mask's first, then the image's.
    const StampOperations programs;
    return Object()
        .Add("defaultFontPixels", FontPixels(forms::DefaultFontSize))
        .Add("frmMain", frmMain)
        .Add("frmAuthor", frmAuthor)
        .Add("rasterOperations", operations)
        .Add("programOperations",
            Array(std::array { programs.mask, programs.image },
                [](std::uint32_t code) { return std::to_string(code); }))
        .Json();
}

} // namespace

int main()
{
    std::puts(Definitions().c_str());
    return 0;
}
