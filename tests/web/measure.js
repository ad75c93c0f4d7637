// The browser build's figures for docs/web.md (a benchmark, not a test): each file of the
// page as served compressed (gzip -9, brotli -q 11), start-up to the first frame in headless
// chromium at a phone's viewport, and the page's frame step on the main thread while the
// player walks. Usage: node measure.js (after make web).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, pageDir, phone, serve, state, waitForGame } from './browser.js';

function compressed(file, command) {
  return execFileSync('sh', ['-c', `${command} < "${file}" | wc -c`], { encoding: 'utf8' }).trim() | 0;
}

const rows = [];
for (const name of fs.readdirSync(pageDir).sort()) {
  const file = path.join(pageDir, name);
  rows.push({ name, raw: fs.statSync(file).size, gzip: compressed(file, 'gzip -9c'),
              brotli: compressed(file, 'brotli -q 11 -c') });
}
const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip,
                                       brotli: t.brotli + r.brotli }), { raw: 0, gzip: 0, brotli: 0 });
console.log('| file | bytes | gzip | brotli |\n|---|---:|---:|---:|');
for (const r of [...rows, { name: 'total', ...total }]) {
  console.log(`| ${r.name} | ${r.raw} | ${r.gzip} | ${r.brotli} |`);
}

const server = await serve();
const browser = await launch();
const starts = [];
let step = null;
for (let run = 0; run < 5; ++run) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(server.url);
  await waitForGame(page);
  await page.waitForFunction(() => window.sfFirstFrameAt !== undefined);
  starts.push(await page.evaluate(() => ({ started: window.sfStartedAt,
                                           first: window.sfFirstFrameAt })));
  if (run === 0) {
    await page.touchscreen.tap(195, 600);
    await page.waitForFunction(() => !window.sfState().held, null, { timeout: 60000 });
    const a = await state(page);
    await page.waitForTimeout(5000);
    const b = await state(page);
    step = { frames: b.steps - a.steps, ms: (b.step_ms_total - a.step_ms_total) / (b.steps - a.steps) };
  }
  await context.close();
}
await browser.close();
await server.close();
const sorted = starts.map((s) => s.first).sort((x, y) => x - y);
console.log('start-up to the first frame, ms (5 loads):', sorted.map((x) => x.toFixed(0)).join(' '),
            'median', sorted[2].toFixed(0));
console.log('page frame step on the main thread: %s ms over %d frames', step.ms.toFixed(3), step.frames);
