// A small client of the W3C WebDriver protocol over HTTP (fetch to the
// driver's port): sessions, navigation, scripts, pointer and key actions,
// windows; what the WebKit engine's driver needs.
export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value.error}: ${value.message}`);
    this.code = value.error;
  }
}

export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // A new session of the driver at `base` (http://127.0.0.1:PORT) with these capabilities.
  static async create(base, capabilities, timeoutMs = 60000) {
    const value = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    return new WebDriverSession(base, value.sessionId);
  }

  send(method, path, body) {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url) { return this.send('POST', '/url', { url }); }
  refresh() { return this.send('POST', '/refresh', {}); }
  back() { return this.send('POST', '/back', {}); }
  setTimeouts(timeouts) { return this.send('POST', '/timeouts', timeouts); }

  // Runs `source` (a function body) with `args`; async runs take a callback as their last argument.
  execute(source, args = []) { return this.send('POST', '/execute/sync', { script: source, args }); }
  executeAsync(source, args = []) { return this.send('POST', '/execute/async', { script: source, args }); }

  actions(actions) { return this.send('POST', '/actions', { actions }); }
  releaseActions() { return this.send('DELETE', '/actions'); }

  windowHandle() { return this.send('GET', '/window'); }
  windowHandles() { return this.send('GET', '/window/handles'); }
  newWindow(type = 'window') { return this.send('POST', '/window/new', { type }); }
  switchToWindow(handle) { return this.send('POST', '/window', { handle }); }
  closeWindow() { return this.send('DELETE', '/window'); }
  windowRect() { return this.send('GET', '/window/rect'); }
  setWindowRect(rect) { return this.send('POST', '/window/rect', rect); }
  minimize() { return this.send('POST', '/window/minimize', {}); }
  screenshot() { return this.send('GET', '/screenshot'); }

  async delete() {
    try {
      await call(this.base, 'DELETE', `/session/${this.id}`, undefined, 10000);
    } catch {
      // The browser may have gone already; its process is ended by the driver's.
    }
  }
}

async function call(base, method, path, body, timeoutMs = 60000) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new Error(`${method} ${path}: the driver answered ${response.status} ${text.slice(0, 200)}`);
  }
  if (!response.ok || (parsed.value && parsed.value.error)) throw new WebDriverError(`${method} ${path}`, parsed.value);
  return parsed.value;
}
