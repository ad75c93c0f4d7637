// Debian's chromium, headless, driven by playwright-core: a phone's viewport with touch, and
// a local server for the built page. Shared by the tests and the benchmark.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const pageDir = path.resolve(process.env.SF_WEB_DIR || path.join(root, 'build-web', 'web'));

// A phone in portrait: 390 x 844 CSS pixels at 3 device pixels each.
export const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

export async function launch() {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Serves the page folder on 127.0.0.1 at a free port; returns { url, close }.
export async function serve(dir = pageDir) {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    const onData = (chunk) => {
      out += chunk.toString();
      const m = /port (\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', () => {});
    server.on('exit', (code) => reject(new Error('http.server exited ' + code + ': ' + out)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    close: async () => {
      server.kill();
      await once(server, 'exit').catch(() => {});
    },
  };
}

// Waits until the game runs its frames.
export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => window.sfState && window.sfState() &&
                             window.sfState().frames > 2, null, { timeout });
}

export async function state(page) {
  return page.evaluate(() => window.sfState());
}
