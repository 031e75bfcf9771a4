// The app's frames drawn with WebGL, for page.js: the same calls as its 2D
// canvas drawer (begin with the clear colour, images, filled rectangles, text
// lines, end), in logical coordinates scaled to the canvas's device pixels.
// Every call becomes a quad in one batch, drawn with one texture at a time:
// an image's texture is made from its decoded bitmap the first time it is
// drawn and deleted when the page releases the bitmap; a text line is drawn
// in white by a 2D canvas into a texture of its own, kept in a cache bounded
// in bytes, and tinted with its colour; a rectangle is a white texel tinted.
// A lost context draws nothing until it is restored; then the textures are
// made again from the bitmaps the page still holds and `restored` is called,
// for the page to draw the screen again.
'use strict';

// A drawer on `canvas`, or null where the browser gives no WebGL context.
function createWebGLDrawer(canvas, restored) {
  const gl = canvas.getContext('webgl', {
    alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true,
    preserveDrawingBuffer: false,
  });
  if (!gl) return null;

  const quadsAtOnce = 2048;
  const floatsPerVertex = 8; // x, y, u, v and the premultiplied colour
  const textBytesKept = 16 << 20;
  const vertices = new Float32Array(quadsAtOnce * 4 * floatsPerVertex);

  // Text lines are drawn by the browser on this canvas, which also measures fonts.
  const lettering = document.createElement('canvas').getContext('2d');

  let program, sizeAt, white, batchTexture = null, quads = 0;
  let scale = 1, frame = 0;
  // bitmap -> its texture, for the bitmaps drawn since the context was made.
  let imageTextures = new Map();
  // `${scale} ${font} ${line}` -> { texture, width, height, left, up, bytes, frame }, least recently drawn first.
  let lines = new Map();
  let lineBytes = 0;

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    return shader;
  }

  // Binding a texture to make it ends the batch drawn with the one bound before.
  function newTexture(source) {
    flush();
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (source instanceof Uint8Array) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, source);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    }
    batchTexture = null;
    return t;
  }

  // The program, the buffers and the white texel: at the start and after a restore.
  function setUp() {
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, `
      attribute vec2 at; attribute vec2 uv; attribute vec4 tint;
      uniform vec2 size;
      varying vec2 texel; varying vec4 colour;
      void main() {
        gl_Position = vec4(at.x * 2.0 / size.x - 1.0, 1.0 - at.y * 2.0 / size.y, 0.0, 1.0);
        texel = uv;
        colour = tint;
      }`));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, `
      #ifdef GL_FRAGMENT_PRECISION_HIGH
      precision highp float;
      #else
      precision mediump float;
      #endif
      uniform sampler2D image;
      varying vec2 texel; varying vec4 colour;
      void main() { gl_FragColor = texture2D(image, texel) * colour; }`));
    gl.bindAttribLocation(program, 0, 'at');
    gl.bindAttribLocation(program, 1, 'uv');
    gl.bindAttribLocation(program, 2, 'tint');
    gl.linkProgram(program);
    gl.useProgram(program);
    sizeAt = gl.getUniformLocation(program, 'size');

    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, vertices.byteLength, gl.DYNAMIC_DRAW);
    const stride = floatsPerVertex * 4;
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, stride, 0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, stride, 8);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(2, 4, gl.FLOAT, false, stride, 16);
    const corners = new Uint16Array(quadsAtOnce * 6);
    for (let q = 0; q < quadsAtOnce; ++q) corners.set([0, 1, 2, 2, 1, 3].map((c) => q * 4 + c), q * 6);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, corners, gl.STATIC_DRAW);

    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    quads = 0;
    white = newTexture(new Uint8Array([255, 255, 255, 255]));
    imageTextures = new Map();
    lines = new Map();
    lineBytes = 0;
  }
  setUp();

  canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextrestored', () => {
    setUp();
    restored();
  });

  function flush() {
    if (!quads) return;
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices.subarray(0, quads * 4 * floatsPerVertex));
    gl.drawElements(gl.TRIANGLES, quads * 6, gl.UNSIGNED_SHORT, 0);
    quads = 0;
  }

  // A quad from (x0, y0) to (x1, y1) in device pixels, showing the whole of
  // `texture` tinted with the premultiplied colour (r, g, b, a).
  function quad(texture, x0, y0, x1, y1, r, g, b, a) {
    if (texture !== batchTexture || quads === quadsAtOnce) {
      flush();
      if (texture !== batchTexture) {
        gl.bindTexture(gl.TEXTURE_2D, texture);
        batchTexture = texture;
      }
    }
    let i = quads * 4 * floatsPerVertex;
    for (const [x, y, u, v] of [[x0, y0, 0, 0], [x1, y0, 1, 0], [x0, y1, 0, 1], [x1, y1, 1, 1]]) {
      vertices[i++] = x; vertices[i++] = y; vertices[i++] = u; vertices[i++] = v;
      vertices[i++] = r; vertices[i++] = g; vertices[i++] = b; vertices[i++] = a;
    }
    ++quads;
  }

  // A line's texture: the line drawn in white at the canvas's scale, its
  // origin `left` and `up` whole device pixels into it plus the fractions
  // (quarters of a pixel) where the 2D canvas would draw it, with room for the
  // ink outside its advance (marks above and below, overhangs).
  function lineOf(font, line, fx, fy) {
    const key = `${scale} ${fx} ${fy} ${font} ${line}`;
    let made = lines.get(key);
    if (made) {
      lines.delete(key);
    } else {
      lettering.font = font;
      const t = lettering.measureText(line);
      const left = Math.ceil((t.actualBoundingBoxLeft + 1) * scale);
      const up = Math.ceil((t.actualBoundingBoxAscent + 1) * scale);
      const width = left + Math.ceil((t.actualBoundingBoxRight + 1) * scale) + 1;
      const height = up + Math.ceil((t.actualBoundingBoxDescent + 1) * scale) + 1;
      // Sizing the canvas clears it and its state.
      const c = lettering.canvas;
      c.width = Math.max(1, width);
      c.height = Math.max(1, height);
      lettering.setTransform(scale, 0, 0, scale, 0, 0);
      lettering.font = font;
      lettering.fillStyle = '#fff';
      lettering.textBaseline = 'alphabetic';
      lettering.fillText(line, (left + fx) / scale, (up + fy) / scale);
      const texture = newTexture(c);
      made = { texture, width: c.width, height: c.height, left, up, bytes: c.width * c.height * 4, frame };
      lineBytes += made.bytes;
    }
    made.frame = frame;
    lines.set(key, made);
    return made;
  }

  // An image's texture, made the first time it is asked for.
  function textureOf(bitmap) {
    let texture = imageTextures.get(bitmap);
    if (!texture) {
      texture = newTexture(bitmap);
      imageTextures.set(bitmap, texture);
    }
    return texture;
  }

  // Lines not drawn this frame go, least recently drawn first, while the cache is over its bound.
  function trimLines() {
    for (const [key, made] of lines) {
      if (lineBytes <= textBytesKept || made.frame === frame) break;
      gl.deleteTexture(made.texture);
      lines.delete(key);
      lineBytes -= made.bytes;
    }
  }

  return {
    name: 'webgl',
    measuring: lettering,
    begin(r, g, b, canvasScale) {
      ++frame;
      scale = canvasScale;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(sizeAt, canvas.width, canvas.height);
      gl.clearColor(r / 255, g / 255, b / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
    },
    image(bitmap, x, y, opacity) {
      if (gl.isContextLost()) return;
      quad(textureOf(bitmap), x * scale, y * scale, (x + bitmap.width) * scale, (y + bitmap.height) * scale,
           opacity, opacity, opacity, opacity);
    },
    rect(x, y, w, h, r, g, b) {
      quad(white, x * scale, y * scale, (x + w) * scale, (y + h) * scale, r / 255, g / 255, b / 255, 1);
    },
    // Lines one below the other, `skip` apart, the first's baseline `ascent` below y.
    text(font, textLines, x, y, ascent, skip, r, g, b) {
      if (gl.isContextLost()) return;
      textLines.forEach((line, i) => {
        if (!line) return;
        // The line's origin in device pixels, to a quarter; the quad on whole
        // pixels, so that the texture's texels are the screen's.
        const ox = Math.round(x * scale * 4) / 4, oy = Math.round((y + ascent + i * skip) * scale * 4) / 4;
        const fx = ox - Math.floor(ox), fy = oy - Math.floor(oy);
        const made = lineOf(font, line, fx, fy);
        const left = Math.floor(ox) - made.left, top = Math.floor(oy) - made.up;
        quad(made.texture, left, top, left + made.width, top + made.height, r / 255, g / 255, b / 255, 1);
      });
    },
    end() {
      flush();
      trimLines();
    },
    // A bitmap's texture made as soon as it has been decoded, between frames.
    upload(bitmap) {
      if (!gl.isContextLost()) textureOf(bitmap);
    },
    release(bitmap) {
      const texture = imageTextures.get(bitmap);
      if (!texture) return;
      gl.deleteTexture(texture);
      imageTextures.delete(bitmap);
      if (batchTexture === texture) batchTexture = null;
    },
    // The textures held now: the images', the text lines' and their bytes, with the bound on those bytes.
    held() {
      return { images: imageTextures.size, lines: lines.size, lineBytes, lineBytesKept: textBytesKept };
    },
  };
}
