// What the page does for the app, as functions of the browser library
// (browser_library.js) that hand each call to the page (site/page.js).
// Strings are UTF-8; a list is its items joined by '\n'.
#pragma once

extern "C" {

// Drawing on the canvas, in the logical screen's coordinates.
void web_begin_frame(int r, int g, int b);
// Draws the image once it has arrived; asks for it on first use.
void web_draw_image(const char* name, double x, double y, double opacity);
void web_fill_rect(double x, double y, double w, double h, int r, int g, int b);
// Left-aligned lines of text in the pack's fonts; (x, y) is the top of the first line.
void web_draw_text(int heading, int pixels, const char* lines, double x, double y, int r, int g, int b);
void web_end_frame();
// Images fetched and decoded ahead, most wanted first, replacing the last list.
void web_load_ahead(const char* names);
// Drops decoded images: one, or every one neither in `kept` nor wanted ahead.
void web_release_image(const char* name);
void web_release_images_except(const char* kept);
// Whether an image has arrived since the last call (the picture may differ).
int web_take_arrivals();

// Sound: one at a time, fetched and decoded by the page. `frames` at `rate`
// a second is the sound's length as its file gives it (0 when not known): a
// decode of another length cannot be played.
void web_sound_play(const char* url, int looping, double frames, int rate);
void web_sound_stop();
void web_sound_pause();
void web_sound_resume();
// Whether the sound last started has run out (a one-shot one at its end, or
// one that could not be fetched or decoded).
int web_sound_ended();

// What the browser's media controls show: `status` 0 stopped (nothing is
// shown), 1 playing, 2 paused; the hadith's title on one line and the
// edition's name.
void web_media_state(int status, const char* title, const char* edition);

// The semantic layer beside the canvas (semantics.js): the tree of what the
// screen shows as app::semantic_json writes it, told only when it changed,
// and what a polite live region says of a change. 0 when the tree came as
// what changed of a screen the page does not keep: it is to be told whole.
int web_semantics(const char* tree);
void web_say(const char* text);

// The system.
void web_keep_awake();
int web_open_url(const char* url);
void web_quit();

}
