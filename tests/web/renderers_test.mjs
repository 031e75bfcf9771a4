// The page's two renderers, the 2D canvas and WebGL, side by side in each
// engine as a phone: the same screens give the same pixels within a small
// tolerance (the edges' anti-aliasing and the texture filtering differ); a lost
// WebGL context comes back with the same picture; a browser without WebGL gets
// the 2D canvas. In Firefox and WebKit each screen's canvas is also compared
// with Chromium's, reached the same way: the same picture within 2 of 255 on
// average. node renderers_test.mjs SITE NODE_MODULES [--engine=NAME]
import { serve, launch, phone, shot, until, tap, toPage, middleOf, settledOn, check, engine, firstScreenShown,
         reportCase } from './browser.mjs';
import { launchEngine } from './driver/index.mjs';

const [site, nodeModules] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node renderers_test.mjs SITE NODE_MODULES');
  process.exit(2);
}
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
// A pixel differs when a channel differs by more than this; so many may differ.
const channelTolerance = 32;
// In Firefox and WebKit the text lines' glyphs differ more: their 2D canvases
// place glyphs otherwise than at the quarter pixel where WebGL's line texture
// is drawn (the differences lie on the lines' edges alone; WebGL is the
// measured option, the 2D canvas the default).
const differingAllowed = engine === 'chromium' ? 0.0005 : 0.006;
// Another engine's canvas beside Chromium's: the mean difference of a channel, of 255, at most.
const engineMeanAllowed = 2.0;

const server = await serve(site);
const browser = await launch(nodeModules);
// Chromium beside another engine, for its pictures.
const reference = engine === 'chromium' ? null : await launchEngine('chromium', nodeModules);
let failed = 0;

// Each page in a context of its own: in WebKit a browser of its own too, whose
// touches and offline copy no other page shares.
const contexts = [];
async function open(renderer, before = () => {}, inBrowser = browser) {
  const context = await inBrowser.newContext();
  contexts.push(context);
  const page = await context.newPage();
  await page.preload((t) => {
    if (location.protocol === 'http:') localStorage.setItem('hadith-reader/data.ini', t);
  }, tourDone);
  await before(page);
  await page.emulate(phone);
  await page.goto(`${server.url}?renderer=${renderer}`);
  await firstScreenShown(page);
  return { page };
}

// The page's picture once the app rests, as PNG bytes: the canvas alone, without the offline
// copy's line, which comes and goes over it on its own time.
async function picture(page) {
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  await page.evaluate(() => {
    const style = document.createElement('style');
    style.textContent = '#offline { display: none !important; }';
    document.head.appendChild(style);
    // Painted without it before the picture is taken (WebKit's is of the last frame painted).
    return new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));
  });
  return page.screenshot();
}

// The mean difference of the colour channels of two canvases' pixels, of 255.
function meanDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 255;
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
  }
  return sum / ((a.data.length / 4) * 3);
}

// How two pictures differ: the share of pixels beyond the tolerance, and the largest channel difference.
const comparer = await browser.newPage();
async function difference(a, b) {
  return comparer.evaluate(async (a, b, tolerance) => {
    const pixels = async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      return c.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.width !== q.width || p.height !== q.height) return { share: 1, largest: 255 };
    let differing = 0, largest = 0, box = null;
    for (let i = 0; i < p.data.length; i += 4) {
      const d = Math.max(Math.abs(p.data[i] - q.data[i]), Math.abs(p.data[i + 1] - q.data[i + 1]),
                         Math.abs(p.data[i + 2] - q.data[i + 2]));
      if (d > tolerance) {
        ++differing;
        const x = (i / 4) % p.width, y = Math.floor(i / 4 / p.width);
        box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
      }
      largest = Math.max(largest, d);
    }
    return { share: differing / (p.width * p.height), largest, box };
  }, Buffer.from(a).toString('base64'), Buffer.from(b).toString('base64'), channelTolerance);
}

async function same(a, b, what) {
  const { share, largest, box } = await difference(a, b);
  check(share <= differingAllowed, `${what}: ${(share * 100).toFixed(3)}% of the pixels differ ` +
                                   `(largest difference ${largest}, within ${box})`);
}

async function run(name, body) {
  if (!(await reportCase(name, body))) ++failed;
}

try {
  const two = await open('2d'), gl = await open('webgl');
  const pages = [two.page, gl.page];
  const chromium = reference ? (await open('2d', () => {}, reference)).page : null;
  const means = [];
  check(await two.page.evaluate(() => hadithPage.renderer) === '2d', '?renderer=2d does not draw on a 2D canvas');
  check(await gl.page.evaluate(() => hadithPage.renderer) === 'webgl', '?renderer=webgl does not draw with WebGL');

  // Each screen reached the same way in both pages, then both pictures compared.
  const screens = [
    ['the menu', async () => {}],
    ['the favourites screen, its heading drawn as text', async (page) => {
      await tap(page, 'btn_favourites');
      await until(page, (s) => s.elements.some((e) => e.kind === 'favourites'), 'the favourites screen');
    }],
    ['the list with a finger on a title, its banner drawn as text on a band', async (page) => {
      await page.keyboard.press('Escape');
      await until(page, (s) => s.screen === 'menu' && !s.elements.some((e) => e.kind === 'favourites'), 'the menu');
      await tap(page, 'btn_start');
      await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith07' && e.active), 'the list');
      // The list come to rest, so that the finger lands on it where it stays.
      await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
      const s = await shot(page);
      const [x, y] = await toPage(page, middleOf(s, 'btn_hadith07'));
      await page.touchscreen.touchStart(x, y);
      await until(page, (s) => s.state.btn_pressed === 7, 'title 7 held');
    }],
    ['hadith 7 with a segment\'s overlay', async (page) => {
      await page.touchscreen.touchEnd();
      await settledOn(page, 7, 'hadith 7 opened from its title');
      await tap(page, 'btn_play_next');
      await until(page, (s) => s.elements.some((e) => e.kind === 'highlight701' && e.active && e.visible),
                  'segment 701 with its overlay');
      await tap(page, 'pause');
      await until(page, (s) => s.sound.paused, 'paused');
    }],
  ];
  // name -> [the 2D canvas's picture, WebGL's]
  const pictures = new Map();
  for (const [name, reach] of screens) {
    await run(`${name}: the same pixels from both renderers`, async () => {
      const shots = [];
      for (const page of pages) {
        await page.bringToFront();
        await reach(page);
        shots.push(await picture(page));
      }
      pictures.set(name, shots);
      await same(shots[0], shots[1], name);
      if (chromium) {
        await reach(chromium);
        await chromium.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
        const [mine, theirs] = [await two.page.canvasPixels(), await chromium.canvasPixels()];
        check(mine.width === theirs.width && mine.height === theirs.height,
              `${name}: ${engine}'s canvas is ${mine.width} x ${mine.height}, Chromium's ${theirs.width} x ${theirs.height}`);
        const mean = meanDifference(mine, theirs);
        means.push(mean);
        console.log(`      ${name}: ${engine}'s canvas ${mean.toFixed(2)} of 255 from Chromium's on average`);
        check(mean <= engineMeanAllowed, `${name}: ${engine}'s canvas is ${mean.toFixed(2)} of 255 from Chromium's`);
      }
    });
  }
  if (chromium) {
    const mean = means.reduce((a, b) => a + b, 0) / Math.max(1, means.length);
    console.log(`      over the walk: ${engine}'s canvas ${mean.toFixed(2)} of 255 from Chromium's on average`);
  }

  await run('a lost WebGL context comes back with the same picture', async () => {
    const page = gl.page;
    await page.bringToFront();
    await page.evaluate(() => {
      const lose = document.getElementById('screen').getContext('webgl').getExtension('WEBGL_lose_context');
      window.loseForTest = lose;
      return new Promise((resolve) => {
        document.getElementById('screen').addEventListener('webglcontextlost', resolve, { once: true });
        lose.loseContext();
      });
    });
    await page.evaluate(() => new Promise((resolve) => {
      document.getElementById('screen').addEventListener('webglcontextrestored', resolve, { once: true });
      window.loseForTest.restoreContext();
    }));
    const before = [...pictures.values()].pop();
    check(before !== undefined, 'no picture from before the loss');
    await same(before[1], await picture(page), 'after the context was restored');
  });

  await run('WebGL\'s textures: an image\'s goes with its bitmap, text lines stay within a bound', async () => {
    const held = await gl.page.evaluate(async () => {
      const c = document.createElement('canvas');
      c.width = 1170;
      c.height = 2079;
      const drawer = createWebGLDrawer(c, () => {});
      const bitmap = await createImageBitmap(new ImageData(64, 64));
      drawer.upload(bitmap);
      const uploaded = drawer.held().images;
      drawer.release(bitmap);
      const released = drawer.held().images;
      // Lines of 40 px type, 20 a frame (about half the bound), each frame's new: far more than the bound
      // holds over 100 frames.
      let most = 0, linesOfAFrame = 0;
      for (let frame = 0; frame < 100; ++frame) {
        drawer.begin(0, 0, 0, 1.625);
        for (let i = 0; i < 20; ++i) {
          drawer.text('40px sans-serif', [`frame ${frame}, line ${i}: a line of some length to take room`],
                      10, i * 60, 30, 40, 255, 255, 255);
        }
        drawer.end();
        most = Math.max(most, drawer.held().lineBytes);
        if (frame === 0) linesOfAFrame = drawer.held().lines;
      }
      // The same frame drawn again makes no new lines.
      const before = drawer.held().lines;
      for (let again = 0; again < 2; ++again) {
        drawer.begin(0, 0, 0, 1.625);
        drawer.text('40px sans-serif', ['frame 99, line 0: a line of some length to take room'],
                    10, 0, 30, 40, 255, 255, 255);
        drawer.end();
      }
      return { uploaded, released, most, linesOfAFrame, before, after: drawer.held().lines,
               bound: drawer.held().lineBytesKept };
    });
    check(held.uploaded === 1 && held.released === 0, `image textures ${held.uploaded}, then ${held.released}`);
    check(held.linesOfAFrame === 20, `${held.linesOfAFrame} lines held after a frame of 20`);
    check(held.most <= held.bound, `${held.most} bytes of text lines held, over ${held.bound}`);
    check(held.most > held.bound / 2, `only ${held.most} bytes of text lines held: the bound never reached`);
    check(held.after === held.before, `a line drawn again made another: ${held.before} lines, then ${held.after}`);
  });

  await run('a browser without WebGL draws on a 2D canvas', async () => {
    const { page } = await open('webgl', (page) => page.preload(() => {
      const own = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/.test(type) ? null : own.call(this, type, ...rest);
      };
    }));
    check(await page.evaluate(() => hadithPage.renderer) === '2d', 'no 2D canvas without WebGL');
    await page.bringToFront();
    const menu = pictures.get('the menu');
    check(menu !== undefined, 'no picture of the menu');
    await same(menu[0], await picture(page), 'the menu without WebGL');
    const errors = await page.pageErrors();
    check(errors.length === 0, `the page said: ${errors.join('; ')}`);
    await page.close();
  });

  for (const { page } of [two, gl]) {
    const problems = await page.evaluate(() => hadithPage.problems);
    for (const what of [...await page.pageErrors(), ...problems]) {
      ++failed;
      console.log(`FAIL  the page said: ${what}`);
    }
  }
} catch (e) {
  ++failed;
  console.log(`FAIL  ${e.message}`);
} finally {
  for (const context of contexts) await context.close().catch(() => {});
  await browser.close();
  if (reference) await reference.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
