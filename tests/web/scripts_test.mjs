// Every script of the end-to-end runs played in the page and by the native
// binary (SDL's offscreen video and disk audio), both from a first start:
// each shot's screen, frame, state, elements and sound must be equal.
// node scripts_test.mjs SITE NODE_MODULES BINARY CONTENT SCRIPT_DIR... [--engine=NAME]
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';
import { serve, launch, phone } from './browser.mjs';

const [site, nodeModules, binary, content, ...scriptDirs] = process.argv.slice(2);
if (!site || !nodeModules || !binary || !content || !scriptDirs.length) {
  console.error('usage: node scripts_test.mjs SITE NODE_MODULES BINARY CONTENT SCRIPT_DIR...');
  process.exit(2);
}

// Scripts about the desktop's window, which a page has not got.
const windowOnly = new Set(['window_state']);

// The settings a scenario starts from, as its own test gives them; the
// others start with none.
const tourDone = '[settings]\nloop = 0\ntool_tip = 0\n';
const allFavourites = tourDone + '[favourites]\n' + Array.from({ length: 42 }, (_, i) => `fav${i + 1} = 1\n`).join('');
const settingsOf = {
  list_swipe_scroll: tourDone, segments: tourDone, one_shot: tourDone, overlay_pause_english: tourDone,
  desktop_keys_wheel: tourDone, favourites_full: allFavourites, favourite_under_quit: allFavourites,
};

async function nativeShots(script, settings, names) {
  const dir = await mkdtemp(join(tmpdir(), 'hadith-web-script-'));
  try {
    if (settings) {
      await mkdir(join(dir, 'data'));
      await writeFile(join(dir, 'data', 'data.ini'), settings);
    }
    await promisify(execFile)(binary, ['--content', content, '--data-dir', join(dir, 'data'), '--script', script,
                                       '--shots', dir], {
      env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'disk',
             SDL_DISKAUDIOFILE: join(dir, 'audio.raw') },
    });
    const shots = new Map();
    for (const name of names) shots.set(name, JSON.parse(await readFile(join(dir, `${name}.json`), 'utf8')));
    return shots;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// The first difference between two shots, as a path and both values; null when equal.
function difference(a, b, path = '') {
  if (typeof a !== 'object' || a === null || typeof b !== 'object' || b === null) {
    return a === b ? null : `${path}: ${JSON.stringify(a)} in the page, ${JSON.stringify(b)} native`;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const d = difference(a[key], b[key], `${path}/${key}`);
    if (d) return d;
  }
  return null;
}

const server = await serve(site);
const browser = await launch(nodeModules);
let failed = 0, compared = 0;
try {
  const scripts = [];
  for (const dir of scriptDirs) {
    for (const file of (await readdir(dir)).sort()) if (file.endsWith('.script')) scripts.push(join(dir, file));
  }
  for (const script of scripts) {
    const name = basename(script, '.script');
    if (windowOnly.has(name)) continue;
    // Each in a context of its own: no settings kept from another.
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      const settings = settingsOf[name];
      if (settings) {
        await page.preload((t) => {
          if (location.protocol === 'http:') localStorage.setItem('hadith-reader/data.ini', t);
        }, settings);
      }
      await page.emulate(phone);
      await page.goto(server.url + '?script');
      await page.evaluate(() => hadithPage.running);
      const text = await readFile(script, 'utf8');
      const web = await page.evaluate((t) => hadithPage.runScript(t), text);
      if (web.error) throw new Error(`the page stopped: ${web.error}`);
      const native = await nativeShots(script, settings, web.shots.map((s) => s.name));
      const problems = [];
      for (const { name: shot, shot: mine } of web.shots) {
        const d = difference(mine, native.get(shot));
        if (d) problems.push(`shot ${shot}: ${d}`);
      }
      compared += web.shots.length;
      if (problems.length) throw new Error(problems.slice(0, 5).join('\n      '));
      console.log(`ok    ${name}: ${web.shots.length} shots equal`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${name}\n      ${e.message}`);
    } finally {
      await context.close();
    }
  }
  console.log(`${compared} shots compared`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
