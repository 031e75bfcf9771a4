// The marks a page opened with ?bench keeps for the benchmarks
// (bench/web_phone_bench.mjs): each frame drawn, when, and how much of it was
// still on its way. node bench_marks_test.mjs SITE NODE_MODULES [--engine=NAME]
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { runCases, openPhone, serve, tap, until, check, shot } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const cases = [];
const test = (name, body) => cases.push({ name, body });
const listShown = (s) => s.screen === 'reader' &&
  s.elements.filter((e) => /^btn_hadith\d\d$/.test(e.kind) && e.active).length === 42;

test('a page opened without ?bench keeps no marks', async ({ page }) => {
  check(await page.evaluate(() => hadithPage.frames === null && hadithPage.ticks === null), 'marks kept without ?bench');
});

test('with ?bench the first screen is the first frame that lacked nothing', async ({ browser, url }) => {
  const { page } = await openPhone(browser, `${url}?bench`);
  try {
    const { frames, first } = await page.evaluate(() => ({ frames: hadithPage.frames, first: hadithPage.firstScreenMs }));
    check(frames.length > 0, 'no frame marked');
    check(frames.every((f, i) => Number.isInteger(f.pending) && f.pending >= 0 && (i === 0 || f.ms >= frames[i - 1].ms)),
          `marks out of order or not counts: ${JSON.stringify(frames.slice(0, 5))}`);
    const whole = frames.findIndex((f) => f.pending === 0);
    check(whole >= 0 && frames[whole].ms <= first && first - frames[whole].ms < 50,
          `the first frame drawn whole at ${whole >= 0 ? frames[whole].ms : 'none'} ms, the first screen at ${first} ms`);
  } finally {
    await page.close();
  }
});

test('with ?bench a frame drawn before its images came counts them, until they have', async ({ browser }) => {
  // The list's buttons held back by the server until a second and a half
  // after the tap on Start: their own files, or the bundle of the reader's
  // images that holds them, which is fetched ahead before the tap.
  const heldMs = 1500;
  let tappedAt = null;
  const waiting = [];
  const hold = (answer) => {
    if (tappedAt === null) waiting.push(answer);
    else setTimeout(answer, Math.max(0, tappedAt + heldMs - Date.now()));
  };
  const held = new Map();
  const paths = ['/pack/images/reader.bundle'];
  for (let n = 1; n <= 42; ++n) paths.push(`/pack/images/btn_hadith${String(n).padStart(2, '0')}.png`);
  for (const path of paths) {
    held.set(path, (request, response) => hold(async () => {
      const body = await readFile(join(site, path)).catch(() => null);
      if (body) response.writeHead(200, { 'Content-Type': 'application/octet-stream' }).end(body);
      else response.writeHead(404).end();
    }));
  }
  const server = await serve(site, held);
  const { page } = await openPhone(browser, `${server.url}?bench`);
  try {
    await page.waitForFunction(() => hadithPage.resting(), { timeout: 10000 });
    const before = await page.evaluate(() => hadithPage.frames.length);
    await tap(page, 'btn_start');
    const tapped = await page.evaluate(() => performance.now());
    tappedAt = Date.now();
    setTimeout(() => waiting.splice(0).forEach((answer) => answer()), heldMs);
    await until(page, listShown, 'the list');
    await page.waitForFunction((n) => hadithPage.frames.length > n && hadithPage.frames.at(-1).pending === 0 &&
                               hadithPage.resting(), { timeout: 20000 }, before);
    const frames = await page.evaluate((n) => hadithPage.frames.slice(n), before);
    const most = Math.max(...frames.map((f) => f.pending));
    check(most >= 42, `at most ${most} images on their way in a frame of the list, not its 42 buttons`);
    const whole = frames.find((f) => f.pending === 0 && frames.indexOf(f) > frames.findIndex((g) => g.pending > 0));
    check(whole && whole.ms >= tapped + heldMs - 400,
          `the list drawn whole ${whole ? (whole.ms - tapped).toFixed(0) : 'never'} ms after the tap, ` +
          `its buttons held ${heldMs} ms`);
    check(listShown(await shot(page)), 'the list is not shown');
  } finally {
    await page.close();
    await server.close();
  }
});

await runCases(cases, { site, nodeModules });
