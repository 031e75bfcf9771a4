// One command from an edition to a site: the Urdu edition of the test
// fixtures (its bar's colour and its own icon.png set here), built by
// hadith-pack and put into a site by tools/web_site.sh as `make web
// EDITION=DIR` does, has a manifest with the edition's name and colour, the
// phone app's icons made from the edition's icon (not the demo site's), an
// index whose web forms are all there, fonts cut down to its titles, and
// starts on a phone to its list.
// node edition_site_test.mjs SITE NODE_MODULES BUILD FIXTURES DEMO_SOURCE SOURCE_ROOT
import { execFileSync } from 'node:child_process';
import { appendFile, cp, mkdir, mkdtemp, readFile, readdir, rm, stat, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, openPhone, tap, until, check, reportCase } from './browser.mjs';
import { rgbaPng } from './png.mjs';

const [site, nodeModules, build, fixtures, demoSource, sourceRoot] = process.argv.slice(2);
if (!sourceRoot) {
  console.error('usage: node edition_site_test.mjs SITE NODE_MODULES BUILD FIXTURES DEMO_SOURCE SOURCE_ROOT');
  process.exit(2);
}
const bar = '#204060';
const barRgb = [0x20, 0x40, 0x60];

// The edition's icon: its left half green, its right half clear.
const green = [0x20, 0xa0, 0x40];
const iconSide = 640;
const editionIcon = rgbaPng(iconSide, iconSide, (x) => (x < iconSide / 2 ? [...green, 255] : [0, 0, 0, 0]));
const work = await mkdtemp(join(tmpdir(), 'hadith-edition-site-'));
let failed = 0;
const test = async (name, body) => {
  if (!(await reportCase(name, body))) ++failed;
};

try {
  const edition = join(work, 'urdu'), pack = join(work, 'pack'), out = join(work, 'site');
  await cp(join(fixtures, 'urdu'), edition, { recursive: true });
  await appendFile(join(edition, 'edition.ini'), `\n[colours]\nbar = ${bar}\n`);
  await writeFile(join(edition, 'icon.png'), editionIcon);
  await symlink(demoSource, join(work, 'demo-edition-source'));
  execFileSync(join(build, 'tools/pack/hadith-pack'), ['build', '--quiet', edition, pack], { stdio: 'inherit' });
  // The page and the app, as the browser build made them.
  await mkdir(out);
  for (const file of await readdir(site)) {
    if (/\.(html|js|wasm)$/.test(file) && !['service-worker.js', 'pack_rules.js'].includes(file)) {
      await cp(join(site, file), join(out, file));
    }
  }
  execFileSync('sh', [join(sourceRoot, 'tools/web_site.sh'), build, pack, edition, out], { stdio: ['ignore', 'ignore', 'inherit'] });

  await test('the manifest has the edition\'s name and its bar\'s colour', async () => {
    const manifest = JSON.parse(await readFile(join(out, 'manifest.webmanifest'), 'utf8'));
    check(manifest.name === 'Urdu edition (test fixture)', `name: ${manifest.name}`);
    check(manifest.theme_color === bar, `theme colour: ${manifest.theme_color}`);
  });

  await test('the phone app\'s icons are the edition\'s own, the maskable one on its bar\'s colour', async () => {
    const icons = {
      any192: 'icons/192x192/apps/hadith-reader.png',
      any512: 'icons/512x512/apps/hadith-reader.png',
      maskable: 'icons/512x512/apps/hadith-reader-maskable.png',
    };
    for (const file of Object.values(icons)) {
      check(!(await readFile(join(out, file))).equals(await readFile(join(site, file))), `${file}: the demo site's`);
    }
    const server = await serve(out);
    const browser = await launch(nodeModules);
    try {
      const { page } = await openPhone(browser, server.url);
      // Pixels at parts of each icon's width, as the files hold them.
      const at = (file, points) => page.evaluate(async (file, points) => {
        const blob = await (await fetch(file)).blob();
        const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        c.drawImage(bitmap, 0, 0);
        return points.map(([x, y]) => [...c.getImageData(Math.floor(x * bitmap.width), Math.floor(y * bitmap.width),
          1, 1).data]);
      }, file, points);
      const near = (p, want, what) => check(want.every((v, i) => Math.abs(p[i] - v) <= 2), `${what}: ${p}`);
      for (const file of [icons.any192, icons.any512]) {
        const [left, right] = await at(file, [[0.25, 0.5], [0.75, 0.5]]);
        near(left, [...green, 255], `${file}, its green half`);
        check(right[3] === 0, `${file}, its clear half: ${right}`);
      }
      // The icon fills the square inside the middle circle of 80%, 0.8 / sqrt 2 of the width.
      const [corner, beside, left, right] = await at(icons.maskable, [[0, 0], [0.2, 0.5], [0.35, 0.5], [0.65, 0.5]]);
      near(corner, [...barRgb, 255], 'the maskable icon\'s corner');
      near(beside, [...barRgb, 255], 'the maskable icon beside the edition\'s');
      near(left, [...green, 255], 'the maskable icon\'s green half');
      near(right, [...barRgb, 255], 'the maskable icon\'s clear half');
    } finally {
      await browser.close();
      await server.close();
    }
  });

  await test('the index names its web forms, each there: the texts\' bundle, the images, every sound\'s pieces', async () => {
    const lines = (await readFile(join(out, 'pack/pack-index.txt'), 'utf8')).split('\n').map((l) => l.split(' '));
    const exists = (file) => stat(join(out, 'pack', file)).then(() => true, () => false);
    const texts = lines.filter((w) => w[0] === 'text');
    check(texts.length >= 6 && texts.every((w) => w[2] === 'texts.bundle'), `texts: ${texts.map((w) => w.join(' '))}`);
    const images = lines.filter((w) => w[0] === 'image');
    check(images.length > 300, `${images.length} images`);
    for (const w of images) check(w[4] && (await exists(w[4])), `image ${w[1]}: ${w[4]} is not there`);
    const pieces = lines.filter((w) => w[0] === 'pieces');
    check(pieces.length === 42, `${pieces.length} recitations in pieces`);
    for (const w of pieces) {
      for (let k = 0; k < w.length - 4; ++k) {
        for (const form of ['ogg', 'flac']) check(await exists(`sounds/${w[1]}-${k}.${form}`), `sounds/${w[1]}-${k}.${form}`);
      }
    }
    check(lines.some((w) => w[0] === 'sound' && w[1] === '101' && w[2] === '1-0'), 'segment 101 is not piece 0 of 1');
    for (const font of ['heading', 'small']) check(await exists(`../fonts/${font}.woff2`), `fonts/${font}.woff2`);
  });

  await test('the site starts on a phone and opens its list', async () => {
    const server = await serve(out);
    const browser = await launch(nodeModules);
    try {
      const { page } = await openPhone(browser, server.url);
      await tap(page, 'btn_start');
      await until(page, (s) => s.elements.some((e) => e.kind === 'btn_hadith01' && e.active), 'the list');
      const problems = await page.evaluate(() => hadithPage.problems);
      const errors = await page.pageErrors();
      check(errors.length === 0 && problems.length === 0, `the page said: ${[...errors, ...problems].join('; ')}`);
    } finally {
      await browser.close();
      await server.close();
    }
  });
} finally {
  await rm(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
