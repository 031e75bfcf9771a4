// The browser build kept on a phone: installable (the browser reports no
// installability error), started and played with the server stopped once the
// offline copy is complete, and a new version of the site taking over whole:
// an open page keeps its own version, a copy cut short by a failing file
// leaves the old copy whole and is tried again, and once the old pages are
// closed every file is the new version's; a copy cut short while no page
// held its cache is made whole on the next visit; without service workers or a
// secure context the app runs as before.
// node offline_test.mjs SITE NODE_MODULES CMAKE WORKER_SOURCE OFFLINE_SCRIPT [--engine=NAME]
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cp, mkdtemp, readFile, readdir, rm, symlink, unlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, openPhone, until, tap, check, openHadith, walkTour, engine, firstScreenShown } from './browser.mjs';

const [site, nodeModules, cmake, workerSource, offlineScript] = process.argv.slice(2);
if (!site || !nodeModules || !cmake || !workerSource || !offlineScript) {
  console.error('usage: node offline_test.mjs SITE NODE_MODULES CMAKE WORKER_SOURCE OFFLINE_SCRIPT');
  process.exit(2);
}
const cases = [];
const test = (name, body) => cases.push({ name, body });

const offlineState = (page) => page.evaluate(() => hadithPage.offline());

// Waits until the page's offline copy of `version` is complete (or has failed), and returns its state.
async function copied(page, version, timeout = 60000) {
  await page.waitForFunction((v) => {
    const o = hadithPage.offline();
    return o.version === v && ['complete', 'failed'].includes(o.state);
  }, { timeout }, version);
  return offlineState(page);
}

// The worker's version as `make web` wrote it into a site.
const versionOf = async (dir) =>
  /const version = '([0-9a-f]+)'/.exec(await readFile(join(dir, 'service-worker.js'), 'utf8'))[1];

// The sound form Chromium decodes exactly, which the page chooses and the copy keeps.
const form = 'ogg';
const otherForm = (path) => path.startsWith('pack/sounds/') && /\.(ogg|flac)$/.test(path) && !path.endsWith('.' + form);

// Every file the offline copy keeps, with its SHA-256, read from the disk:
// not the compressed copies beside files, nor the sounds in another form.
async function filesOf(dir, prefix = '') {
  const out = new Map();
  for (const entry of await readdir(join(dir, prefix), { withFileTypes: true })) {
    const path = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.name.startsWith('.') || path === 'service-worker.js' || /\.(br|gz)$/.test(path) || otherForm(path)) continue;
    if (entry.isDirectory()) for (const [p, d] of await filesOf(dir, path)) out.set(p, d);
    else out.set(path, createHash('sha256').update(await readFile(join(dir, path))).digest('hex'));
  }
  return out;
}

// The caches of the page's origin, each file of each with its SHA-256.
const cachesOf = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    out[name] = {};
    for (const request of await cache.keys()) {
      const bytes = await (await cache.match(request)).arrayBuffer();
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      out[name][new URL(request.url).pathname.slice(1)] = [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
    }
  }
  return out;
});

// Whether `cache` holds exactly the files of `expected`, each with its contents.
function sameFiles(cache, expected, what) {
  const kept = Object.keys(cache);
  check(kept.length === expected.size, `${what}: ${kept.length} files kept, the site has ${expected.size}`);
  for (const [path, digest] of expected) {
    check(cache[path] === digest, `${what}: ${path} is ${cache[path] ? 'another version' : 'not kept'}`);
  }
}

const fetchText = (page, path) => page.evaluate((p) => fetch(p).then((r) => r.text()), path);

// The manifest and its icons in every engine; the browser's own verdict on
// installing (Page.getInstallabilityErrors) is the DevTools protocol's,
// which Chromium alone speaks.
test('installable: the manifest and its icons load, and the browser reports no installability error',
  async ({ browser }) => {
    const server = await serve(site);
    // The browser's own profile: an off-the-record context is never offered the install.
    const context = browser.defaultContext();
    const { page } = await openPhone(context, server.url);
    try {
      const { text, icons } = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const response = await fetch(link.href);
        const text = await response.text();
        const icons = [];
        for (const icon of JSON.parse(text).icons || []) {
          const bitmap = await createImageBitmap(await (await fetch(new URL(icon.src, link.href))).blob());
          icons.push({ sizes: icon.sizes, purpose: icon.purpose, drawn: `${bitmap.width}x${bitmap.height}` });
        }
        return { text, icons };
      });
      const parsed = JSON.parse(text);
      check(parsed.display === 'standalone' && parsed.orientation === 'portrait', `manifest: ${text}`);
      check(/^#[0-9a-f]{6}$/.test(parsed.theme_color) && /^#[0-9a-f]{6}$/.test(parsed.background_color),
            `colours: ${parsed.theme_color} ${parsed.background_color}`);
      for (const icon of icons) check(icon.drawn === icon.sizes, `an icon of ${icon.sizes} is ${icon.drawn}`);
      for (const size of ['192x192', '512x512']) {
        check(icons.some((i) => i.sizes === size && i.purpose === 'any'), `no ${size} icon`);
      }
      check(icons.some((i) => i.purpose === 'maskable'), 'no maskable icon');
      if (engine === 'chromium') {
        const session = await page.cdp();
        const manifest = await session.send('Page.getAppManifest');
        check(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
        const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
        check(installabilityErrors.length === 0, `installability errors: ${JSON.stringify(installabilityErrors)}`);
      } else {
        console.log(`      ${engine}: the browser's verdict on installing is Chromium's DevTools protocol alone; ` +
                    'the manifest and its icons checked');
      }
    } finally {
      await page.close();
      await server.close();
    }
  });

test('after the first visit the app starts, opens a hadith and plays with the server stopped',
  async ({ browser }) => {
    let server = await serve(site);
    const context = await browser.newContext();
    try {
      // Counted: the page's requests to the browser to keep its storage, which
      // are never answered here (as Firefox's wait on the user's answer to its prompt).
      const { page } = await openPhone(context, server.url, (p) => p.preload(() => {
        if (!window.StorageManager || !StorageManager.prototype.persist) return;
        StorageManager.prototype.persist = function persist() {
          window.persistAsked = (window.persistAsked || 0) + 1;
          return new Promise(() => {});
        };
      }));
      const storage = await page.evaluate(() => !!(navigator.storage && navigator.storage.estimate));
      // The first screen came before the copy: the app did not wait for the pack.
      const first = await offlineState(page);
      check(first.state !== 'complete', `the copy was complete before the first screen: ${JSON.stringify(first)}`);
      check(await page.evaluate(() => hadithPage.sound.chooseForm()) === form, `the page chose another form than ${form}`);
      const state = await copied(page, await versionOf(site));
      check(state.state === 'complete' && state.version === await versionOf(site), `copy: ${JSON.stringify(state)}`);
      // Said at once, without waiting for the answer to keep it; the size where the browser tells it.
      if (storage) {
        await page.waitForFunction(() => /^Ready for offline use \(\d+\.\d MB in this browser\)$/.test(hadithPage.offline().said),
                                   { timeout: 10000 }).catch(async () => {
          throw new Error(`the line says: ${(await offlineState(page)).said}`);
        });
        check(await page.evaluate(() => window.persistAsked) === 1, 'the page did not ask to keep its storage');
      } else {
        check(state.said === 'Ready for offline use', `without navigator.storage the line says: ${state.said}`);
      }
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
      sameFiles(Object.values(await cachesOf(page))[0], await filesOf(site), 'the copy');

      await server.close();
      server = null;
      const errors = await page.pageErrors();
      await page.reload();
      await firstScreenShown(page);
      await openHadith(page, 1);
      await walkTour(page);
      await tap(page, 'btn_play_all');
      await until(page, (s) => s.sound.playing && s.sound.sound_id === 1 && !s.sound.paused, 'recitation 1 playing');
      await page.waitForFunction(() => hadithPage.sound.current && hadithPage.sound.current.buffer !== null,
                                 { timeout: 10000 });
      const problems = await page.evaluate(() => hadithPage.problems);
      // A page the offline copy serves gets no script from the test server (WebKit's errors are kept by one).
      const said = [...problems, ...errors, ...await page.pageErrors()];
      check(said.length === 0, `the page said: ${said.join('; ')}`);
    } finally {
      await context.close();
      if (server) await server.close();
    }
  });

test('a new version replaces the old one whole, and only once the old pages are closed', async ({ browser }) => {
  const work = await mkdtemp(join(tmpdir(), 'hadith-offline-'));
  const current = join(work, 'current');
  const faults = new Map();
  let server = null, context = null;
  try {
    // The second build: the same site with one pack file changed (the texts'
    // bundle, its first title's first letter, so that no slice moves), its worker written anew.
    const second = join(work, 'second');
    await cp(site, second, { recursive: true });
    const changed = 'pack/texts.bundle';
    const oldTitles = await readFile(join(site, changed), 'utf8');
    const newTitles = oldTitles.replace(/^./, (first) => (first === 'X' ? 'Y' : 'X'));
    await unlink(join(second, changed));
    await writeFile(join(second, changed), newTitles);
    execFileSync(cmake, [`-DSITE=${second}`, `-DWORKER=${workerSource}`, '-P', offlineScript], { stdio: 'ignore' });
    const [oldVersion, newVersion] = [await versionOf(site), await versionOf(second)];
    check(oldVersion !== newVersion, `both builds are version ${oldVersion}`);

    await symlink(site, current);
    server = await serve(current, faults);
    context = await browser.newContext();
    const { page: old } = await openPhone(context, server.url);
    check((await copied(old, oldVersion)).state === 'complete', 'the first version not copied');
    await old.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });

    // The new version is served, with a sound that fails mid-copy: the
    // old copy stays whole, the old page keeps its version, and the new
    // copy keeps every file it could fetch, each the new build's.
    await unlink(current);
    await symlink(second, current);
    const failing = `pack/sounds/20-0.${form}`;
    faults.set('/' + failing, 503);
    const { page: cut } = await openPhone(context, server.url);
    const failed = await copied(cut, newVersion);
    check(failed.state === 'failed' && failed.version === newVersion, `the cut copy: ${JSON.stringify(failed)}`);
    let kept = await cachesOf(cut);
    check(Object.keys(kept).sort().join() === [`hadith-reader-${oldVersion}`, `hadith-reader-${newVersion}`].sort().join(),
          `caches: ${Object.keys(kept)}`);
    sameFiles(kept[`hadith-reader-${oldVersion}`], await filesOf(site), 'the old copy after the cut');
    const partial = await filesOf(second);
    partial.delete(failing);
    sameFiles(kept[`hadith-reader-${newVersion}`], partial, 'the new copy cut short');
    await cut.close();

    // The next visit fetches only the rest (a few files: the failed one,
    // the page, the worker) and so completes the copy; it waits while the
    // old page is open, which is still served its own version.
    faults.clear();
    const before = server.bytesSent();
    const { page: next } = await openPhone(context, server.url);
    const waiting = await copied(next, newVersion);
    const resumed = server.bytesSent() - before;
    const whole = [...(await filesOf(second)).keys()].length;
    check(resumed < 200 * 1024, `the next visit fetched ${resumed} bytes to finish a copy of ${whole} files`);
    check(waiting.state === 'complete' && waiting.waiting && waiting.version === newVersion,
          `the new copy: ${JSON.stringify(waiting)}`);
    check(/A new version is ready/.test(waiting.said), `the line says: ${waiting.said}`);
    check(await fetchText(old, changed) === oldTitles, 'the old page was served the new version\'s file');
    check(await fetchText(next, changed) === oldTitles, 'a page of the old version was served the new file');
    kept = await cachesOf(next);
    check(Object.keys(kept).sort().join() === [`hadith-reader-${oldVersion}`, `hadith-reader-${newVersion}`].sort().join(),
          `caches while the new version waits: ${Object.keys(kept)}`);
    // The note's reload waits while another page of the old version is open;
    // once that page is closed it brings the new version in, whole.
    await next.click('#offline button');
    await next.waitForFunction(() => /other pages/.test(document.getElementById('offline-line').textContent),
                               { timeout: 10000 });
    check(await fetchText(next, changed) === oldTitles, 'the reload took over with another old page open');
    await old.close();
    await next.evaluate(() => { window.beforeTheReload = true; });
    await next.click('#offline button');
    await next.waitForFunction(() => !window.beforeTheReload && typeof hadithPage !== 'undefined' &&
                                     hadithPage.firstScreenMs !== null, { timeout: 20000 });
    check(await fetchText(next, changed) === newTitles, 'the reloaded page was served the old version\'s file');
    await next.close();

    // With no page of the old version left, a visit is the new version's, whole.
    const { page: fresh } = await openPhone(context, server.url);
    await fresh.waitForFunction(
      (v) => navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.scriptURL &&
             caches.keys().then((k) => k.length === 1 && k[0] === `hadith-reader-${v}`),
      { timeout: 10000 }, newVersion);
    check(await fetchText(fresh, changed) === newTitles, 'the new page was served the old version\'s file');
    kept = await cachesOf(fresh);
    check(Object.keys(kept).join() === `hadith-reader-${newVersion}`, `caches after the swap: ${Object.keys(kept)}`);
    sameFiles(kept[`hadith-reader-${newVersion}`], await filesOf(second), 'the new copy');
    const errors = await fresh.pageErrors();
    check(errors.length === 0, `the page said: ${errors.join('; ')}`);
  } finally {
    if (context) await context.close();
    if (server) await server.close();
    await rm(work, { recursive: true, force: true });
  }
});

// A copy cut short while no page had its cache open (the page closed as it
// began): WebKit then empties that cache, and loses what is put again into
// it. The next visit's copy is whole all the same, and the page it serves works offline.
test('a copy cut short while no page held its cache is made whole on the next visit', async ({ browser }) => {
  const faults = new Map();
  let server = await serve(site, faults);
  const context = await browser.newContext();
  try {
    const version = await versionOf(site);
    faults.set(`/pack/sounds/20-0.${form}`, 503);
    const { page: cut } = await openPhone(context, server.url, (p) => p.preload(() => {
      const open = CacheStorage.prototype.open;
      CacheStorage.prototype.open = function opened(name) {
        return name.startsWith('hadith-reader-') ? Promise.reject(new Error('not opened here')) : open.call(this, name);
      };
    }));
    const failed = await copied(cut, version);
    check(failed.state === 'failed', `the cut copy: ${JSON.stringify(failed)}`);
    await cut.close();

    faults.clear();
    const { page } = await openPhone(context, server.url);
    const state = await copied(page, version);
    check(state.state === 'complete', `the next copy: ${JSON.stringify(state)}`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const kept = await cachesOf(page);
    check(Object.keys(kept).join() === `hadith-reader-${version}`, `caches: ${Object.keys(kept)}`);
    sameFiles(kept[`hadith-reader-${version}`], await filesOf(site), 'the copy after the cut');

    await server.close();
    server = null;
    await page.reload();
    await firstScreenShown(page);
    await openHadith(page, 1);
    const problems = await page.evaluate(() => hadithPage.problems);
    check(problems.length === 0, `the page served offline said: ${problems.join('; ')}`);
  } finally {
    await context.close();
    if (server) await server.close();
  }
});

// A page served over plain http by a name that is not this machine's, as a
// phone on the network sees it, is not a secure context.
const farName = 'reader.test';
const withoutOffline = [
  { name: 'without service workers', why: 'no service workers', host: '127.0.0.1',
    before: () => { delete Navigator.prototype.serviceWorker; } },
  { name: 'over plain http from another machine', why: 'not served over https', host: farName, before: () => {} },
];
for (const { name, why, host, before } of withoutOffline) {
  test(`${name} the app runs as before, and the console says once that it is not kept offline`,
    async ({ farBrowser }) => {
      const server = await serve(site);
      const context = await farBrowser.newContext();
      try {
        const { page } = await openPhone(context, server.url.replace('127.0.0.1', host), (p) => p.preload(before));
        await openHadith(page, 1);
        const said = (await page.consoleMessages()).filter((m) => m.includes('offline'));
        const state = await offlineState(page);
        check(state.state === 'unavailable', `offline state ${state.state}`);
        check(said.length === 1 && said[0].includes(why), `the console said: ${JSON.stringify(said)}`);
        const shown = await page.evaluate(() => ({
          problems: hadithPage.problems, box: document.getElementById('offline').hidden,
        }));
        check(shown.problems.length === 0 && shown.box, `the page shows ${JSON.stringify(shown)}`);
      } finally {
        await context.close();
        await server.close();
      }
    });
}

const browser = await launch(nodeModules);
const farBrowser = await launch(nodeModules, { hosts: [farName] });
let failed = 0;
try {
  for (const { name, body } of cases) {
    try {
      await body({ browser, farBrowser });
      console.log(`ok    ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${name}\n      ${e.message}`);
      if (process.env.STACKS) console.log(e.stack);
    }
  }
} finally {
  await browser.close();
  await farBrowser.close();
}
process.exit(failed ? 1 : 0);
