// What every engine's page does the same way on top of its few own calls
// (evaluate, pointer and key input): waiting for a predicate, clicking an
// element, reading the canvas's pixels.
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class EnginePage {
  // Polls `predicate(...args)` in the page until it is true. A navigation in
  // between (its document gone) is waited through, as a reload needs.
  async waitForFunction(predicate, { timeout = 30000, polling = 30 } = {}, ...args) {
    const start = Date.now();
    let last = null;
    for (;;) {
      try {
        const value = await this.evaluate(predicate, ...args);
        if (value) return value;
        last = null;
      } catch (e) {
        last = e;
      }
      if (Date.now() - start > timeout) {
        throw new Error(`${this.engine}: not true within ${timeout} ms: ${String(predicate).slice(0, 160)}` +
                        `${last ? ` (${last.message})` : ''}`);
      }
      await sleep(typeof polling === 'number' ? polling : 30);
    }
  }

  // A mouse's click on the middle of the first element `selector` matches.
  async click(selector) {
    const [x, y] = await this.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, selector);
    await this.mouseClick(x, y);
  }

  // The canvas's device pixels (RGBA, row by row) and its size, as the 2D canvas holds them.
  async canvasPixels() {
    const { width, height, base64 } = await this.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return { width: c.width, height: c.height, base64: btoa(text) };
    });
    return { width, height, data: Buffer.from(base64, 'base64') };
  }
}

// The keys the tests press, as W3C WebDriver's key values name them.
export const webDriverKeys = {
  Escape: '\uE00C', Backspace: '\uE003', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', F11: '\uE03B',
};
