// SPDX-License-Identifier: MIT
#pragma once

// The two windows as their definitions store them: every control's name, caption
// and place, the texts they show and the order the keyboard visits them in. The
// Qt windows, the Win32 windows and the page all build themselves from these.

#include <array>
#include <string_view>

namespace tamberlow::forms {

// Window layouts are given in twips, 1/1440 inch: 15 twips to a pixel at 96 dots per inch.
inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPixel = 15;

// Rounds to the nearest pixel at 96 dots per inch.
[[nodiscard]] constexpr int Twips(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// A control's rectangle in twips, relative to its parent's client area.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

struct Control {
    // The name the window's code knows the control by.
    std::string_view name;
    // The control it sits in; empty for the window's own client area.
    std::string_view parent;
    // What it shows as its caption; empty for none.
    std::string_view caption;
    TwipsRect place;
};

// The size the controls were designed with where no other is given, in points.
inline constexpr double DefaultFontSize = 8.25;

namespace frmMain {

    inline constexpr std::string_view Caption = "Tamberlow";
    // The client area below the menu bar.
    inline constexpr int ClientWidth = 7620;
    inline constexpr int ClientHeight = 6825;
    inline constexpr int TimerIntervalMilliseconds = 10;

    inline constexpr Control Frame1 { "Frame1", "", "Controls", { 1808, 5910, 4005, 810 } };
    inline constexpr Control cmdStart { "cmdStart", "Frame1", "Start Animation", { 105, 255, 1215, 405 } };
    inline constexpr Control Command1 { "Command1", "Frame1", "Stop Animation", { 1320, 255, 1215, 405 } };
    inline constexpr Control cmdClear { "cmdClear", "Frame1", "Clear PictureBox", { 2535, 255, 1350, 405 } };
    inline constexpr Control Frame2 { "Frame2", "", "Picture", { 60, 30, 7470, 5760 } };
    inline constexpr Control picBack { "picBack", "Frame2", "", { 135, 270, 7200, 5400 } };
    inline constexpr Control picBuff { "picBuff", "Frame2", "", { 135, 270, 7200, 5400 } };
    inline constexpr Control Sprite1 { "Sprite1", "", "", { 4410, 390, 480, 480 } };
    inline constexpr Control Sprite2 { "Sprite2", "", "", { 5070, 405, 480, 480 } };
    inline constexpr Control Sprite3 { "Sprite3", "", "", { 5685, 405, 480, 480 } };
    inline constexpr Control Mask { "Mask", "", "", { 6270, 405, 480, 480 } };
    inline constexpr std::array Controls { Frame1, cmdStart, Command1, cmdClear, Frame2, picBack, picBuff,
        Sprite1, Sprite2, Sprite3, Mask };

    // The one item of the menu bar.
    inline constexpr std::string_view mnuAuthor = "About The Author";

    // What screen readers call the scene, and how they describe it.
    inline constexpr std::string_view PictureName = "Picture";
    inline constexpr std::string_view PictureDescription = "The background picture with the stamped discs";

    // The picture boxes and frames take no focus, so the stop button has it first.
    inline constexpr std::array TabOrder { Command1.name, cmdStart.name, cmdClear.name };

} // namespace frmMain

namespace frmAuthor {

    inline constexpr std::string_view Caption = "About The Author";
    inline constexpr int ClientWidth = 4905;
    inline constexpr int ClientHeight = 3930;
    // The frames' captions are larger than the rest of the window's text.
    inline constexpr double FrameCaptionFontSize = 9.75;

    inline constexpr Control Picture1 { "Picture1", "", "", { 15, 30, 4890, 3870 } };
    // A disabled button filling the picture box: the raised backdrop behind the frames.
    inline constexpr Control Command1 { "Command1", "Picture1", "", { 0, 0, 4830, 3810 } };
    inline constexpr Control Frame1 { "Frame1", "Picture1", "About the author", { 105, 60, 4590, 2010 } };
    inline constexpr Control Text1 { "Text1", "Frame1", "", { 165, 285, 4245, 1575 } };
    inline constexpr Control Frame2 { "Frame2", "Picture1", "Contacts", { 120, 2115, 4590, 1200 } };
    inline constexpr Control Text2 { "Text2", "Frame2", "", { 150, 285, 4245, 750 } };
    inline constexpr Control cmdOk { "cmdOk", "Picture1", "Bye ", { 1425, 3390, 2055, 330 } };
    inline constexpr std::array Controls { Picture1, Frame1, Text1, Frame2, Text2, cmdOk, Command1 };

    // The texts of the two text boxes, each line ended by CR LF as the definition stores them.
    inline constexpr std::string_view AuthorNote = "Tamberlow, by the Tamberlow developers.\r\n"
                                                   "Written for learning: read it, try it.\r\n"
                                                   "\r\n"
                                                   "Free under the MIT licence: use, copy,\r\n"
                                                   "change and pass on the program and its\r\n"
                                                   "source, keeping this copyright notice.\r\n"
                                                   "\r\n"
                                                   "Thank you for reading, and\r\n"
                                                   "have fun with it!\r\n";
    inline constexpr std::string_view ContactLines = "Web site about programming:\r\n"
                                                     "https://www.example.org/\r\n"
                                                     "\r\n"
                                                     "Web site about games:\r\n"
                                                     "https://games.example.com/\r\n"
                                                     "\r\n"
                                                     "E-mail:\r\n"
                                                     "The address is on the web site.\r\n";

    // What screen readers read for "Bye ": without its trailing space.
    inline constexpr std::string_view cmdOkAccessibleName = "Bye";

    // The contacts come first, then the note, then the button.
    inline constexpr std::array TabOrder { Text2.name, Text1.name, cmdOk.name };

} // namespace frmAuthor

} // namespace tamberlow::forms
