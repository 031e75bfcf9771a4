// The site's web forms on a phone: every sound piece and probe decodes here
// to the frames the index gives, in FLAC to the desktop pack's very samples
// and in Ogg Vorbis close to them; a segment's piece loops sample for
// sample; a recitation's pieces are scheduled back to back at the context
// time of their first sample; the images' WebP, in their bundles or alone,
// decode to the PNG's pixels; the first screen fetches nothing the menu does
// not draw, and the fonts come after it; a character beyond the fonts'
// subset is still drawn; the eight longest recitations leave no more decoded
// pieces than the bound; and tools/web_serve.py answers as a static host
// should (encodings, types, lifetimes, 304, nothing outside the site).
// node webforms_test.mjs SITE NODE_MODULES DESKTOP_PACK WEB_SERVE
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { runCases, check, tap, until } from './browser.mjs';

const [site, nodeModules, desktopPack, webServe] = process.argv.slice(2);
if (!desktopPack || !webServe) {
  console.error('usage: node webforms_test.mjs SITE NODE_MODULES DESKTOP_PACK WEB_SERVE');
  process.exit(2);
}
const cases = [];
const test = (name, body) => cases.push({ name, body });

// The site's index: each sound's pieces and each image's file.
const index = readFileSync(join(site, 'pack/pack-index.txt'), 'utf8').split('\n').map((l) => l.split(' '));
const pieces = new Map(index.filter((w) => w[0] === 'pieces')
  .map((w) => [w[1], { rate: Number(w[2]), channels: Number(w[3]), frames: w.slice(4).map(Number) }]));
const soundOf = new Map(index.filter((w) => w[0] === 'sound').map((w) => [Number(w[1]), w[2]]));
const imageOf = new Map(index.filter((w) => w[0] === 'image').map((w) => [w[1], w.slice(4)]));
const probe = index.find((w) => w[0] === 'probe');

// A desktop pack's 8- or 16-bit PCM WAV as samples from -1 to 1, as Web Audio gives them.
function wavSamples(file) {
  const b = readFileSync(file);
  let at = 12, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') bits = b.readUInt16LE(at + 22);
    if (id === 'data') {
      const out = [];
      for (let i = at + 8; i + bits / 8 <= at + 8 + size; i += bits / 8) {
        out.push(bits === 8 ? (b[i] - 128) / 128 : b.readInt16LE(i) / 32768);
      }
      return out;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data`);
}

// Decodes sounds/FILE in the page as the page does, at the rate given:
// { frames, samples: the first channel }.
const decoded = (page, file, rate) => page.evaluate(async (file, rate) => {
  const bytes = await (await fetch(`pack/sounds/${file}`)).arrayBuffer();
  const b = await hadithPage.sound.decoder(1, rate).decodeAudioData(bytes);
  return { frames: b.length, samples: Array.from(b.getChannelData(0)) };
}, file, rate);

test('the first screen fetches only what the menu draws, each once; the fonts come after it', async ({ page }) => {
  // The page's first load, as this is the first case: a reload may take the
  // fonts from the browser's memory, which then names no fetch of them.
  await page.waitForFunction(() => document.fonts.status === 'loaded' && document.fonts.size >= 2, { timeout: 10000 });
  const { before, after } = await page.evaluate(() => {
    const ms = hadithPage.firstScreenMs;
    // Started before it: some engines give times to the millisecond, and a
    // fetch begun as the first screen showed may fall on its millisecond.
    const path = (e) => new URL(e.name).pathname.slice(1);
    const entries = performance.getEntriesByType('resource');
    return { before: entries.filter((e) => e.startTime < ms).map(path), after: entries.filter((e) => e.startTime >= ms).map(path) };
  });
  const menu = /^(pack_rules|page-scripts|hadith-reader)\.js$|^hadith-reader\.wasm$|^pack\/(pack-index\.txt|texts\.bundle|images\/menu\.bundle)$|^manifest\.webmanifest$|^icons\//;
  const other = before.filter((p) => !menu.test(p));
  check(other.length === 0, `fetched before the first screen: ${other.join(', ')}`);
  check(before.includes('pack/images/menu.bundle') && before.includes('hadith-reader.wasm'), `before: ${before.join(', ')}`);
  // Each once: an engine that does not hand a preload to the page's fetch would fetch them twice.
  const twice = before.filter((p, i) => before.indexOf(p) !== i && !p.startsWith('icons/'));
  check(twice.length === 0, `fetched twice before the first screen: ${twice.join(', ')}`);
  check(['fonts/heading.woff2', 'fonts/small.woff2'].every((f) => after.includes(f)), `after: ${after.join(', ')}`);
});

test('every sound piece and probe decodes here to the frames the index gives; each segment is its ' +
     'desktop sound, sample for sample in FLAC, near in Ogg Vorbis', async ({ page }) => {
  const form = await page.evaluate(() => hadithPage.sound.chooseForm());
  check(form === 'ogg', `the page chose ${form}`);
  for (const f of ['ogg', 'flac']) {
    const d = await decoded(page, `probe.${f}`, Number(probe[2]));
    check(d.frames === Number(probe[1]), `probe.${f}: ${d.frames} frames, the index says ${probe[1]}`);
  }
  const lengths = await page.evaluate(async (all) => {
    const out = [];
    for (const [name, { rate, frames }] of all) {
      for (let k = 0; k < frames.length; ++k) {
        const bytes = await (await fetch(`pack/sounds/${name}-${k}.ogg`)).arrayBuffer();
        out.push([`${name}-${k}`, (await hadithPage.sound.decoder(1, rate).decodeAudioData(bytes)).length, frames[k]]);
      }
    }
    return out;
  }, [...pieces]);
  const wrong = lengths.filter(([, got, want]) => got !== want);
  check(lengths.length > 200 && wrong.length === 0, `of ${lengths.length} pieces, off: ${JSON.stringify(wrong.slice(0, 5))}`);
  // Hadith 24's segments against the desktop pack's own sounds.
  for (const id of [2401, 2407, 2414]) {
    const [name, k] = soundOf.get(id).split('-');
    const want = wavSamples(join(desktopPack, `sounds/${id}.wav`));
    const { rate } = pieces.get(name);
    const flac = await decoded(page, `${name}-${k}.flac`, rate);
    // The same integers; an engine may scale the positive ones by 1/32767 (Chromium does), a 16-bit step at most.
    const off = flac.samples.filter((v, i) => !(Math.abs(v - want[i]) < 2 ** -14)).length;
    check(flac.frames === want.length && off === 0, `${id}: ${off} samples of the FLAC piece are not the desktop sound's`);
    const ogg = await decoded(page, `${name}-${k}.ogg`, rate);
    const rms = Math.sqrt(ogg.samples.reduce((sum, v, i) => sum + (v - want[i]) ** 2, 0) / want.length);
    check(ogg.frames === want.length && rms < 0.05, `${id}: Ogg Vorbis ${ogg.frames} frames, error ${rms}`);
  }
});

test('a segment loops sample for sample: its piece rendered looping repeats exactly', async ({ page }) => {
  const [name, k] = soundOf.get(701).split('-');
  const { rate, frames } = pieces.get(name);
  const result = await page.evaluate(async (file, rate, length) => {
    const bytes = await (await fetch(`pack/sounds/${file}`)).arrayBuffer();
    const buffer = await hadithPage.sound.decoder(1, rate).decodeAudioData(bytes);
    // Looped as the page loops a segment, two and a half times over.
    const render = new OfflineAudioContext(1, Math.floor(length * 2.5), rate);
    const s = render.createBufferSource();
    s.buffer = buffer;
    s.loop = true;
    s.connect(render.destination);
    s.start(0);
    const out = (await render.startRendering()).getChannelData(0), one = buffer.getChannelData(0);
    let off = 0;
    for (let i = 0; i < out.length; ++i) if (out[i] !== one[i % one.length]) ++off;
    return { length: buffer.length, off };
  }, `${name}-${k}.ogg`, rate, frames[Number(k)]);
  check(result.length === frames[Number(k)] && result.off === 0,
        `a loop of ${result.length} frames (the index says ${frames[Number(k)]}), ${result.off} samples off`);
});

test('a recitation plays its pieces back to back, each at the context time of its first sample; ' +
     'at most the bound of pieces stays decoded over the eight longest', async ({ page }) => {
  await tap(page, [360, 1240]);
  await page.waitForFunction(() => hadithPage.sound.context !== null, { timeout: 5000 });
  const longest = [...pieces].filter(([name]) => /^[0-9]+$/.test(name))
    .sort((a, b) => b[1].frames.reduce((x, y) => x + y) - a[1].frames.reduce((x, y) => x + y)).slice(0, 8);
  for (const [name, { rate, frames }] of longest) {
    const seen = await page.evaluate(async (name) => {
      hadithPage.sound.play(`pack/sounds/${name}`, false);
      const until = Date.now() + 10000;
      while (Date.now() < until && !(hadithPage.sound.current.nodes.length >= 2)) await new Promise((r) => setTimeout(r, 20));
      const cur = hadithPage.sound.current;
      return { nodes: cur.nodes.map((n) => [n.k, n.when]), held: hadithPage.sound.held(), kept: hadithPage.sound.kept };
    }, name);
    check(seen.nodes.length === 2 && seen.nodes[0][0] === 0 && seen.nodes[1][0] === 1,
          `recitation ${name}: scheduled ${JSON.stringify(seen.nodes)}`);
    const gap = (seen.nodes[1][1] - seen.nodes[0][1]) * rate - frames[0];
    check(Math.abs(gap) < 1e-6 * rate, `recitation ${name}: the second piece starts ${gap} frames from the first's end`);
    check(seen.held <= seen.kept && seen.kept <= 3, `recitation ${name}: ${seen.held} pieces kept decoded`);
  }
  await page.evaluate(() => hadithPage.sound.stop());
});

test('a recitation played looping goes on from its last piece to its first at the sample after its end',
  async ({ page }) => {
    const { rate, frames } = pieces.get('1');
    const length = frames.reduce((a, b) => a + b) / rate;
    const seen = await page.evaluate(async (length) => {
      const sound = hadithPage.sound;
      sound.play('pack/sounds/1', true);
      await new Promise((r) => setTimeout(r, 50));
      // Half a second before its end, as a pause there and a resume would leave it.
      sound.pause();
      sound.current.offset = length - 0.5;
      sound.resume();
      const until = Date.now() + 10000;
      while (Date.now() < until && sound.current.nodes.length < 2) await new Promise((r) => setTimeout(r, 20));
      const nodes = sound.current.nodes.map((n) => [n.k, n.when]);
      sound.stop();
      return nodes;
    }, length);
    const last = frames.length - 1;
    check(seen.length === 2 && seen[0][0] === last && seen[1][0] === 0, `scheduled ${JSON.stringify(seen)}`);
    const gap = (seen[1][1] - seen[0][1]) * rate - 0.5 * rate;
    check(Math.abs(gap) < 1, `the first piece again ${gap} frames from the end of the last`);
  });

test('the images\' WebP, in their bundles or alone, decode here to the PNG\'s pixels', async ({ page }) => {
  for (const name of ['menu_title', 'btn_start', 'btn_hadith24', 'tool_tip_loop', 'hadith24_pg2_ar', 'highlight2401']) {
    const [file, offset, length] = imageOf.get(name);
    check(file && (name.startsWith('hadith') || name.startsWith('highlight') ? offset === undefined : offset !== undefined),
          `${name}: in ${file}`);
    const png = readFileSync(join(desktopPack, `images/${name}.png`)).toString('base64');
    const same = await page.evaluate(async (file, offset, length, png) => {
      let blob = await (await fetch(`pack/${file}`)).blob();
      // A lone image has no offset: undefined here, or null from a driver that gives it as JSON.
      if (offset != null) blob = blob.slice(Number(offset), Number(offset) + Number(length));
      // The decoded pixels as the files hold them: neither premultiplied nor
      // colour-managed (each decoder premultiplies by its own rounding: drawn,
      // a pixel at alpha 9 may differ by one level of its premultiplied value).
      const pixels = async (b) => {
        const bitmap = await createImageBitmap(b, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        c.drawImage(bitmap, 0, 0);
        return c.getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const a = await pixels(new Blob([blob], { type: 'image/webp' }));
      const b = await pixels(new Blob([Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0))], { type: 'image/png' }));
      return a.length === b.length && a.every((v, i) => v === b[i]);
    }, file, offset, length, png);
    check(same, `${name}: not the PNG's pixels`);
  }
});

test('a character beyond the fonts\' subset is drawn in the browser\'s own font, the subset\'s in its own',
  async ({ page }) => {
    const widths = await page.evaluate(() => {
      const c = new OffscreenCanvas(10, 10).getContext('2d');
      const w = (font, text) => { c.font = font; return c.measureText(text).width; };
      return { beyond: [w('40px hadith-heading, sans-serif', 'Ж'), w('40px sans-serif', 'Ж')],
               within: [w('40px hadith-heading, sans-serif', 'Hadith'), w('40px sans-serif', 'Hadith')] };
    });
    check(widths.beyond[0] > 0 && widths.beyond[0] === widths.beyond[1], `beyond the subset: ${widths.beyond}`);
    check(widths.within[0] > 0 && widths.within[0] !== widths.within[1], `within the subset: ${widths.within}`);
  });

// tools/web_serve.py on a free port of the loopback, ended with the case.
async function webServer() {
  const child = spawn('python3', [webServe, site, '--bind', '127.0.0.1', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /on (http:\/\/[^ ]+\/)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`web_serve.py ended (${code})`)));
    setTimeout(() => reject(new Error('web_serve.py did not start')), 10000);
  });
  return { url, stop: () => child.kill() };
}

test('make web-serve answers as a static host should: the compressed copy the browser takes, each type, ' +
     'lifetimes by name, 304 for a file it has, nothing outside the site', async () => {
  const server = await webServer();
  try {
    const get = (path, headers = {}) => fetch(server.url + path, { headers });
    const cases = [
      ['', 'br', 'text/html; charset=utf-8', 'no-cache', 'index.html', brotliDecompressSync],
      ['hadith-reader.wasm?v=x', 'gzip', 'application/wasm', 'public, max-age=31536000, immutable', 'hadith-reader.wasm',
       gunzipSync],
      ['pack/pack-index.txt', 'br, gzip', 'text/plain; charset=utf-8', 'public, max-age=31536000, immutable',
       'pack/pack-index.txt', brotliDecompressSync],
      ['service-worker.js', 'identity', 'text/javascript; charset=utf-8', 'no-cache', 'service-worker.js', null],
      ['pack/images/hadith24_pg2_ar.webp', 'br', 'image/webp', 'public, max-age=31536000, immutable',
       'pack/images/hadith24_pg2_ar.webp', null],
      ['manifest.webmanifest', '', 'application/manifest+json', 'no-cache', 'manifest.webmanifest', null],
    ];
    for (const [path, accept, type, cache, file, decode] of cases) {
      // Node's fetch takes the encodings it is given and decompresses what it can: the raw bytes are read here.
      const r = await get(path, { 'Accept-Encoding': accept });
      const encoding = r.headers.get('content-encoding');
      const body = Buffer.from(await r.arrayBuffer());
      const want = readFileSync(join(site, file));
      check(r.status === 200 && r.headers.get('content-type') === type && r.headers.get('cache-control') === cache,
            `${path}: ${r.status} ${r.headers.get('content-type')} ${r.headers.get('cache-control')}`);
      const expected = decode ? (accept.startsWith('br') ? 'br' : 'gzip') : null;
      check(encoding === expected || (expected && encoding === null && body.equals(want)),
            `${path} with ${accept}: encoded ${encoding}`);
      check(body.equals(want) || (decode && decode(body).equals(want)), `${path}: not the file's bytes`);
      if (decode) check(r.headers.get('vary') === 'Accept-Encoding', `${path}: vary ${r.headers.get('vary')}`);
      const again = await get(path, { 'Accept-Encoding': accept, 'If-None-Match': r.headers.get('etag') });
      check(again.status === 304, `${path} asked again: ${again.status}`);
    }
    for (const path of ['../Makefile', '%2e%2e/Makefile', 'pack/.hadith-web-pack', 'pack/', 'no-such-file']) {
      const r = await get(path);
      check(r.status === 404, `${path}: ${r.status}`);
    }
    const post = await fetch(server.url, { method: 'POST', body: 'x' });
    check(post.status === 501 || post.status === 405, `POST: ${post.status}`);
  } finally {
    server.stop();
  }
});

await runCases(cases, { site, nodeModules });
