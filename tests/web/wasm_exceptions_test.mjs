// The app's C++ exceptions in the browser, WebAssembly's own: an edition's
// catalogue.json that is not JSON is caught, and the app starts on its
// built-in table, saying why in one line; a browser without WebAssembly's
// exception handling gets a plain page saying so, and the app is not loaded.
// node wasm_exceptions_test.mjs SITE NODE_MODULES
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, openHadith, phone, runCases, shot } from './browser.mjs';

const [site, nodeModules] = process.argv.slice(2);
const index = site ? await readFile(join(site, 'pack/pack-index.txt'), 'utf8') : '';
// The pack's index lists a catalogue, which the server gives broken.
const broken = new Map([
  ['/pack/pack-index.txt', Buffer.from(`${index}text catalogue.json\n`)],
  ['/pack/catalogue.json', Buffer.from('{"hadith": [{"number": 1, ')],
]);
const saysCatalogue = (p) => p.includes('catalogue.json: not JSON');

await runCases([
  { name: 'a catalogue.json that is not JSON is caught, said once, and the app starts on its own table',
    async body({ page }) {
      const problems = await page.evaluate(() => hadithPage.problems);
      const said = problems.filter(saysCatalogue);
      check(said.length === 1, `the catalogue said ${said.length} times: ${JSON.stringify(problems)}`);
      check((await shot(page)).screen === 'menu', 'the menu is not shown');
      await openHadith(page, 42);
      check((await shot(page)).state.hadith === 42, 'hadith 42 from the built-in table');
    } },
  { name: 'a browser without WebAssembly\'s exception handling gets a plain page saying so',
    async body({ browser, url }) {
      const page = await browser.newPage();
      try {
        // Such a browser finds a module with a try block (its opcode, 0x06) invalid.
        await page.preload(() => {
          const validate = WebAssembly.validate;
          WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0x06) && validate(bytes);
        });
        await page.emulate(phone);
        await page.goto(url);
        await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 10000 });
        const text = await page.evaluate(() => document.getElementById('notice').textContent);
        check(text.includes('needs WebAssembly\'s exception handling'), `the page says: ${text}`);
        // The app's script may have come (the page asks for its files at once), but the app is not started.
        await new Promise((r) => setTimeout(r, 1000));
        check(await page.evaluate(() => hadithPage.firstScreenMs === null && !document.getElementById('screen').classList.contains('placed')),
              'the app was started');
      } finally {
        await page.close();
      }
    } },
], {
  site, nodeModules, faults: broken,
  expected: (p) => saysCatalogue(p) || p.includes('problem(s), listed above'),
});
