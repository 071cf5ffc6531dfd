// The imports of the program (src/web/web_host.h), handed on to the
// page (web/page/page.js; the modules beside it in web/page/ do the rest),
// which set Module.nuvoPage before the program started.
mergeInto(LibraryManager.library, {
  nuvo_host_wait: function (timeoutMs) { return Module.nuvoPage.wait(timeoutMs); },
  nuvo_host_mode: function (width, height) { Module.nuvoPage.mode(width, height); },
  nuvo_host_draw: function (layer, pixels, x, y, w, h) {
    Module.nuvoPage.draw(layer, HEAPU8.buffer, pixels, x, y, w, h);
  },
  nuvo_host_cursor: function (pixels, x, y, w, h) {
    Module.nuvoPage.cursor(pixels ? HEAPU8.buffer : null, pixels, x, y, w, h);
  },
  nuvo_host_text: function (row, text, length) { Module.nuvoPage.text(row, HEAPU8.buffer, text, length); },
  nuvo_host_blinking: function (any) { Module.nuvoPage.blinking(any !== 0); },
  nuvo_host_items: function (text, length) { Module.nuvoPage.items(HEAPU8.buffer, text, length); },
  nuvo_host_beep: function () { Module.nuvoPage.beep(); },
  nuvo_host_now: function () { return performance.now(); },
  nuvo_host_clock: function (fields) {
    var d = new Date();
    var values = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(),
                  Math.floor(d.getMilliseconds() / 10)];
    for (var i = 0; i < 7; i++) HEAP32[(fields >> 2) + i] = values[i];
  },
});
