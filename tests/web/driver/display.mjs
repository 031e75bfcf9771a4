// An X display for a browser that needs one: the one of the session when
// DISPLAY is set, else a private Xvfb on a free display number of its choosing.
import { spawn } from 'node:child_process';

// Resolves to { display, close }. The screen is large enough for a phone's
// window at a pixel ratio of 3 with room for a second beside it.
export function openDisplay({ width = 2400, height = 2600 } = {}) {
  if (process.env.DISPLAY) return Promise.resolve({ display: process.env.DISPLAY, close: async () => {} });
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '', number = '';
    xvfb.stderr.on('data', (d) => { said += d; });
    xvfb.on('error', (e) => reject(new Error(`Xvfb cannot start: ${e.message} (Debian's package xvfb)`)));
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${said.trim().split('\n').pop()}`)));
    xvfb.stdio[3].on('data', (d) => {
      number += d;
      if (!number.includes('\n')) return;
      resolve({
        display: `:${number.trim()}`,
        close: () => new Promise((done) => {
          if (xvfb.exitCode !== null) return done();
          xvfb.removeAllListeners('exit');
          xvfb.on('exit', () => done());
          xvfb.kill();
        }),
      });
    });
  });
}
