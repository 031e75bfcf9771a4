// The page's two renderers, the 2D canvas and WebGL, side by side in headless
// Chromium as a phone: the same screens give the same pixels within a small
// tolerance (the edges' anti-aliasing and the texture filtering differ); a lost
// WebGL context comes back with the same picture; a browser without WebGL gets
// the 2D canvas. node renderers_test.mjs SITE NODE_MODULES
import { serve, launch, phone, shot, until, tap, toPage, middleOf, settledOn, check } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node renderers_test.mjs SITE NODE_MODULES');
  process.exit(2);
}
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
// A pixel differs when a channel differs by more than this; so many may differ.
const channelTolerance = 32;
const differingAllowed = 0.0005;

const server = await serve(site);
const browser = await launch(nodeModules);
let failed = 0;

async function open(renderer, before = () => {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.preload((t) => {
    if (location.protocol === 'http:') localStorage.setItem('hadith-reader/data.ini', t);
  }, tourDone);
  await before(page);
  await page.emulate(phone);
  await page.goto(`${server.url}?renderer=${renderer}`);
  await page.waitForFunction(() => hadithPage.firstScreenMs !== null, { timeout: 20000 });
  return { page, errors };
}

// The page's picture once the app rests, as PNG bytes: the canvas alone, without the offline
// copy's line, which comes and goes over it on its own time.
async function picture(page) {
  await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
  await page.addStyleTag({ content: '#offline { display: none !important; }' });
  return page.screenshot({ type: 'png' });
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
    let differing = 0, largest = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      const d = Math.max(Math.abs(p.data[i] - q.data[i]), Math.abs(p.data[i + 1] - q.data[i + 1]),
                         Math.abs(p.data[i + 2] - q.data[i + 2]));
      if (d > tolerance) ++differing;
      largest = Math.max(largest, d);
    }
    return { share: differing / (p.width * p.height), largest };
  }, Buffer.from(a).toString('base64'), Buffer.from(b).toString('base64'), channelTolerance);
}

async function same(a, b, what) {
  const { share, largest } = await difference(a, b);
  check(share <= differingAllowed, `${what}: ${(share * 100).toFixed(3)}% of the pixels differ ` +
                                   `(largest difference ${largest})`);
}

async function run(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${name}\n      ${e.message}`);
  }
}

try {
  const two = await open('2d'), gl = await open('webgl');
  const pages = [two.page, gl.page];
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
    });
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
    const { page, errors } = await open('webgl', (page) => page.preload(() => {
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
    check(errors.length === 0, `the page said: ${errors.join('; ')}`);
    await page.close();
  });

  for (const { page, errors } of [two, gl]) {
    const problems = await page.evaluate(() => hadithPage.problems);
    for (const what of [...errors, ...problems]) {
      ++failed;
      console.log(`FAIL  the page said: ${what}`);
    }
  }
} catch (e) {
  ++failed;
  console.log(`FAIL  ${e.message}`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
