// A phone's slow network in front of a server of the site: an HTTP proxy on
// the loopback that holds each response's start for the link's latency and
// then paces the bytes of every response under way together at the link's
// rate, shared equally among them, as one phone's radio link is shared by its
// page and its service worker alike. It needs nothing of the browser, so it
// throttles whatever fetches (the page, the worker, any engine). Each
// response is logged: its path, status, body bytes, when it was asked for and
// when its last byte went (or that the browser cut it).
// Lacks: the upload rate (requests here are a few hundred bytes), connection
// set-up and loss; the latency is added once a request, as DevTools' emulation does.
import { createServer, request as forward } from 'node:http';
import { performance } from 'node:perf_hooks';

// DevTools' "Slow 4G": 1.44 Mbit/s down, 562.5 ms a request.
export const slow4g = { latencyMs: 562.5, bytesPerSecond: 1.44e6 / 8 };
// No throttling: every byte as soon as the upstream server gives it.
export const unthrottled = { latencyMs: 0, bytesPerSecond: Infinity };

const hopByHop = new Set(['connection', 'keep-alive', 'transfer-encoding', 'proxy-connection', 'upgrade']);
const tickMs = 10;

// The proxy on 127.0.0.1 at a free port, in front of `upstream` (an http URL).
// `conditions` ({ latencyMs, bytesPerSecond }) can be changed while it runs.
export async function slowLink(upstream, conditions = slow4g) {
  const target = new URL(upstream);
  let link = { ...conditions };
  const log = [];
  // The responses whose bytes are being paced: { response, chunks, upstreamDone, entry }.
  let flowing = [];
  let credit = 0, last = performance.now(), timer = null;

  function pace() {
    const now = performance.now();
    credit = isFinite(link.bytesPerSecond) ? credit + ((now - last) / 1000) * link.bytesPerSecond : Infinity;
    last = now;
    // Round by round, each response with bytes to send takes an equal share.
    for (;;) {
      const ready = flowing.filter((f) => f.chunks.length);
      if (!ready.length || credit < 1) break;
      const share = Math.max(1, Math.floor(credit / ready.length));
      for (const f of ready) {
        let allowed = Math.min(share, Math.floor(credit));
        while (allowed > 0 && f.chunks.length) {
          const chunk = f.chunks[0];
          const n = Math.min(allowed, chunk.length);
          f.response.write(n === chunk.length ? chunk : chunk.subarray(0, n));
          if (n === chunk.length) f.chunks.shift(); else f.chunks[0] = chunk.subarray(n);
          f.entry.bytes += n;
          allowed -= n;
          credit -= n;
        }
      }
    }
    for (const f of flowing.filter((f) => f.upstreamDone && !f.chunks.length)) {
      f.response.end();
      f.entry.endedMs = performance.now();
    }
    flowing = flowing.filter((f) => !(f.upstreamDone && !f.chunks.length) && !f.entry.cut);
    // Unused credit is not saved up while the link idles: no burst after a pause.
    if (!flowing.some((f) => f.chunks.length)) credit = Math.min(credit, link.bytesPerSecond * tickMs / 1000);
    if (!flowing.length) {
      clearInterval(timer);
      timer = null;
    }
  }
  function flow(f) {
    flowing.push(f);
    if (!timer) {
      last = performance.now();
      credit = 0;
      timer = setInterval(pace, tickMs);
    }
    pace();
  }

  const server = createServer((incoming, response) => {
    const askedMs = performance.now();
    const entry = { path: incoming.url, status: 0, bytes: 0, askedMs, endedMs: null, cut: false };
    log.push(entry);
    const headers = { ...incoming.headers, host: target.host };
    const upstreamRequest = forward({ host: target.hostname, port: target.port, method: incoming.method,
                                      path: incoming.url, headers }, (answer) => {
      const f = { response, chunks: [], upstreamDone: false, entry };
      answer.on('data', (chunk) => { f.chunks.push(chunk); if (f.started) pace(); });
      answer.on('end', () => { f.upstreamDone = true; if (f.started) pace(); });
      const kept = Object.fromEntries(Object.entries(answer.headers).filter(([k]) => !hopByHop.has(k)));
      entry.status = answer.statusCode;
      setTimeout(() => {
        if (entry.cut) return;
        response.writeHead(answer.statusCode, kept);
        f.started = true;
        flow(f);
      }, Math.max(0, askedMs + link.latencyMs - performance.now()));
    });
    upstreamRequest.on('error', (e) => {
      entry.status = 502;
      if (!response.headersSent) response.writeHead(502).end(String(e.message));
    });
    incoming.pipe(upstreamRequest);
    response.on('close', () => {
      if (entry.endedMs === null) {
        entry.cut = true;
        upstreamRequest.destroy();
      }
    });
  });
  server.keepAliveTimeout = 60000;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    // Changes the link's latency and rate from now on.
    set(next) {
      link = { ...next };
      credit = 0;
    },
    // Body bytes sent so far.
    sent: () => log.reduce((sum, e) => sum + e.bytes, 0),
    close: () => new Promise((resolve) => {
      clearInterval(timer);
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
