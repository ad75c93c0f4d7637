// The browser build is the same game: the headless program compiled to WebAssembly and run
// in Node plays the bot over a game hour with the same seed and frame time as the native
// program, and the two summaries agree in everything but the timings.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { root } from './browser.js';

const run = promisify(execFile);
const native = path.resolve(process.env.SF_NATIVE || path.join(root, 'build', 'app', 'shoefactory'));
const node = path.resolve(process.env.SF_WEB_NODE ||
                          path.join(root, 'build-web', 'app', 'web', 'shoefactory_node.js'));
const TIMINGS = ['wall_seconds', 'startup_ms'];

async function summary(command, args) {
  const { stdout } = await run(command, args, { maxBuffer: 64 << 20 });
  const s = JSON.parse(stdout);
  for (const key of TIMINGS) delete s[key];
  return s;
}

describe('the headless game in Node', () => {
  for (const seed of [1, 2, 3]) {
    it(`plays the bot's hour with seed ${seed} as the native program does`, async () => {
      const args = ['--headless', '--autoplay', '--fresh', '--seconds', '3600', '--frame-dt', '0.02',
                    '--seed', String(seed), '--summary', 'json', '--log', '/dev/null'];
      const [web, desktop] = await Promise.all([summary(process.execPath, [node, ...args]),
                                                summary(native, args)]);
      assert.deepEqual(web, desktop);
      assert.ok(desktop.frames === 180000);
    });
  }
});
