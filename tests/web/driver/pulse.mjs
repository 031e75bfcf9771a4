// Sound heard, not assumed: a private PulseAudio server whose one sink is a
// null sink, for the browser to play into, and a recording of that sink's
// monitor (parec) to measure what was heard when.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep } from './page.mjs';

const rate = 8000;

// Resolves to { env, record(), close() }: `env` points a browser at the
// server; record() starts a recording.
export async function startPulse() {
  const dir = await mkdtemp(join(tmpdir(), 'hadith-pulse-'));
  const socket = join(dir, 'native');
  const server = spawn('pulseaudio', ['--daemon=no', '-n', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
    '--system=no', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '--load=module-null-sink sink_name=heard rate=48000', '--log-target=stderr'],
  { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir }, stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  server.stderr.on('data', (d) => { said += d; });
  const failed = new Promise((_, reject) => {
    server.on('error', (e) => reject(new Error(`pulseaudio cannot start: ${e.message} (Debian's package pulseaudio)`)));
    server.on('exit', (code) => reject(new Error(`pulseaudio ended (${code}): ${said.trim().split('\n').pop()}`)));
  });
  for (let i = 0; !existsSync(socket); ++i) {
    if (i > 200) throw new Error('pulseaudio made no socket');
    await Promise.race([sleep(25), failed]);
  }
  const env = { PULSE_SERVER: `unix:${socket}`, PULSE_SINK: 'heard' };
  const recordings = new Set();
  return {
    env,
    // A recording of the sink, resolved once it is under way: rms(fromMs,
    // toMs) is the loudness (0 to 1) heard between two moments (Date.now());
    // stop() ends it.
    async record() {
      const parec = spawn('parec', ['-d', 'heard.monitor', '--format=s16le', `--rate=${rate}`, '--channels=1',
        '--latency-msec=20'], { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] });
      // Each chunk with the moment it came, its samples counted back from there.
      const chunks = [];
      parec.stdout.on('data', (d) => chunks.push({ at: Date.now(), samples: new Int16Array(d.buffer.slice(d.byteOffset, d.byteOffset + (d.length & ~1))) }));
      const recording = {
        rms(fromMs, toMs) {
          let sum = 0, n = 0;
          for (const { at, samples } of chunks) {
            const start = at - (samples.length * 1000) / rate;
            for (let i = 0; i < samples.length; ++i) {
              const t = start + (i * 1000) / rate;
              if (t < fromMs || t > toMs) continue;
              sum += (samples[i] / 32768) ** 2;
              ++n;
            }
          }
          return { rms: n ? Math.sqrt(sum / n) : 0, samples: n };
        },
        stop() {
          recordings.delete(recording);
          parec.kill();
        },
      };
      recordings.add(recording);
      for (let i = 0; !chunks.length; ++i) {
        if (i > 400 || parec.exitCode !== null) {
          recording.stop();
          throw new Error('parec records nothing from the sound server');
        }
        await sleep(25);
      }
      return recording;
    },
    async close() {
      for (const r of recordings) r.stop();
      if (server.exitCode === null) {
        server.removeAllListeners('exit');
        const gone = new Promise((r) => server.on('exit', r));
        server.kill();
        await gone;
      }
      await rm(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}
