// What the web page provides to the program (web/library.js). The program
// runs as WebAssembly; these are its imports.
#pragma once

#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming): the page provides them by these names
extern "C" {

// Waits until a key arrives, `timeoutMs` passes (never when negative) or the
// page is shown again after being hidden. The page suspends the program
// here and lets the browser run.
int nuvo_host_wait(double timeoutMs);

// The picture is `width` x `height` pixels from now on (a mode change).
void nuvo_host_mode(int width, int height);

// Puts the `w` x `h` RGBA pixels at `pixels` onto the screen at (x, y);
// `layer` 0 is the picture, 1 the half of the blink in which blinking glyphs
// are hidden (clear where nothing blinks).
void nuvo_host_draw(int layer, const std::uint32_t* pixels, int x, int y, int w, int h);

// Whether any cell of the screen blinks, told whenever that changes.
void nuvo_host_blinking(int any);

// Shows the blinking cursor: the `w` x `h` RGBA cell at `pixels` with the
// cursor drawn, standing at pixel (x, y); hides it when `pixels` is null.
void nuvo_host_cursor(const std::uint32_t* pixels, int x, int y, int w, int h);

// Row `row` (from 1) of the screen reads `length` bytes of UTF-8 text at
// `text` from now on: what a screen reader is given.
void nuvo_host_text(int row, const char* text, int length);

// The items of the picture that a tap or a click chooses, from now on:
// `length` bytes of UTF-8 at `text`, one item a line, each
// "row first-column last-column letter name last-row" (rows and columns
// from 1, the fields parted by tabs); no items when `length` is 0.
void nuvo_host_items(const char* text, int length);

void nuvo_host_beep();

// Milliseconds on a steady clock.
double nuvo_host_now();

// The local date and time: year, month, day, hour, minute, second, hundredths.
void nuvo_host_clock(int* fields);

}
// NOLINTEND(readability-identifier-naming)
