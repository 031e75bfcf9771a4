// The app's frames drawn on a 2D canvas, for page.js: begin with the clear
// colour, images, filled rectangles, text lines, end; in logical coordinates
// scaled to the canvas's device pixels. The browser draws and composites
// it; images are the bitmaps the page decoded, so there is nothing to upload
// or release here (webgl_drawer.js is the other drawer, with the same calls).
'use strict';

function createCanvasDrawer(canvas) {
  const ctx = canvas.getContext('2d', { alpha: false });
  return {
    name: '2d',
    // The context that measures fonts.
    measuring: ctx,
    begin(r, g, b, scale) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = `rgb(${r},${g},${b})`;
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.setTransform(scale, 0, 0, scale, 0, 0);
    },
    image(bitmap, x, y, opacity) {
      ctx.globalAlpha = opacity;
      ctx.drawImage(bitmap, x, y);
      ctx.globalAlpha = 1;
    },
    rect(x, y, w, h, r, g, b) {
      ctx.fillStyle = `rgb(${r},${g},${b})`;
      ctx.fillRect(x, y, w, h);
    },
    text(font, lines, x, y, ascent, skip, r, g, b) {
      ctx.font = font;
      ctx.fillStyle = `rgb(${r},${g},${b})`;
      ctx.textBaseline = 'alphabetic';
      lines.forEach((line, i) => {
        if (line) ctx.fillText(line, x, y + ascent + i * skip);
      });
    },
    end() {},
    upload() {},
    release() {},
  };
}
