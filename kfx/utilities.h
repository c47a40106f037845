#pragma once

// Shell and file helpers of the fluent framework, the system theme queries that feed the theme
// manager, and the colour helpers the controls derive their state colours with.

#include <cstdint>
#include <string>

#include "platform/gfx/color.h"

namespace kfx {

using platform::TColor;

// ---- System theme ---------------------------------------------------------------------------
// Both read the registry store's mirror of the desktop (brought up to date first) and never
// show a message: a missing key or value, or an unreadable store, gives the fallback.

// True only when "AppsUseLightTheme" exists and is not 1.
bool SystemDarkTheme();
// The DWM accent colour without its alpha byte, 0xD77800 when it cannot be read; Brighten adds
// 50 to each channel (clamped).
TColor SystemAccentColor(bool Brighten);
// Major version plus a tenth of the minor one.
float WindowsVersionNumber();

// ---- Colours --------------------------------------------------------------------------------

// The colour as RGB (system colours resolved), Amount added to each channel, clamped.
TColor ChangeColorLight(TColor Color, int Amount);
// Per channel From + (To - From) * Alpha div 255, truncating toward zero; system colours are
// not resolved.
TColor ColorBlend(TColor FromColor, TColor ToColor, int Alpha);
// (red + green + blue) / 3, truncated; system colours are not resolved.
int GetColorLuminance(TColor Color);
// The grey of the colour's mean channel (system colours resolved).
TColor GetColorGrayscale(TColor Color);
// 0xF3F3F3 behind a dark colour (luminance up to 150), 0x202020 behind a light one.
TColor GetContrastBackground(TColor Color);

// ---- Shell and files ------------------------------------------------------------------------

// Opens FileName (a program, a document or a link) with the shell verb "open", shown, in the
// caller's folder; Parameters are split by the Windows command-line rules. Failures are not
// reported.
void ShellOpen(const std::string& FileName, const std::string& Parameters = std::string());

// Size in bytes of the first file that matches Path (the file name part may hold the wildcards
// "*" and "?"), or -1 when none does.
std::int64_t GetFileSize(const std::string& Path);

} // namespace kfx
