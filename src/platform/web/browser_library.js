// The functions browser.h declares: each hands its call to the page
// (site/page.js, the global hadithPage), with C strings made into JavaScript ones.
mergeInto(LibraryManager.library, {
  web_begin_frame: function (r, g, b) { hadithPage.beginFrame(r, g, b); },
  web_draw_image: function (name, x, y, opacity) { hadithPage.drawImage(UTF8ToString(name), x, y, opacity); },
  web_fill_rect: function (x, y, w, h, r, g, b) { hadithPage.fillRect(x, y, w, h, r, g, b); },
  web_draw_text: function (heading, pixels, lines, x, y, r, g, b) {
    hadithPage.drawText(heading !== 0, pixels, UTF8ToString(lines), x, y, r, g, b);
  },
  web_end_frame: function () { hadithPage.endFrame(); },
  web_load_ahead: function (names) { hadithPage.loadAhead(UTF8ToString(names)); },
  web_release_image: function (name) { hadithPage.releaseImage(UTF8ToString(name)); },
  web_release_images_except: function (kept) { hadithPage.releaseImagesExcept(UTF8ToString(kept)); },
  web_take_arrivals: function () { return hadithPage.takeArrivals() ? 1 : 0; },
  web_sound_play: function (url, looping, frames, rate) {
    hadithPage.sound.play(UTF8ToString(url), looping !== 0, { frames, rate });
  },
  web_sound_stop: function () { hadithPage.sound.stop(); },
  web_sound_pause: function () { hadithPage.sound.pause(); },
  web_sound_resume: function () { hadithPage.sound.resume(); },
  web_sound_ended: function () { return hadithPage.sound.ended() ? 1 : 0; },
  web_media_state: function (status, title, edition) {
    hadithPage.media.show(status, UTF8ToString(title), UTF8ToString(edition));
  },
  web_semantics: function (tree) { return hadithPage.semantics.show(UTF8ToString(tree)) ? 1 : 0; },
  web_say: function (text) { hadithPage.semantics.say(UTF8ToString(text)); },
  web_keep_awake: function () { hadithPage.keepAwake(); },
  web_open_url: function (url) { return hadithPage.openUrl(UTF8ToString(url)) ? 1 : 0; },
  web_quit: function () { hadithPage.quit(); },
});
